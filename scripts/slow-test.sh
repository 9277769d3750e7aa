#!/usr/bin/env bash
# Runs CTest tests of a build on a slowed or loaded machine, the way a suite must pass before it
# lands (a slow machine may only make a suite slower, never fail it):
#   scripts/slow-test.sh quota|hog|pinned [BUILD_DIR] [CTEST_ARGS...]
#     quota   in a CPU cgroup limited to VELDRANE_SLOW_QUOTA percent of one core (default 40);
#             needs root (cgroup v2 cpu.max, or v1 cpu.cfs_quota_us)
#     hog     with stress-ng keeping every core busy beside it
#     pinned  on cores 0 and 1 only (taskset), with a hog on each of them
#   BUILD_DIR defaults to build/win32; CTEST_ARGS choose the tests (e.g. -R 'e2e_(soak|faults)'),
#   default all of them. Prints the time taken; exit status: ctest's.
# Below 40 % the hang limits of the suites are scaled up to match (VELDRANE_TEST_TIME_SCALE).
set -uo pipefail

mode=${1:-}
shift || true
build=build/win32
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build=$1
  shift
fi
[ $# -gt 0 ] || set -- --output-on-failure
case "$mode" in
  quota | hog | pinned) ;;
  *)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
[ -f "$build/CTestTestfile.cmake" ] || { echo "no CTest build in $build (make win32 first)" >&2; exit 2; }

pids=()
cgroup=
cpu_added=  # the cgroup v2 root whose cpu controller this run turned on
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  if [ -n "$cgroup" ]; then
    # Back to the parent, then the group goes once its last process has.
    echo $$ >"$(dirname "$cgroup")/cgroup.procs" 2>/dev/null
    rmdir "$cgroup" 2>/dev/null || true
  fi
  # Off again once our group is gone, unless another group below the root (another run's) still
  # limits its CPU: turning it off would lift that limit.
  if [ -n "$cpu_added" ] && [ ! -d "$cgroup" ] && ! cpu_limited_below "$cpu_added"; then
    echo -cpu >"$cpu_added/cgroup.subtree_control" 2>/dev/null || true
  fi
}
trap cleanup EXIT

cpu_limited_below() {
  local file max
  for file in "$1"/*/cpu.max; do
    [ -f "$file" ] && read -r max _ <"$file" && [ "$max" != max ] && return 0
  done
  return 1
}

hog() {
  command -v stress-ng >/dev/null || { echo "stress-ng is not installed (scripts/setup.sh full)" >&2; exit 2; }
  "$@" stress-ng --cpu "$hogs" --quiet &
  pids+=($!)
}

# This shell joins a new CPU group; ctest and everything it starts inherit it.
enter_quota() {
  local percent=${VELDRANE_SLOW_QUOTA:-40}
  case "$percent" in '' | *[!0-9]* | 0) echo "VELDRANE_SLOW_QUOTA: a whole percentage" >&2; exit 2 ;; esac
  local quota=$((percent * 1000)) name=veldrane-slow-$$ v2=/sys/fs/cgroup
  if [ -f "$v2/cgroup.controllers" ]; then
    if ! grep -qw cpu "$v2/cgroup.subtree_control"; then
      echo +cpu >"$v2/cgroup.subtree_control" && cpu_added=$v2
    fi
    cgroup=$v2/$name
    mkdir "$cgroup" && echo "$quota 100000" >"$cgroup/cpu.max"
  elif [ -d /sys/fs/cgroup/cpu ]; then
    cgroup=/sys/fs/cgroup/cpu/$name
    mkdir "$cgroup" && echo 100000 >"$cgroup/cpu.cfs_period_us" && echo "$quota" >"$cgroup/cpu.cfs_quota_us"
  else
    false
  fi || { echo "cannot make a CPU cgroup (root and a cgroup file system with the cpu controller needed)" >&2; exit 2; }
  echo $$ >"$cgroup/cgroup.procs" || { echo "cannot enter $cgroup" >&2; exit 2; }
  if [ "$percent" -lt 40 ]; then
    export VELDRANE_TEST_TIME_SCALE=$(((40 + percent - 1) / percent))
  fi
  echo "in $cgroup: $percent % of one core${VELDRANE_TEST_TIME_SCALE:+, hang limits x$VELDRANE_TEST_TIME_SCALE}"
}

run=()
case "$mode" in
  quota) enter_quota ;;
  hog)
    hogs=0
    hog
    echo "beside stress-ng --cpu 0 (a hog on each of $(nproc) cores)"
    ;;
  pinned)
    hogs=2
    hog taskset -c 0,1
    run=(taskset -c 0,1)
    echo "on cores 0 and 1, beside a hog on each"
    ;;
esac

start=$(date +%s)
"${run[@]}" ctest --test-dir "$build" "$@"
status=$?
echo "slow-test.sh $mode: ctest exit status $status after $(($(date +%s) - start)) s"
exit "$status"
