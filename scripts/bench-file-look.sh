#!/usr/bin/env bash
# The file look under Wine: a folder of many files, and a folder that does not answer (a share
# that hangs), each looked into on the system's thread pool while a window's message timer ticks.
#   scripts/bench-file-look.sh [BUILD]     BUILD/win32 must be configured (make win32)
# Environment:
#   LOOK_FILES=100000    files in the large folder (names exp000000.dmp..., sizes and times spread)
#   LOOK_RUNS=5          looks into it
#   LOOK_HANG_SECONDS=5  how long the hanging look is watched
# The hanging folder is a FUSE file system (python3-fusepy, /dev/fuse, root) whose every look waits
# until a release file exists; where FUSE cannot be had, that part is skipped and says why.
# A benchmark, not a test: it prints its figures and fails only when a look gives no answer.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
win=$build/win32
files=${LOOK_FILES:-100000}
runs=${LOOK_RUNS:-5}
hang_seconds=${LOOK_HANG_SECONDS:-5}
out=$build/bench-file-look
mkdir -p "$out"

[ -f "$win/build.ninja" ] || [ -f "$win/Makefile" ] || { echo "No Win32 build in $win (make win32)" >&2; exit 1; }
cmake --build "$win" --target bench_file_look
exe=$win/bench/bench_file_look.exe

# The large folder, made natively (one process, not 100,000): sizes 0..8 MiB, times over the last
# 30 days, a few directories named like backups among them.
large=$out/large
if [ "$(find "$large" -maxdepth 1 -type f 2>/dev/null | wc -l)" != "$files" ]; then
  rm -rf "$large"
  python3 - "$large" "$files" <<'EOF'
import os, random, sys, time
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
random.seed(29)
now = time.time()
for i in range(count):
    path = os.path.join(folder, "exp%06d.dmp" % i)
    with open(path, "wb") as f:
        f.truncate(random.randrange(0, 8 << 20))
    t = now - random.uniform(0, 30 * 86400)
    os.utime(path, (t, t))
for i in range(5):
    os.makedirs(os.path.join(folder, "exp9%05d.dmp" % i))
EOF
fi

# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"
wine_prefix "$build/bench-wine"
mount_point=$out/slow-share
fuse_pid=
cleanup() {
  touch "$out/release" 2>/dev/null || true
  wine_end_session
  wine_display_stop
  if [ -n "$fuse_pid" ]; then
    fusermount -u "$mount_point" 2>/dev/null || umount "$mount_point" 2>/dev/null || umount -l "$mount_point" 2>/dev/null || true
    kill "$fuse_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
wine_display

echo "== a folder of $files files (and 5 directories named like them), $runs looks"
wine_timeout 1200 "$(wine_path "$exe")" large "$(wine_path "$large")\\exp*.dmp" "$runs"

echo "== a folder that does not answer"
if ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null || [ ! -c /dev/fuse ]; then
  echo "skipped: no FUSE here (python3-fusepy and /dev/fuse are needed)"
  exit 0
fi
rm -f "$out/release"
mkdir -p "$mount_point" "$out/other"
touch "$out/other/exp1219.dmp"
/usr/bin/python3 "$root/bench/slow_share.py" "$mount_point" "$out/release" >"$out/fuse.log" 2>&1 &
fuse_pid=$!
for _ in $(seq 100); do mountpoint -q "$mount_point" && break; sleep 0.1; done
mountpoint -q "$mount_point" || { echo "skipped: the FUSE folder could not be mounted"; cat "$out/fuse.log"; exit 0; }
# As a share: \\slow\share is the folder, through the prefix's UNC map.
mkdir -p "$WINEPREFIX/dosdevices/unc/slow"
ln -sfn "$mount_point" "$WINEPREFIX/dosdevices/unc/slow/share"
wine_timeout $((hang_seconds + 120)) "$(wine_path "$exe")" hang '\\slow\share\backup\exp*.dmp' "$hang_seconds" \
  "$(wine_path "$out/release")" "$(wine_path "$out/other")\\"
