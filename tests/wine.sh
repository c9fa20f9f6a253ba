#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts or stops the Wine prefix named by WINEPREFIX, for one test run:
#   wine.sh start | wine.sh stop
# Wine's server and services keep the standard streams of whatever starts
# them, so they get /dev/null, never a test's pipe.
set -e
wineserver=/usr/lib/wine/wineserver64
case "$1" in
  start)
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p </dev/null >/dev/null 2>&1
    /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    ;;
esac
