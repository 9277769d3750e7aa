# Sourced by the scripts that run Windows programs under Wine.
#   wine ARGS               Wine with the Chinese locale
#   wine_timeout SECS ARGS  the same, ended after SECS seconds (status 124, or 137 if it had to be killed)
#   wine_prefix DIR         use (and make once) a 32-bit-capable prefix with the Chinese locale and
#                           Wine's own fonts
#   wine_prefix_copy DIR    use a fresh prefix in DIR, a copy of the build's template prefix
#                           ($VELDRANE_WINE_TEMPLATE, else TEMPLATE given as a second argument),
#                           which the first run to need it makes while any others wait for it;
#                           with VELDRANE_WINDOWS set, of that version's template (wine_windows)
#   wine_windows NAME       sets the prefix to run as that Windows version: win2k, winxp, win7,
#                           win81 or win10 (wine_windows_known NAME: whether it is one of them)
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

# The suites of one build run side by side, each in a prefix of its own (its own wineserver, so its
# own named objects, registry and regional settings): the ~25 s of wineboot is paid once, for the
# template, and each run starts from a copy of it, as fresh as a new prefix. Wine's system
# folders hold 1.2 GB of its DLLs, which Wine only reads (it loads its own builds of them): the
# copy links those files to the template's instead of copying them, and copies the rest (the
# registry, the users' and program folders, about 30 MB).
wine_shared_folders="drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs"
wine_prefix_copy() {
  local dest=$1 template=${VELDRANE_WINE_TEMPLATE:-${2:-}} copy folder
  [ -n "$template" ] || { echo "wine_prefix_copy: no template prefix named" >&2; return 1; }
  wine_template "$template" || return 1
  if [ -n "${VELDRANE_WINDOWS:-}" ]; then
    wine_template_windows "$template" "$VELDRANE_WINDOWS" || return 1
    template=$template-$VELDRANE_WINDOWS
  fi
  # A session left in it by an earlier run of the same suite (one that was killed) ends first.
  if [ -d "$dest" ]; then
    WINEPREFIX=$dest wineserver -k 2>/dev/null || true
    WINEPREFIX=$dest wineserver -w 2>/dev/null || true
    rm -rf -- "$dest"
  fi
  copy=$dest.copy-$$
  if ! wine_copy_tree "$template" "$copy" || ! mv -- "$copy" "$dest"; then
    echo "cannot copy the template prefix $template to $dest" >&2
    rm -rf -- "$copy"
    return 1
  fi
  export WINEPREFIX=$dest
}
wine_copy_tree() {
  local from=$1 to=$2 folder excludes=()
  for folder in $wine_shared_folders; do excludes+=("--exclude=./$folder"); done
  mkdir -p "$to" && tar -C "$from" "${excludes[@]}" -cf - . | tar -C "$to" -xf - || return 1
  for folder in $wine_shared_folders; do
    if [ -d "$from/$folder" ]; then cp -al -- "$from/$folder" "$to/$folder" || return 1; fi
  done
}

# wine_template DIR: makes the template prefix once. One maker, the lock held only while it makes
# it; a run that finds it there takes no lock. It is made in a folder beside it and moved into
# place whole, so a template that exists is complete. It is the same whichever run makes it: the
# Chinese locale, nothing preloaded (the clock shim) and no menu entries for the Linux desktop.
# Another Wine would update a copy's system folders in place, through the links into the
# template: a template made by another version of Wine is made again.
wine_template() {
  local template=$1 version
  version=$(wine --version 2>/dev/null)
  wine_template_current "$template" "$version" && return 0
  mkdir -p "$(dirname "$template")"
  (
    exec 8>"$template.lock"
    # However long the maker takes on a slowed machine; only a maker that hangs reaches it.
    flock -w $((600 * $(wine_time_scale))) 8 || { echo "the template prefix $template was not made in time" >&2; exit 1; }
    wine_template_current "$template" "$version" && exit 0
    # The copies made from an old one keep their own links to its files.
    rm -rf -- "$template.making" "$template.old" && { [ ! -e "$template" ] || mv -- "$template" "$template.old"; } &&
      rm -rf -- "$template.old" || exit 1
    unset LD_PRELOAD
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    wine_locale=zh_CN.UTF-8
    wine_prefix "$template.making" && [ -f "$template.making/system.reg" ] && wine_own_folders "$template.making" &&
      printf '%s\n' "$version" >"$template.making/.wine-version" &&
      mv -- "$template.making" "$template"
  ) || { echo "cannot make the template prefix $template" >&2; return 1; }
}
# Wine links the user's Desktop, Documents and the like to the Linux home folder, which every
# prefix would share: in the template they are folders of the prefix.
wine_own_folders() {
  local link
  while IFS= read -r -d '' link; do
    rm -f -- "$link" && mkdir -p -- "$link" || return 1
  done < <(find "$1/drive_c/users" -type l -print0)
}
wine_template_current() {
  [ -f "$1/system.reg" ] && [ "$(cat "$1/.wine-version" 2>/dev/null)" = "$2" ]
}

