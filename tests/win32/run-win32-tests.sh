#!/usr/bin/env bash
# Runs a Win32 GoogleTest program under Wine, on an X server of its own:
#   run-win32-tests.sh TEST_EXE BUILD_DIR
# in a fresh Wine prefix of its own (BUILD_DIR/wine-prefix, copied from the build's template
# prefix), so that it runs beside the end-to-end suites. Exit status: the test program's.
set -uo pipefail

exe=$1 base=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

mkdir -p "$base"
# Two runs of the same build at once would share the prefix.
exec 9>"$base/.lock"
flock -w $((600 * $(wine_time_scale))) 9 || { echo "another run kept $base busy"; exit 1; }
prefix=$base/wine-prefix
wine_prefix_copy "$prefix" "$base/wine-template" || exit 1
unset DISPLAY
wine_display 800x600 || { echo "no X server"; exit 1; }
status=1
cleanup() {
  wine_end_session
  wine_display_stop
  if [ "$status" = 0 ]; then rm -rf -- "$prefix"; fi
}
trap cleanup EXIT

# Only a hang reaches it, also on a loaded or slowed machine.
wine_timeout $((600 * $(wine_time_scale))) "$(wine_path "$exe")" --gtest_color=no
status=$?
exit "$status"
