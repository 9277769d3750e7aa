#!/usr/bin/env bash
# make pictures: the README's pictures of the program under Wine, at 100 % (96 dpi) and 150 %
# (144 dpi): docs/window.png, docs/window-150.png, docs/tray-menu.png, docs/tray-menu-150.png.
#   scripts/pictures.sh [WIN32_BUILD]     WIN32_BUILD defaults to build/win32 (make win32)
# The end-to-end driver takes them (its suite "pictures", in a copy of the build's template
# prefix, which it sets to each DPI); the status bar shows the time they were taken.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win32}")
driver=$build/tests/e2e/e2e_driver.exe
program=$build/app/VeldraneBackup.exe
base=$build/tests/e2e
for f in "$driver" "$program"; do
  [ -f "$f" ] || { echo "No $f: run 'make win32' first" >&2; exit 1; }
done

rm -f "$base"/screenshots/readme-*.png
export VELDRANE_WINE_TEMPLATE=$build/tests/wine-template
bash "$root/tests/e2e/run-e2e.sh" pictures "$driver" "$program" "$base"
for name in window window-150 tray-menu tray-menu-150; do
  cp "$base/screenshots/readme-$name.png" "$root/docs/$name.png"
done
echo "Pictures in $root/docs: window.png window-150.png tray-menu.png tray-menu-150.png"
