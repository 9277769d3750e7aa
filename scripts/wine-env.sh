# Sourced by the scripts that run Windows programs under Wine.
#   wine ARGS               Wine with the Chinese locale
#   wine_timeout SECS ARGS  the same, ended after SECS seconds (status 124, or 137 if it had to be killed)
#   wine_prefix DIR         use (and make once) a 32-bit-capable prefix with the Chinese locale and
#                           Wine's own fonts
#   wine_display            use $DISPLAY if it answers, else start Xvfb on a free display
#   wine_path PATH          the Windows form of a Unix path (drive Z: is the Unix root)
#   wine_dpi DPI            sets the prefix's DPI (LogPixels) and ends its session, so that the
#                           next program started in it runs at that DPI
#   wine_end_session        ends every Wine process of the prefix and waits until they are gone
#   wine_time_scale         VELDRANE_TEST_TIME_SCALE if it is a whole number from 1 to 100, else 1: the
#                           factor for the hang limits of test runs on a machine known to be very slow
#   wine_driver_verdict STATUS REPORT STDERR WHAT LIMIT
#                           the exit status of a test driver's run, from its own status (a timeout's
#                           124 or 137: WHAT did not finish within LIMIT s) and its report's last
#                           line, "N passed, N failed"; shows Wine's STDERR when there is none
# The Chinese locale gives the program its ANSI code page 936. Only Wine's own environment has it:
# set in the shell, a locale the machine has not generated would make every shell warn.

wine_locale=zh_CN.UTF-8
wine() { env LC_ALL="$wine_locale" wine "$@"; }
wine_timeout() {
  local limit=$1
  shift
  timeout -k 5 "$limit" env LC_ALL="$wine_locale" wine "$@"
}

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

wine_prefix() {
  export WINEPREFIX=$1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    echo "Making a Wine prefix in $WINEPREFIX (once)..."
    env LC_ALL="$wine_locale" wineboot -i >/dev/null 2>&1
  fi
  wine_fonts
  # Every setting saved before anything uses the prefix.
  wineserver -w
}

# Debian's Wine 8.0 looks for its own fonts (package fonts-wine: Marlett, Tahoma, MS Sans Serif...)
# in "Z:\usr\share\wine\..\fonts", a path its file layer refuses for the "..", so it loads none of
# them: the caption buttons, drawn with Marlett's glyphs, come out as its codes "0 1 r". Wine reads
# further font folders from HKCU\Software\Wine\Fonts "Path"; the folder with Marlett goes there,
# also into a prefix made before.
wine_fonts() {
  local dir found=
  for dir in /usr/share/wine/fonts /usr/local/share/wine/fonts /opt/wine-stable/share/wine/fonts; do
    [ -f "$dir/marlett.ttf" ] && { found=$(wine_path "$dir"); break; }
  done
  [ -n "$found" ] || return 0
  # user.reg keeps the value with its backslashes doubled.
  grep -qF "\"Path\"=\"${found//\\/\\\\}\"" "$WINEPREFIX/user.reg" 2>/dev/null && return 0
  wine reg add 'HKCU\Software\Wine\Fonts' /v Path /t REG_SZ /d "$found" /f >/dev/null 2>&1
}

wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# Wine reads the DPI when the prefix starts, from these two values.
wine_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine_end_session
}

wine_time_scale() {
  local scale=${VELDRANE_TEST_TIME_SCALE:-1}
  case "$scale" in
    '' | *[!0-9]*) scale=1 ;;
  esac
  if [ "$scale" -lt 1 ] || [ "$scale" -gt 100 ]; then scale=1; fi
  echo "$scale"
}

wine_end_session() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

wine_driver_verdict() {
  local status=$1 report=$2 stderr=$3 what=$4 limit=$5
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "FAIL  $what did not finish within $limit s"
    return 1
  fi
  case "$(tail -n 1 "$report")" in
    *" passed, 0 failed") return 0 ;;
    *" passed, "*" failed") return 1 ;;
    *) echo "FAIL  the driver ended without a summary (exit status $status)"; tail -n 20 "$stderr"; return 1 ;;
  esac
}

VELDRANE_XVFB_PID=
# Xvfb picks a free display itself and names it once it listens (-displayfd), so that runs started
# at the same moment never share one.
wine_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local named n i
  named=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$named" >/dev/null 2>&1 &
  VELDRANE_XVFB_PID=$!
  for i in $(seq 1 100); do
    n=$(head -n 1 "$named")
    if [ -n "$n" ] && [ "$(wc -l <"$named")" -ge 1 ]; then
      rm -f "$named"
      export DISPLAY=":$n"
      xdpyinfo >/dev/null 2>&1 && return 0
      break
    fi
    kill -0 "$VELDRANE_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$named"
  echo "Could not start Xvfb" >&2
  return 1
}

wine_display_stop() {
  if [ -n "$VELDRANE_XVFB_PID" ]; then
    kill "$VELDRANE_XVFB_PID" 2>/dev/null || true
    VELDRANE_XVFB_PID=
  fi
}
