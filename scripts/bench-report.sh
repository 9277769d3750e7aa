#!/usr/bin/env bash
# The report of the last make bench: its table (BUILD/bench/table.md, also printed) and the page
# docs/performance.md, written whole from bench/performance.md.in with the figures of that run, its
# commit, date and length. scripts/bench.sh ends with it. Run alone, it writes the page again from
# that run's results, or, with no run in BUILD, from the template and the figures the page holds
# (after a change to the template, say). No run edits any other file.
#   scripts/bench-report.sh [BUILD]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(realpath -m "${1:-build}")/bench
page=docs/performance.md
template=bench/performance.md.in
begin='<!-- bench:begin -->'
end='<!-- bench:end -->'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ -s "$out/results.txt" ] && [ -f "$out/run.env" ]; then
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
    echo "$page left as it was: some runs failed" >&2
    exit 1
  fi
  # Which run this is: a full one, or one shortened to try the bench, whose figures are no measure.
  length=
  if [ -n "${pairs:-}" ]; then
    length="$pairs + $startup_pairs pairs, idle window ${idle} s"
    [ "${native:-1}" != 0 ] || length="$length, no hot paths"
    if [ "$pairs" -ge 7 ] && [ "$startup_pairs" -ge 14 ] && [ "$idle" -ge 120 ] && [ "${native:-1}" != 0 ]; then
      kind="A full run"
    else
      kind="A shortened run"
    fi
  else
    kind="A run"
  fi
  {
    echo "$kind of commit $commit on $run_date (${length:+$length; }$machine)."
    if [ "$kind" = "A shortened run" ]; then
      echo
      echo "**Shortened:** too few pairs to measure anything; a full \`make bench\` (7 + 14 pairs, idle window 120 s) gives the figures to keep."
    fi
    echo
    cat "$out/table.md"
    [ -z "$hot_paths" ] || printf '\n%s\n' "$hot_paths"
  } >"$scratch/figures.md"
  from="this run ($commit, $run_date)"
else
  # No run here: the figures the page shows now, between its marks.
  [ -f "$page" ] && awk -v b="$begin" -v e="$end" '
    $0 == e { inside = 0; found++ }
    inside { print }
    $0 == b { inside = 1; found++ }
    END { if (found != 2) exit 1 }' "$page" >"$scratch/figures.md" ||
    { echo "No bench run in $out (make bench), and no figures between $begin and $end in $page" >&2; exit 1; }
  from="those it showed (no bench run in $out)"
fi

awk -v figures="$scratch/figures.md" -v b="$begin" -v e="$end" '
  $0 == "@FIGURES@" { print b; while ((getline line < figures) > 0) print line; print e; found++; next }
  { print }
  END { if (found != 1) exit 1 }' "$template" >"$scratch/performance.md" ||
  { echo "$template has no line @FIGURES@" >&2; exit 1; }
cp "$scratch/performance.md" "$page"
echo "$page written; its figures are $from."
