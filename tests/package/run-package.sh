#!/usr/bin/env bash
# One flow of the installer package under Wine:
#   run-package.sh FLOW DRIVER_EXE MSI EXE VERSION PREVIOUS_EXE PREVIOUS_VERSION CHECKS_DLL BUILD_DIR
# Copies a fresh Wine prefix for the flow from the build's template prefix, starts its own X
# server, builds the lower-version package for the upgrade, runs the driver in a Wine desktop of
# its own and removes the prefix again, so flows run side by side. Exit status 0 only if every
# check passed; logs stay in BUILD_DIR/work-FLOW/.
set -uo pipefail

flow=$1 driver=$2 msi=$3 exe=$4 version=$5 previous_exe=$6 previous_version=$7 checks=$8 base=$9
root=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
  echo "FAIL  $1"
  echo "0 passed, 1 failed"
  exit 1
}

for f in "$driver" "$msi" "$exe" "$previous_exe" "$checks"; do
  [ -f "$f" ] || fail "not built: $f"
done

work=$base/work-$flow
rm -rf "$work"
mkdir -p "$work"

# shellcheck source=../../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

# Chinese file names need a UTF-8 Linux locale that exists (Wine's code page 936 alone does not
# give them); without a generated zh_CN.UTF-8 the flows bring their own.
# Made once per build folder: the first flow makes it while the others wait, and moves it into
# place whole.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  if [ ! -d "$base/locale/zh_CN.UTF-8" ]; then
    mkdir -p "$base/locale"
    (
      # However long the maker takes on a slowed machine; only a maker that hangs reaches it.
      flock -w $((300 * $(wine_time_scale))) 8 || exit 1
      [ -d "$base/locale/zh_CN.UTF-8" ] && exit 0
      rm -rf "$base/locale/making" &&
        localedef -i zh_CN -f UTF-8 "$base/locale/making" 2>/dev/null &&
        mv "$base/locale/making" "$base/locale/zh_CN.UTF-8"
    ) 8>"$base/locale/.lock" || fail "cannot make the zh_CN.UTF-8 locale"
  fi
  export LOCPATH=$base/locale
fi
# Without winemenubuilder, the shortcuts stay inside the prefix instead of reaching the Linux menus.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

args=("work=$work" "msi=$msi" "exe=$exe" "version=$version" "icon=$root/res/app.ico")
if [ "$flow" = upgrade ]; then
  previous_msi=$work/VeldraneBackup-$previous_version.msi
  bash "$root/package/package.sh" msi "$previous_version" "$previous_exe" "$checks" "$previous_msi" >"$work/package-previous.txt" 2>&1 ||
    fail "the package of version $previous_version did not build: $(tail -n 3 "$work/package-previous.txt")"
  args+=("prevmsi=$previous_msi" "prevexe=$previous_exe" "prevversion=$previous_version")
fi

start=$(date +%s)
wine_prefix_copy "$work/prefix" "$base/wine-template" || fail "no Wine prefix for the flow"
unset DISPLAY
wine_display 1024x768 || fail "no X server"
cleanup() {
  wine_end_session
  wine_display_stop
  rm -rf "$work/prefix"
}
trap cleanup EXIT

# Only a hang reaches it, also on a loaded or slowed machine.
limit=$((900 * $(wine_time_scale)))
wine_timeout "$limit" explorer "/desktop=package-$flow-$$,1024x768" "$(wine_path "$driver")" "$flow" "${args[@]}" \
  2>"$work/wine-stderr.txt" | tee "$work/report.txt"
status=${PIPESTATUS[0]}
echo "flow $flow took $(( $(date +%s) - start )) s, with a fresh copy of the template prefix; msiexec logs in $work"
wine_driver_verdict "$status" "$work/report.txt" "$work/wine-stderr.txt" "the flow" "$limit"
