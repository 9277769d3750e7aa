#!/usr/bin/env bash
# One end-to-end suite of the real program under Wine:
#   run-e2e.sh SUITE DRIVER_EXE PROGRAM_EXE BUILD_DIR
# Starts its own X server, copies a fresh Wine prefix of its own from the build's template prefix
# (made once), runs the driver in a Wine desktop of its own with a fresh working folder holding
# marker-writing sample scripts, and stops everything it started. Exit status 0 only if every
# check passed. Suites run side by side: nothing of one (prefix, display, desktop, working
# folder) is another's. The suites dpi and pictures run once per DPI, their prefix set to it and
# restarted.
set -uo pipefail

suite=$1 driver=$2 program=$3 base=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

# Well above what each suite (each DPI of one) needs on a loaded or slowed machine (a CPU quota of
# 40 % of one core at least triples the time), so that only a hang hits it;
# VELDRANE_TEST_TIME_SCALE multiplies it (and the driver's waits) for a machine slower still.
case "$suite" in
  window | tray | dpi | pictures) limit=400 ;;
  schedule) limit=600 ;;
  schedule-dot) limit=400 ;;
  results) limit=1800 ;;
  # 1,050 runs: about 3 min here, 20 min at 40 % of one core.
  results-soak) limit=3000 ;;
  *) limit=900 ;;
esac
limit=$((limit * $(wine_time_scale)))
# The DPIs of the suites that need them; the others run at the template's 96.
case "$suite" in
  dpi) dpis="96 120 144 192" ;;
  pictures) dpis="96 144" ;;
  *) dpis= ;;
esac

failed=0
fail() {
  echo "FAIL  $1"
  echo "0 passed, 1 failed"
  failed=1
  exit 1
}

[ -f "$program" ] || fail "program not built: $program"
[ -f "$driver" ] || fail "driver not built: $driver"

# The same suite once at a time per build folder (two ctest runs of one build), as its working
# folder and prefix are its own; different suites never wait for each other.
mkdir -p "$base"
exec 9>"$base/.lock-$suite"
flock -w "$limit" 9 || fail "another run of $suite kept $base busy"

work=$base/work-$suite
shots=$base/screenshots
# A share left mounted by a run that was killed would hold the folder's removal.
if mountpoint -q "$work/slow-share" 2>/dev/null; then umount -l "$work/slow-share" 2>/dev/null; fi
rm -rf "$work"
mkdir -p "$work" "$shots"
# The sample scripts: one line per run, then a moment's pause so a console window can be seen.
for script in expdata autoexpdata; do
  printf '@echo off\r\necho %s %%CD%% %%TIME%% >>%s.log\r\nping -n 3 127.0.0.1 >nul\r\n' \
    "$script" "$script" >"$work/$script.cmd"
done

cp "$root/res/app.ico" "$work/app.ico"  # the images the icon checks compare with

# The suites that move the wall clock Wine sees (never the machine's): the clock shim, built once
# per build folder, is preloaded into every Wine process of theirs and adds the seconds that the
# driver writes into the working folder's clock-offset file (e2e::SetClockOffset). The 64-bit
# wineserver and the X tools only warn that they cannot load it.
clock_suites=" days cutoff wake policy "
case "$clock_suites" in
  *" $suite "*)
    shim=$(bash "$root/tests/e2e/clock-shim.sh" build "$base") || fail "the clock shim did not build (gcc-multilib)"
    export LD_PRELOAD=$shim VELDRANE_CLOCK_OFFSET_FILE=$work/clock-offset
    ;;
esac

# A prefix of its own, fresh from the template: the one-copy mutex, the machine-wide daily object,
# HKCU and the regional settings (schedule-dot's time separator) are the suite's alone.
prefix=$base/wine-prefix-$suite
wine_prefix_copy "$prefix" "$base/wine-template" || fail "no Wine prefix for the suite"
# The locale suite: a language for non-Unicode programs other than Chinese (code page 1252), which
# Wine takes from the locale it is started with.
# Windows of every language (Vista and later) has SimSun and links the dialog fonts to it, so
# that Chinese in a UTF-16 message shows; Wine links Tahoma to SimSun too, here the Chinese font
# that the machine has.
if [ "$suite" = locale ]; then
  wine_locale=en_US.UTF-8
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  wine_end_session
fi

# The files suite: a share that does not answer, where FUSE can be had (python3-fusepy, /dev/fuse,
# root): every look below \\slow\share waits until the working folder's slow-share-release
# exists (bench/slow_share.py); the driver finds slow-share-ready once it is mounted.
fuse_pid=
if [ "$suite" = files ] && /usr/bin/python3 -c 'import fusepy' 2>/dev/null && [ -c /dev/fuse ]; then
  mkdir -p "$work/slow-share"
  /usr/bin/python3 "$root/bench/slow_share.py" "$work/slow-share" "$work/slow-share-release" >"$work/fuse.log" 2>&1 &
  fuse_pid=$!
  for _ in $(seq 100); do mountpoint -q "$work/slow-share" && break; sleep 0.1; done
  if mountpoint -q "$work/slow-share"; then
    mkdir -p "$prefix/dosdevices/unc/slow"
    ln -sfn "$work/slow-share" "$prefix/dosdevices/unc/slow/share"
    : >"$work/slow-share-ready"
  fi
fi
release_share() {
  [ -n "$fuse_pid" ] || return 0
  : >"$work/slow-share-release"
  fusermount -u "$work/slow-share" 2>/dev/null || umount "$work/slow-share" 2>/dev/null || umount -l "$work/slow-share" 2>/dev/null
  kill "$fuse_pid" 2>/dev/null
  fuse_pid=
}

# Our own X server, never the user's display: real clicks must not land on the user's desktop,
# and a desktop of the screen's size sits at the screen's origin.
unset DISPLAY
wine_display 1024x768 || fail "no X server"

# The prefix goes with a suite that passed (the next run copies a fresh one); a failed suite's
# stays for a look at its registry.
cleanup() {
  release_share
  wine_end_session
  wine_display_stop
  if [ "$failed" = 0 ]; then rm -rf -- "$prefix"; fi
}
trap cleanup EXIT

# One run of the driver (at DPI, if given) in a desktop of its own; its report is added to the
# suite's.
run_driver() {
  local dpi=$1 what=suite
  if [ -n "$dpi" ]; then
    what="suite at $dpi dpi"
    wine_dpi "$dpi"
    echo "--- $suite at $dpi dpi" | tee -a "$work/report.txt"
  fi
  local start status
  start=$(date +%s)
  wine_timeout "$limit" explorer "/desktop=e2e-$suite-$$${dpi:+-$dpi},1024x768" "$(wine_path "$driver")" "$suite" \
    "$(wine_path "$program")" "$work" "$shots" ${dpi:+"$dpi"} 2>>"$work/wine-stderr.txt" | tee "$work/report-part.txt"
  status=${PIPESTATUS[0]}
  cat "$work/report-part.txt" >>"$work/report.txt"
  echo "$suite${dpi:+ at $dpi dpi} took $(( $(date +%s) - start )) s; screenshots in $shots"
  wine_driver_verdict "$status" "$work/report-part.txt" "$work/wine-stderr.txt" "$what" "$limit" || failed=1
}

: >"$work/report.txt"
if [ -n "$dpis" ]; then
  for dpi in $dpis; do run_driver "$dpi"; done
else
  run_driver ""
fi
[ "$failed" = 0 ]
