#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts or stops the Wine prefix named by WINEPREFIX, for one test run:
#   wine.sh start | wine.sh stop
# Wine's server and services keep the standard streams of whatever starts
# them, so they get /dev/null, never a test's pipe. TMPDIR is the run's own
# temporary folder, where Wine's server leaves a folder: stop removes it.
set -e
wineserver=/usr/lib/wine/wineserver64
case "$1" in
  start)
    mkdir -p "$WINEPREFIX" "$TMPDIR"
    "$wineserver" -p </dev/null >/dev/null 2>&1
    /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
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
