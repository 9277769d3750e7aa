#!/usr/bin/env bash
# Starts the program under Wine, in the working folder run/ (which holds sample backup scripts),
# with its own Wine prefix (Chinese locale, made once in the user's cache folder).
#   scripts/run.sh [BUILD_DIR]       BUILD_DIR defaults to build/win32
# With a display ($DISPLAY answers) the program simply runs there, in the foreground. Without one
# it starts a virtual display and a Wine desktop with a taskbar, saves a screenshot beside
# BUILD_DIR (build/screenshot.png), keeps the program running for VELDRANE_RUN_SECONDS (default 30) and then
# stops it and the display.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win32}")
exe="$build/app/VeldraneBackup.exe"
[ -f "$exe" ] || { echo "No program at $exe: run 'make win32' first" >&2; exit 1; }

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
wine_prefix "${XDG_CACHE_HOME:-$HOME/.cache}/veldrane-backup/wineprefix"
cd "$root/run"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  wine "$exe"
  exit
fi

desktop=veldrane
screenshot="$(dirname "$build")/screenshot.png"
seconds=${VELDRANE_RUN_SECONDS:-30}

wine_display 1024x768
# A Wine session of this prefix left from an earlier run would hold its desktop on another display.
wine_end_session
wine_pid=
stop() {
  # Ends everything in this program's own prefix, then the display.
  [ -n "$wine_pid" ] && wine_end_session
  wine_display_stop
}
trap stop EXIT

wine explorer /desktop="$desktop",1024x768 "$exe" >/dev/null 2>&1 &
wine_pid=$!

# The desktop's X window appears first; the program's windows are drawn inside it.
for _ in $(seq 1 100); do
  xdotool search --name "^$desktop - " >/dev/null 2>&1 && break
  kill -0 "$wine_pid" 2>/dev/null || { echo "Wine ended before the desktop appeared" >&2; exit 1; }
  sleep 0.2
done
for _ in $(seq 1 50); do
  xdotool search --name "^数据备份\$" >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 2  # let the window and the tray icon finish drawing

mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
echo "Screenshot of the running program: $screenshot"
echo "The program runs on the virtual display $DISPLAY for ${seconds}s (VELDRANE_RUN_SECONDS), then stops."
sleep "$seconds"