# The Windows version a prefix runs as. Wine's default is Windows 7 SP1 (Wine 8.0); the suites can
# run as another (make test WINDOWS=NAME). Set as winecfg -v sets it, whose 64-bit build does not
# offer XP or 2000: ntdll takes the version from HKCU\Software\Wine "Version" first, and programs
# that read the registry find it in both views of the NT CurrentVersion key (32-bit programs read
# Wow6432Node) and the service pack in Control\Windows "CSDVersion".
#   name   CurrentVersion  build  service pack  product name
wine_windows_versions='
win2k  5.0   2195   4  Windows 2000
winxp  5.1   2600   3  Windows XP
win7   6.1   7601   1  Windows 7
win81  6.3   9600   0  Windows 8.1
win10  10.0  18362  0  Windows 10
'
wine_windows_known() {
  awk -v n="$1" 'NF && $1 == n { found = 1 } END { exit !found }' <<<"$wine_windows_versions" && return 0
  echo "unknown Windows version '$1' (known:$(awk 'NF { printf " %s", $1 }' <<<"$wine_windows_versions"))" >&2
  return 1
}
wine_windows() {
  local name version build pack product csd= reg view
  wine_windows_known "$1" || return 1
  read -r name version build pack product < <(awk -v n="$1" '$1 == n' <<<"$wine_windows_versions")
  [ "$pack" = 0 ] || csd="Service Pack $pack"
  reg=$WINEPREFIX/windows-version.reg
  printf '%s\r\n' REGEDIT4 '' '[HKEY_CURRENT_USER\Software\Wine]' "\"Version\"=\"$name\"" '' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion]' "\"CurrentVersion\"=\"$version\"" \
    "$(printf '"CurrentMajorVersionNumber"=dword:%08x' "${version%.*}")" \
    "$(printf '"CurrentMinorVersionNumber"=dword:%08x' "${version#*.}")" \
    "\"CurrentBuild\"=\"$build\"" "\"CurrentBuildNumber\"=\"$build\"" "\"CSDVersion\"=\"$csd\"" \
    "\"ProductName\"=\"Microsoft $product\"" '' \
    '[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Windows]' \
    "$(printf '"CSDVersion"=dword:%08x' $((pack << 8)))" >"$reg" || return 1
  for view in 64 32; do
    wine reg import "$(wine_path "$reg")" /reg:$view >/dev/null 2>&1 || { echo "cannot set the prefix to $name" >&2; return 1; }
  done
  rm -f -- "$reg"
  wineserver -w
}
# wine_template_windows TEMPLATE NAME: makes TEMPLATE-NAME once, a copy of the template made as the
# suites' copies are (the system folders linked) and set to that version, so that every suite
# side by side starts as it. A new Wine makes the template, and then this one, again.
wine_template_windows() {
  local base=$1 name=$2 template=$1-$2 version
  version=$(cat "$base/.wine-version" 2>/dev/null)
  wine_template_current "$template" "$version" && return 0
  wine_windows_known "$name" || return 1
  (
    exec 8>"$template.lock"
    flock -w $((600 * $(wine_time_scale))) 8 || { echo "the template prefix $template was not made in time" >&2; exit 1; }
    wine_template_current "$template" "$version" && exit 0
    rm -rf -- "$template.making" "$template" && wine_copy_tree "$base" "$template.making" || exit 1
    unset LD_PRELOAD
    export WINEPREFIX=$template.making WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    wine_windows "$name" && grep -qF "\"Version\"=\"$name\"" "$WINEPREFIX/user.reg" &&
      printf '%s\n' "$version" >"$WINEPREFIX/.wine-version" && mv -- "$WINEPREFIX" "$template"
  ) || { echo "cannot make the template prefix $template" >&2; return 1; }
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
# at the same moment never share one. Waited for while it runs, however long a loaded machine
# takes, up to the hang limit of the suites' waits (120 s, scaled).
wine_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local named n deadline
  named=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$named" >/dev/null 2>&1 &
  VELDRANE_XVFB_PID=$!
  deadline=$(($(date +%s) + 120 * $(wine_time_scale)))
  while [ "$(date +%s)" -le "$deadline" ]; do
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
