#!/usr/bin/env bash
# Runs CTest tests of a build on a slowed or loaded machine, the way a suite must pass before it
# lands (a slow machine may only make a suite slower, never fail it):
#   scripts/slow-test.sh quota|hog|pinned [BUILD_DIR] [CTEST_ARGS...]
#     quota   each test in a CPU cgroup of its own, limited to VELDRANE_SLOW_QUOTA percent of one
#             core (default 40); needs root (cgroup v2 cpu.max, or v1 cpu.cfs_quota_us)
#     hog     with stress-ng keeping every core busy beside it
#     pinned  on cores 0 and 1 only (taskset), with a hog on each of them
#   BUILD_DIR defaults to build/win32; CTEST_ARGS choose the tests (e.g. -R 'e2e_(soak|faults)'),
#   default all of them, and -j N runs N side by side. Prints the time taken; exit status: ctest's.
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
groups=     # the group whose subgroups hold the tests, one each
home=       # the group this run started in, where what is left of a test goes back to
cpu_added=  # the cgroup v2 root whose cpu controller this run turned on
joiner=     # the file every test's shell reads first (BASH_ENV)
cleanup() {
  local pid group
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  if [ -n "$groups" ]; then
    # A test's processes that outlive it (a Wine server on its way out) go on without the limit,
    # and the groups go.
    for group in "$groups"/*/; do
      [ -d "$group" ] || continue
      while read -r pid; do echo "$pid" >"$home/cgroup.procs" 2>/dev/null; done <"$group/cgroup.procs"
      rmdir "$group" 2>/dev/null
    done
    rmdir "$groups" 2>/dev/null || true
  fi
  [ -z "$joiner" ] || rm -f -- "$joiner"
  # Off again once our groups are gone, unless another group below the root (another run's) still
  # limits its CPU: turning it off would lift that limit.
  if [ -n "$cpu_added" ] && [ ! -d "$groups" ] && ! cpu_limited_below "$cpu_added"; then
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

# Every test is a bash script that ctest starts: through BASH_ENV its shell reads this first and
# moves itself into a new subgroup with the quota, before it starts anything; what it starts
# inherits the group, and reads the file no more. Side by side, each test has its own quota, as
# each has its own core's share in make test.
enter_quota() {
  local percent=${VELDRANE_SLOW_QUOTA:-40}
  case "$percent" in '' | *[!0-9]* | 0) echo "VELDRANE_SLOW_QUOTA: a whole percentage" >&2; exit 2 ;; esac
  local quota=$((percent * 1000)) name=veldrane-slow-$$ v2=/sys/fs/cgroup limit
  if [ -f "$v2/cgroup.controllers" ]; then
    if ! grep -qw cpu "$v2/cgroup.subtree_control"; then
      echo +cpu >"$v2/cgroup.subtree_control" && cpu_added=$v2
    fi
    home=$v2$(awk -F: '$1 == 0 { print $3 }' /proc/self/cgroup)
    groups=$v2/$name
    limit="echo '$quota 100000' >\"\$group/cpu.max\""
    mkdir "$groups" && echo +cpu >"$groups/cgroup.subtree_control"
  elif [ -d /sys/fs/cgroup/cpu ]; then
    home=/sys/fs/cgroup/cpu$(awk -F: '$2 ~ /(^|,)cpu(,|$)/ { print $3 }' /proc/self/cgroup)
    groups=/sys/fs/cgroup/cpu/$name
    limit="echo 100000 >\"\$group/cpu.cfs_period_us\" && echo $quota >\"\$group/cpu.cfs_quota_us\""
    mkdir "$groups"
  else
    false
  fi || { echo "cannot make a CPU cgroup (root and a cgroup file system with the cpu controller needed)" >&2; exit 2; }
  joiner=$(mktemp "${TMPDIR:-/tmp}/veldrane-slow-join.XXXXXX") || exit 2
  cat >"$joiner" <<JOIN
unset BASH_ENV
group=$groups/test-\$\$
mkdir "\$group" && $limit && echo \$\$ >"\$group/cgroup.procs" ||
  { echo "slow-test.sh: this test could not enter a CPU group of its own" >&2; exit 2; }
unset group
JOIN
  export BASH_ENV=$joiner
  if [ "$percent" -lt 40 ]; then
    export VELDRANE_TEST_TIME_SCALE=$(((40 + percent - 1) / percent))
  fi
  echo "each test in a group of its own below $groups: $percent % of one core${VELDRANE_TEST_TIME_SCALE:+, hang limits x$VELDRANE_TEST_TIME_SCALE}"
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
