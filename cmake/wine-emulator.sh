#!/bin/sh
# Runs a Windows program of the build under Wine: CTest's emulator for the
# windows presets (cmake/windows.cmake), also usable by hand:
#   sh cmake/wine-emulator.sh build/windows/ranzo32.exe tsume
#
# - The prefix is $WINEPREFIX, by default a folder of its own under $TMPDIR;
#   scripts/windows.sh makes a fresh one per run and removes it afterwards.
# - The Wine server and the helpers of the prefix are started once, here, with
#   their output sent to /dev/null: started by a test's own Wine they would
#   inherit CTest's output pipes and keep each test waiting for them to close.
#   The server ends 60 s after the last Wine program.
# - A Japanese locale gives the programs code page 932: a name passed here in
#   UTF-8 reaches main as the Shift_JIS bytes, and the programs' ANSI file and
#   process calls read Shift_JIS names as a Japanese Windows does.
set -eu
: "${WINEPREFIX:=${TMPDIR:-/tmp}/ranzo32-wine-$(id -u)}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\{0,1\}8'; then
  echo "wine-emulator.sh: the locale ja_JP.UTF-8 is missing (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)" >&2
  exit 125
fi
mkdir -p "$WINEPREFIX"
(
  flock 9
  # Exit status 2: a server of this prefix is running already.
  # The server and the helpers must not hold the lock (descriptor 9) either.
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX/.ranzo32-lock"
exec wine "$@"
