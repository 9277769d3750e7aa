#!/usr/bin/env bash
# make bench: the program against the floor under Wine, then the portable hot paths natively.
#   scripts/bench.sh [BUILD]          BUILD/win32 must hold the program (make bench builds it)
# Environment:
#   BENCH_PAIRS=7            program/floor pairs, run alternately (A B A B ...), after one warm-up pair
#   BENCH_STARTUP_PAIRS=14   further pairs that measure only start-up and memory (a few seconds each)
#   BENCH_IDLE_SECONDS=120   length of the idle window with the automatic backup on (0 skips it)
#   BENCH_PROGRAM=PATH       the exe to measure (default BUILD/win32/app/VeldraneBackup.exe)
#   BENCH_PROGRAM_ARGS=ARGS  its command line (none by default), e.g. /expect "Z:\backup\exp*.dmp"
#   BENCH_WIN32=DIR          the Win32 build to take the floor and the driver from (BUILD/win32)
#   BENCH_NATIVE=0           skip the Google Benchmark of the hot paths
# Writes BUILD/bench/results.txt (one line per run), then scripts/bench-report.sh makes the table
# (BUILD/bench/table.md) and writes docs/performance.md with it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$(realpath -m "${1:-build}")
win=$(realpath -m "${BENCH_WIN32:-$build/win32}")
out="$build/bench"
pairs=${BENCH_PAIRS:-7}
startup_pairs=${BENCH_STARTUP_PAIRS:-14}
idle=${BENCH_IDLE_SECONDS:-120}
program=$(realpath -m "${BENCH_PROGRAM:-$win/app/VeldraneBackup.exe}")

[ -f "$win/build.ninja" ] || [ -f "$win/Makefile" ] || { echo "No Win32 build in $win (make win32)" >&2; exit 1; }
[ -f "$program" ] || { echo "No program at $program" >&2; exit 1; }
# What is measured: the tree as it is now (the figures the report writes do not count as a change).
commit=$(scripts/commit-stamp.sh docs/performance.md)
commit=${commit#* }
[[ "$commit" =~ ^[0-9a-f]{40} ]] && commit=${commit:0:7}${commit:40}
run_date=$(date -u +%Y-%m-%d)
cmake --build "$win" --target bench_floor bench_driver
floor="$win/bench/bench_floor.exe"
driver="$win/bench/bench_driver.exe"

# Sizes of the stripped exes (the build strips already; a stray debug build would not be).
mkdir -p "$out/run"
i686-w64-mingw32-strip -o "$out/program.stripped.exe" "$program"
i686-w64-mingw32-strip -o "$out/floor.stripped.exe" "$floor"
program_size=$(stat -c %s "$out/program.stripped.exe")
floor_size=$(stat -c %s "$out/floor.stripped.exe")
# The bytes of the icon images (RT_ICON resources): the size goal counts the exe without them.
icon_bytes() {
  wrestool -l --type=3 "$1" 2>/dev/null | sed -n 's/.* size=\([0-9]*\)\]$/\1/p' | awk '{ s += $1 } END { print s + 0 }'
}
program_icons=$(icon_bytes "$out/program.stripped.exe")
floor_icons=$(icon_bytes "$out/floor.stripped.exe")

# The script the "立即备份" click starts; its first line is the response mark.
printf '@echo started>>response.log\r\n@exit\r\n' >"$out/run/expdata.cmd"
rm -f "$out/results.txt" "$out/hot_paths.csv" "$out/run/response.log"

# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"
# What the report needs to know of this run besides its results.
{
  printf 'commit=%q\nrun_date=%q\nidle=%q\nprogram_size=%q\nfloor_size=%q\n' \
    "$commit" "$run_date" "$idle" "$program_size" "$floor_size"
  printf 'program_icons=%q\nfloor_icons=%q\n' "$program_icons" "$floor_icons"
  printf 'pairs=%q\nstartup_pairs=%q\nnative=%q\n' "$pairs" "$startup_pairs" "${BENCH_NATIVE:-1}"
  printf 'machine=%q\n' "Debian $(cat /etc/debian_version 2>/dev/null), $(wine --version), Xvfb, $(nproc) cores"
} >"$out/run.env"
wine_prefix "$build/bench-wine"
cleanup() {
  wine_end_session
  wine_display_stop
}
trap cleanup EXIT
wine_display

# Marks this session's Wine processes, so that the driver never reads another session's.
export VELDRANE_BENCH_SESSION="$$-$(date +%s)"
echo "Measuring $pairs full pairs (idle window ${idle}s each run) and $startup_pairs start-up pairs..."
wine_timeout $(((pairs + 1) * 2 * (idle + 20) + startup_pairs * 10 + 120)) \
  explorer /desktop=veldrane-bench,1024x768 "$(wine_path "$driver")" \
  "$(wine_path "$program")" "$(wine_path "$floor")" "$(wine_path "$out/run")" \
  "$(wine_path "$out/results.txt")" "$idle" "$pairs" "$startup_pairs" >/dev/null 2>&1 || true
wine_end_session
[ -s "$out/results.txt" ] || { echo "The driver wrote no results" >&2; exit 1; }
if grep -q 'error=' "$out/results.txt"; then
  echo "Some runs failed:" >&2
  grep 'error=' "$out/results.txt" >&2
fi

if [ "${BENCH_NATIVE:-1}" != 0 ]; then
  echo "Hot paths (native Release build, Google Benchmark):"
  # The generator: make's (CMAKE_GENERATOR), or the folder's own.
  cmake -S "$root" -B "$build/bench-native" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build/bench-native" --target bench_hot_paths
  "$build/bench-native/bench/bench_hot_paths" --benchmark_repetitions=5 \
    --benchmark_out="$out/hot_paths.csv" --benchmark_out_format=csv | tee "$out/hot_paths.txt"
  echo
fi

"$root/scripts/bench-report.sh" "$build"
