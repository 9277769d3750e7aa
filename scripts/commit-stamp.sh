#!/usr/bin/env bash
# The commit the tree this script is in is built from, and its date, as one line "EPOCH COMMIT":
#   scripts/commit-stamp.sh [PATH...]     changes to PATHs (what the caller writes itself) do not count
# The last commit of the checkout, "<hash> with changes not committed" when a tracked file differs
# from it; else, in a tree made by `git archive` (GitHub's source downloads too), the commit that
# git wrote into package/archive-commit.txt; else 315532800 (1980-01-01 00:00:00 UTC, the earliest
# time a zip holds) and "unknown". SOURCE_DATE_EPOCH, when set, is the date.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
epoch=315532800
commit=unknown
if [ -e "$root/.git" ]; then
  commit=$(git -C "$root" rev-parse HEAD)
  epoch=$(git -C "$root" log -1 --format=%ct)
  ignored=()
  for path in "$@"; do ignored+=(":(exclude)$path"); done
  git -C "$root" diff --quiet HEAD -- . "${ignored[@]}" || commit="$commit with changes not committed"
else
  archived=$(cat "$root/package/archive-commit.txt")
  if [[ "$archived" =~ ^([0-9a-f]{40})\ ([0-9]+)$ ]]; then
    commit=${BASH_REMATCH[1]}
    epoch=${BASH_REMATCH[2]}
  fi
fi
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  [[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || { echo "SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH" >&2; exit 2; }
  epoch=$SOURCE_DATE_EPOCH
fi
printf '%s %s\n' "$epoch" "$commit"
