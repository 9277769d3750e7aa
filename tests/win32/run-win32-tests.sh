#!/usr/bin/env bash
# Runs a Win32 GoogleTest program under Wine, on an X server of its own:
#   run-win32-tests.sh TEST_EXE E2E_BUILD_DIR
# It shares the end-to-end tests' Wine prefix (made once under E2E_BUILD_DIR) and their lock, so
# that it never runs beside them. Exit status: the test program's.
set -uo pipefail

exe=$1 base=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

mkdir -p "$base"
exec 9>"$base/.e2e.lock"
flock -w 900 9 || { echo "another Wine run kept $base busy"; exit 1; }
wine_prefix "$base/wine-prefix"
wine_end_session
unset DISPLAY
wine_display 800x600 || { echo "no X server"; exit 1; }
cleanup() {
  wine_end_session
  wine_display_stop
}
trap cleanup EXIT

# Only a hang reaches it, also on a loaded or slowed machine.
wine_timeout $((600 * $(wine_time_scale))) "$(wine_path "$exe")" --gtest_color=no
