#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time and keeps what it learns.
#   scripts/fuzz.sh BUILDDIR          FUZZ_SECONDS per target (60 unless set), FUZZ_MAX_LEN bytes
# Inputs that reach new code are merged into tests/fuzz/corpus/<target>/ (only those, so the kept
# corpus stays small); an input that crashed or hung is copied there as well, so that the replay
# in `make test` runs it from then on.
set -euo pipefail

build=${1:?usage: scripts/fuzz.sh BUILDDIR}
seconds=${FUZZ_SECONDS:-60}
max_len=${FUZZ_MAX_LEN:-1024}  # small inputs reach every rule and keep the corpus small
root=$(cd "$(dirname "$0")/.." && pwd)
corpus_root=$root/tests/fuzz/corpus

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

found=0
failed=()
for exe in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  found=1
  name=${exe##*/fuzz_}
  kept=$corpus_root/$name
  work=$scratch/$name
  mkdir -p "$kept" "$work/new" "$work/artifacts"
  before=$(find "$kept" -type f | wc -l)
  echo "== $name: fuzzing for ${seconds} s from $before kept inputs"

  # New inputs go to the first folder; the kept corpus is only read here.
  rc=0
  "$exe" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/new" "$kept" >"$work/log" 2>&1 || rc=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::new_units_added)' "$work/log" || true

  # Keep only what reaches new code (edges, not hit counts: tens of files, not thousands).
  # A kept input that crashes is already in the corpus; its copies stay in the scratch folder.
  mkdir -p "$work/merge-artifacts"
  "$exe" -merge=1 -use_counters=0 -artifact_prefix="$work/merge-artifacts/" "$kept" "$work/new" \
    >"$work/merge.log" 2>&1 || true

  for artifact in "$work/artifacts"/*; do
    [ -f "$artifact" ] || continue
    cp "$artifact" "$kept/"
    echo "   kept the failing input $(basename "$artifact")"
  done
  if [ "$rc" -ne 0 ]; then
    grep -m1 -E 'ERROR: |SUMMARY: |==[0-9]+==' "$work/log" || tail -n 20 "$work/log"
    failed+=("$name")
  fi
  echo "   corpus: $before -> $(find "$kept" -type f | wc -l) inputs"
done

if [ "$found" -eq 0 ]; then
  echo "No fuzz targets in $build/tests/fuzz: configure it with CC=clang CXX=clang++ -DVELDRANE_FUZZ=ON" >&2
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found failures in: ${failed[*]} (inputs kept in tests/fuzz/corpus; make test replays them)" >&2
  exit 1
fi
