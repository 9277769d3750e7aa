#!/usr/bin/env bash
# make bench: the program against the floor under Wine, then the portable hot paths natively.
#   scripts/bench.sh [BUILD]          BUILD/win32 must be built (make win32)
# Environment:
#   BENCH_PAIRS=7            program/floor pairs, run alternately (A B A B ...), after one warm-up pair
#   BENCH_STARTUP_PAIRS=14   further pairs that measure only start-up and memory (a few seconds each)
#   BENCH_IDLE_SECONDS=120   length of the idle window with the automatic backup on (0 skips it)
#   BENCH_PROGRAM=PATH       the exe to measure (default BUILD/win32/app/VeldraneBackup.exe)
#   BENCH_WIN32=DIR          the Win32 build to take the floor and the driver from (BUILD/win32)
#   BENCH_NATIVE=0           skip the Google Benchmark of the hot paths
# Writes BUILD/bench/results.txt (one line per run) and BUILD/bench/table.md.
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
cmake --build "$win" --target bench_floor bench_driver
floor="$win/bench/bench_floor.exe"
driver="$win/bench/bench_driver.exe"

# Sizes of the stripped exes (the build strips already; a stray debug build would not be).
mkdir -p "$out/run"
i686-w64-mingw32-strip -o "$out/program.stripped.exe" "$program"
i686-w64-mingw32-strip -o "$out/floor.stripped.exe" "$floor"
program_size=$(stat -c %s "$out/program.stripped.exe")
floor_size=$(stat -c %s "$out/floor.stripped.exe")

# The script the "立即备份" click starts; its first line is the response mark.
printf '@echo started>>response.log\r\n@exit\r\n' >"$out/run/expdata.cmd"
rm -f "$out/results.txt" "$out/run/response.log"

# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"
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
timeout $(((pairs + 1) * 2 * (idle + 20) + startup_pairs * 10 + 120)) \
  wine explorer /desktop=veldrane-bench,1024x768 "$(wine_path "$driver")" \
  "$(wine_path "$program")" "$(wine_path "$floor")" "$(wine_path "$out/run")" \
  "$(wine_path "$out/results.txt")" "$idle" "$pairs" "$startup_pairs" >/dev/null 2>&1 || true
wine_end_session
[ -s "$out/results.txt" ] || { echo "The driver wrote no results" >&2; exit 1; }
if grep -q 'error=' "$out/results.txt"; then
  echo "Some runs failed:" >&2
  grep 'error=' "$out/results.txt" >&2
fi

# Medians of the measured pairs (pair 0 is the warm-up), and the median of the per-pair ratios.
awk -v psize="$program_size" -v fsize="$floor_size" -v idle="$idle" '
  function median(list,    n, a, i, j, t) {
    n = split(list, a, " ")
    if (n == 0) return ""
    for (i = 2; i <= n; i++) { t = a[i] + 0; for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    delete f
    for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
    if (f["pair"] == 0 || ("error" in f)) next
    for (k in f) if (k != "who" && k != "pair" && k != "exit") val[f["who"], k, f["pair"]] = f[k]
    pairsSeen[f["pair"]] = 1
    if (f["kind"] == "full") fullSeen[f["pair"]] = 1
  }
  function row(key, label, goal, kind,    p, prog, flo, ratios, mp, mf, mr, verdict) {
    prog = flo = ratios = ""
    for (p in pairsSeen) {
      if ((("program", key, p) in val)) prog = prog " " val["program", key, p]
      if ((("floor", key, p) in val)) flo = flo " " val["floor", key, p]
      if ((("program", key, p) in val) && (("floor", key, p) in val) && val["floor", key, p] + 0 > 0)
        ratios = ratios " " val["program", key, p] / val["floor", key, p]
    }
    mp = median(prog); mf = median(flo); mr = median(ratios)
    if (mp == "") return
    verdict = ""
    if (kind == "ratio" && mr != "") verdict = (mr <= goal ? "met" : "missed")
    if (kind == "max") verdict = (mp <= goal ? "met" : "missed")
    if (kind == "floor") verdict = (mp <= mf + goal ? "met" : "missed")
    printf "| %s | %s | %s | %s | %s |\n", label, fmt(mp), fmt(mf), (mr == "" ? "-" : sprintf("%.2f", mr)), goalText(kind, goal, verdict)
  }
  function fmt(x) { return (x >= 100 || x == int(x)) ? sprintf("%.0f", x) : sprintf("%.1f", x) }
  function goalText(kind, goal, verdict) {
    if (kind == "ratio") return sprintf("<= %.2f x floor: %s", goal, verdict)
    if (kind == "max") return sprintf("<= %s: %s", goal, verdict)
    if (kind == "floor") return sprintf("no more than the floor: %s", verdict)
    return ""
  }
  END {
    n = 0; for (p in pairsSeen) n++
    nf = 0; for (p in fullSeen) nf++
    printf "Program against the floor under Wine, run alternately: %d pairs for start-up and memory, %d of them also for idle and response. Medians; ratio = median of the per-pair program/floor ratios.\n\n", n, nf
    print "| Measure | Program | Floor | Ratio | Goal |"
    print "|---|---|---|---|---|"
    row("startup_ms", "Start-up to window visible (ms)", 1.15, "ratio")
    row("first_window_ms", "  of which: to the first window created (ms)", 0, "")
    row("private_kib", "Private bytes at +1 s (KiB)", 1.10, "ratio")
    row("peak_ws_kib", "Peak working set at +1 s (KiB)", 0, "")
    row("linux_private_kib", "Resident private, Linux view (KiB)", 0, "")
    printf "| Stripped exe (KiB) | %.1f | %.1f | %.2f | <= 128: %s |\n", psize / 1024, fsize / 1024, psize / fsize, (psize <= 131072 ? "met" : "missed")
    if (idle > 0) {
      row("idle_sched_ms_per_min", "Idle CPU, scheduler (ms/min)", 5, "max")
      row("idle_wakeups", sprintf("Wake-ups in %ds idle", idle), 0, "floor")
      row("idle_switches", sprintf("Context switches in %ds idle", idle), 0, "")
    }
    row("response_ms", "Response: click to log line (ms)", 1.2, "ratio")
  }' "$out/results.txt" | tee "$out/table.md"

if [ "${BENCH_NATIVE:-1}" != 0 ]; then
  echo
  echo "Hot paths (native Release build, Google Benchmark):"
  cmake -S "$root" -B "$build/bench-native" $(command -v ninja >/dev/null && echo -G Ninja) -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build/bench-native" --target bench_hot_paths
  "$build/bench-native/bench/bench_hot_paths" | tee "$out/hot_paths.txt"
fi
