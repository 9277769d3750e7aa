#!/usr/bin/env bash
# Makes res/app.ico from res/app.svg: each size rendered from its own drawing (rsvg-convert, of
# librsvg2-bin), put together with icotool (icoutils). The icon is committed, so the build needs
# neither; run this after a change to the drawing, look at the small sizes scaled up
# (for instance: icotool -x -w 16 -o - res/app.ico | convert png:- -scale 2000% /tmp/16.png),
# and commit both files.
#   scripts/make-icon.sh
# 16 to 64 px are 32-bit bitmaps with their mask (icotool's plain inputs), which every Windows
# reads: Windows XP reads no PNG image in an icon. Only 256 px is PNG (its --raw input, stored as
# it is), which Windows Vista and later read; as a bitmap it would be 256 KiB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
svg=$root/res/app.svg
ico=$root/res/app.ico
bitmaps=(16 20 24 32 40 48 64)
pngs=(256)

for tool in rsvg-convert icotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian: librsvg2-bin, icoutils)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for size in "${bitmaps[@]}" "${pngs[@]}"; do
  rsvg-convert -i "icon$size" -o "$tmp/$size.png" "$svg"
  # A drawing that spills over its frame would come out larger and be scaled by Windows.
  read -r width height < <(od -An -tu1 -j16 -N8 "$tmp/$size.png" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
    echo "The drawing icon$size is ${width}x$height, not ${size}x$size" >&2
    exit 1
  fi
done

args=()
for size in "${bitmaps[@]}"; do args+=("$tmp/$size.png"); done
for size in "${pngs[@]}"; do args+=(--raw="$tmp/$size.png"); done
icotool -c -b 32 -o "$tmp/app.ico" "${args[@]}"
mv "$tmp/app.ico" "$ico"
icotool -l "$ico"
