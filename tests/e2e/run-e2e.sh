#!/usr/bin/env bash
# One end-to-end suite of the real program under Wine:
#   run-e2e.sh SUITE DRIVER_EXE PROGRAM_EXE BUILD_DIR
# Starts its own X server, uses a Wine prefix under BUILD_DIR (made once), runs the driver in a
# Wine desktop of its own with a fresh working folder holding marker-writing sample scripts, and
# stops everything it started. Exit status 0 only if every check passed.
set -uo pipefail

suite=$1 driver=$2 program=$3 base=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

# Well above what each suite needs, so that only a hang hits it.
case "$suite" in
  window | tray) limit=150 ;;
  schedule) limit=240 ;;
  schedule-dot) limit=150 ;;
  *) limit=360 ;;
esac

fail() {
  echo "FAIL  $1"
  echo "0 passed, 1 failed"
  exit 1
}

[ -f "$program" ] || fail "program not built: $program"
[ -f "$driver" ] || fail "driver not built: $driver"

# One suite at a time per build folder, also across concurrent ctest runs: they share the prefix,
# and the end of each suite stops every Wine process of it.
mkdir -p "$base"
exec 9>"$base/.e2e.lock"
flock -w 900 9 || fail "another end-to-end run kept $base busy"

work=$base/work-$suite
shots=$base/screenshots
rm -rf "$work"
mkdir -p "$work" "$shots"
# The sample scripts: one line per run, then a moment's pause so a console window can be seen.
for script in expdata autoexpdata; do
  printf '@echo off\r\necho %s %%CD%% %%TIME%% >>%s.log\r\nping -n 3 127.0.0.1 >nul\r\n' \
    "$script" "$script" >"$work/$script.cmd"
done

wine_prefix "$base/wine-prefix"
wine_end_session

# Our own X server, never the user's display: real clicks must not land on the user's desktop,
# and a desktop of the screen's size sits at the screen's origin.
unset DISPLAY
wine_display 1024x768 || fail "no X server"

cleanup() {
  if [ "$suite" = schedule-dot ]; then
    wine_timeout 30 "$(wine_path "$driver")" time-separator : >/dev/null 2>&1
  fi
  wine_end_session
  wine_display_stop
}
trap cleanup EXIT

start=$(date +%s)
wine_timeout "$limit" explorer "/desktop=e2e-$suite-$$,1024x768" "$(wine_path "$driver")" "$suite" \
  "$(wine_path "$program")" "$work" "$shots" 2>"$work/wine-stderr.txt" | tee "$work/report.txt"
status=${PIPESTATUS[0]}
echo "suite $suite took $(( $(date +%s) - start )) s; screenshots in $shots"
wine_driver_verdict "$status" "$work/report.txt" "$work/wine-stderr.txt" suite "$limit"
