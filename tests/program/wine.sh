#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts or stops the Wine prefix named by WINEPREFIX, for one test run:
#   wine.sh start | wine.sh stop
# Wine's server and services keep the standard streams of whatever starts
# them, so they get /dev/null, never a test's pipe. TMPDIR is the run's own
# temporary folder, where Wine's server leaves a folder: stop removes it.
# HOME and the XDG folders are the run's own too, beside the prefix, so that
# what Wine writes there (fontconfig's cache, menu entries) stays in the build.
set -e
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
case "$1" in
  start)
    mkdir -p "$WINEPREFIX" "$TMPDIR" "$HOME"
    # A run killed before its stop left its server running, which would keep
    # the wait below waiting.
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    # wineboot returns while the processes it started still set the prefix up
    # (the services, their drivers, the desktop, fontconfig's first cache):
    # wineserver -w waits until every one of them has ended, and the server
    # with them, which saves the registry. A test that started earlier would
    # race them, and a fresh prefix is the slowest on a busy machine.
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
    "$wineserver" -w </dev/null >/dev/null 2>&1
    # Then one server for the whole run, its services started before the
    # first test: no test waits for them or runs beside their start.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    # Only the run's own folder, never a temporary folder others share.
    case "$TMPDIR" in
      */wine-tmp) rm -rf "$TMPDIR" ;;
    esac
    ;;
esac
