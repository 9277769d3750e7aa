#!/usr/bin/env bash
# The report of the last make bench: its table (BUILD/bench/table.md, also printed) and the same
# figures in docs/performance.md between the marks <!-- bench:begin --> and <!-- bench:end -->, with the
# commit and date of the run. scripts/bench.sh ends with it; run alone, it writes them again from
# that run's results (after a change to the table's layout, say).
#   scripts/bench-report.sh [BUILD]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(realpath -m "${1:-build}")/bench
if [ ! -s "$out/results.txt" ] || [ ! -f "$out/run.env" ]; then
  echo "No bench run in $out (make bench)" >&2
  exit 1
fi
# shellcheck source=/dev/null
. "$out/run.env"

awk -v psize="$program_size" -v fsize="$floor_size" -v picons="${program_icons:-0}" -v ficons="${floor_icons:-0}" \
  -v idle="$idle" -f "$root/scripts/bench-table.awk" "$out/results.txt" | tee "$out/table.md"
hot_paths=
if [ -s "$out/hot_paths.csv" ]; then
  hot_paths=$(awk -F, -f "$root/scripts/bench-hot-table.awk" "$out/hot_paths.csv")
  printf '\n%s\n' "$hot_paths"
fi

if grep -q 'error=' "$out/results.txt"; then
  echo "docs/performance.md left as it was: some runs failed" >&2
  exit 1
fi
{
  echo "A run of commit $commit on $run_date ($machine)."
  echo
  cat "$out/table.md"
  [ -z "$hot_paths" ] || printf '\n%s\n' "$hot_paths"
} >"$out/readme-part.md"
awk -v part="$out/readme-part.md" '
  /^<!-- bench:begin/ { print; while ((getline line < part) > 0) print line; skip = 1; found++; next }
  /^<!-- bench:end/ { skip = 0; found++ }
  !skip { print }
  END { if (found != 2) exit 1 }' docs/performance.md >"$out/performance.md" ||
  { echo "docs/performance.md has no <!-- bench:begin --> and <!-- bench:end --> marks" >&2; exit 1; }
cp "$out/performance.md" docs/performance.md
echo "docs/performance.md: the figures are those of this run ($commit, $run_date)."
