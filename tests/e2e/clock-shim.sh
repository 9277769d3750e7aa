#!/usr/bin/env bash
# The clock shim of the suites that move the wall clock Wine sees (clock_shim.c):
#   clock-shim.sh build BASE   builds BASE/clock_shim.so, once per build folder (again when its
#                              source is newer); prints its path
#   clock-shim.sh test BASE    builds it and clock_shim_test, and runs the test with it preloaded
# Both are 32-bit Linux code, as Wine's 32-bit processes are (gcc-multilib).
set -uo pipefail

mode=${1:-}
base=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
[ -n "$base" ] || { sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
mkdir -p "$base"

# Built aside and moved into place, so that suites starting at once never load half a file.
build() {
  local out=$1 source=$2
  shift 2
  if [ ! -f "$out" ] || [ "$source" -nt "$out" ]; then
    gcc -m32 -O2 "$@" -o "$out.$$" "$source" && mv -f "$out.$$" "$out" || {
      rm -f "$out.$$"
      echo "$(basename "$source") did not build (gcc-multilib)" >&2
      return 1
    }
  fi
}

shim=$base/clock_shim.so
build "$shim" "$here/clock_shim.c" -shared -fPIC -ldl || exit 1
case "$mode" in
  build) echo "$shim" ;;
  test)
    # Built as Wine is: glibc's 64-bit time entry points.
    build "$base/clock_shim_test" "$here/clock_shim_test.c" -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64 -pthread || exit 1
    offset=$(mktemp -u "$base/clock-shim-test-offset.XXXXXX")
    LD_PRELOAD=$shim VELDRANE_CLOCK_OFFSET_FILE=$offset "$base/clock_shim_test" "$offset"
    status=$?
    rm -f "$offset" "$offset.new"
    exit "$status"
    ;;
  *) exit 2 ;;
esac
