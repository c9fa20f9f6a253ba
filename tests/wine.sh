#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts or stops the Wine prefix named by WINEPREFIX, for one test run, and
# starts a Windows program in it, as the tests' emulator:
#   wine.sh start|stop PYTHON WINE
#   wine.sh run WINE PROGRAM [ARGUMENT...]
# where WINE is Wine's loader, the build's emulator (the toolchain file's
# CMAKE_CROSSCOMPILING_EMULATOR); its server lies beside it, named as it is
# (wine64's is wineserver64).
# What Wine says goes to wine.log in the test's own folder, which PYTHON
# finds by folders.py as a test script does (CTest gives the test's
# name and place). Wine's server and services keep the standard streams of
# whatever starts them: they get that file, never a test's pipe, which would
# stay open until they end. A step that fails says which it was, its exit
# status and what Wine said. HOME and the XDG folders are the run's own
# (tests/CMakeLists.txt says why): start makes HOME, and XDG_RUNTIME_DIR, for
# the user alone, as such a folder must be.
set -e

# Wine gets no TMPDIR, whatever the caller's or the test's is: Debian 13's
# Wine 10 aborts as it starts wherever one is set, even TMPDIR=/tmp ("free():
# invalid pointer"), and Debian 12's Wine 8 puts its server's folder in it,
# where a Wine started with another one, a test's own, would not find the
# run's server and would start one of its own. Without it both put that
# folder in /tmp, named for the prefix: /tmp/wine-XXXXXX/server-DEV-INODE,
# XXXXXX for the prefix alone, DEV and INODE its device and inode in hex
# (Wine's own build: /tmp/.wine-UID/server-DEV-INODE, UID's for all its
# prefixes). So every Wine of the run, each started here with the run's
# WINEPREFIX, finds the one server. Wine keeps the folder after its server
# has ended, a lock file in it: stop removes it.
unset TMPDIR

# Debian 12's Wine loader has no preloader to reserve the addresses Wine needs
# first. Where the kernel spreads the loader's heap widely, that heap now and
# then lands on the one that Wine's shared user data must have (0x7ffe0000),
# and the program ends at once with status 1 and nothing written ("failed to
# map the shared user data"): about one Wine start in two thousand where the
# kernel spreads it over a gigabyte (Linux 7.3; Debian 12's 6.1 keeps it
# within 32 MB). Without address-space randomisation it never does. Where the
# system does not let a process turn that off (a container's seccomp policy),
# Wine starts as it is.
if setarch -R true 2>/dev/null; then
  at_fixed_addresses="setarch -R"
else
  at_fixed_addresses=""
fi

if [ "$1" = run ]; then
  shift
  # Unquoted, so that an empty prefix is no word.
  exec $at_fixed_addresses "$@"
fi

# Wine's errors, which the tests' own runs keep quiet, go to the log here too:
# a step that fails says why, not only its status.
export WINEDEBUG=fixme-all
wine=$3
wineserver=$(dirname "$wine")/wineserver${wine##*/wine}
folder=$("$2" -c 'import os, sys, folders; sys.stdout.buffer.write(os.fsencode(folders.test_folder()))')
log=$folder/wine.log
: >"$log"

# Runs a command of Wine's on no input, what it says to the log after a line
# that names it.
logged() {
  echo "\$ $*" >>"$log"
  "$@" </dev/null >>"$log" 2>&1
}

# A step that must work: one that fails ends the script, saying so.
step() {
  said=$(wc -c <"$log")
  status=0
  logged "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "wine.sh: $* failed with exit status $status. Wine said (also in $log):"
    tail -c +"$((said + 1))" "$log"
    exit 1
  fi
}

# The folders of the run's server, where Wine keeps them, one a line: only
# the user's own, even as root.
server_folders() {
  name=server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
  for found in /tmp/wine-*/"$name" /tmp/.wine-"$(id -u)"/"$name"; do
    if [ -d "$found" ] && [ -O "$found" ]; then
      echo "$found"
    fi
  done
}

case "$1" in
  start)
    # Wine makes the prefix itself, and says why where it cannot.
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # A run killed before its stop left its server running, which would keep
    # the wait below waiting.
    logged "$wineserver" -k || true
    # wineboot returns while the processes it started still set the prefix up
    # (the services, their drivers, the desktop, fontconfig's first cache):
    # wineserver -w waits until every one of them has ended, and the server
    # with them, which saves the registry. A test that started earlier would
    # race them, and a fresh prefix is the slowest on a busy machine.
    step $at_fixed_addresses "$wine" wineboot --init
    step "$wineserver" -w
    # Then one server for the whole run, its services started before the
    # first test: no test waits for them or runs beside their start.
    step "$wineserver" -p
    step $at_fixed_addresses "$wine" wineboot
    # A Wine that kept its server's folder elsewhere would leave it behind
    # after every run, unseen.
    if [ -z "$(server_folders)" ]; then
      echo "wine.sh: the server of $WINEPREFIX keeps its folder in neither /tmp/wine-*/ nor /tmp/.wine-$(id -u)/, where stop removes it"
      exit 1
    fi
    ;;
  stop)
    logged "$wineserver" -k || true
    logged "$wineserver" -w || true
    # The stopped server's folder, and the one that holds it where that is
    # empty now: the prefix's own goes, the user's stays while the user's
    # other servers keep theirs in it.
    if [ -d "$WINEPREFIX" ]; then
      server_folders | while read -r found; do
        rm -rf "$found"
        rmdir "${found%/*}" 2>/dev/null || true
      done
    fi
    ;;
esac
