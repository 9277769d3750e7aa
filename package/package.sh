#!/usr/bin/env bash
# Builds what ships to the sites.
#   package.sh msi VERSION EXE CHECKS OUT.msi  the Windows Installer package (wixl, then msibuild
#                                           for what wixl 0.101 cannot express); CHECKS is the
#                                           custom action's DLL, property_checks.dll
#   package.sh dist VERSION EXE MSI DIR     DIR/VeldraneBackup-VERSION.msi and .zip, and SHA256SUMS
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Installed as "操作说明.txt" (the name is in VeldraneBackup.wxs too).
guide_name=操作说明.txt

# The guide as Notepad reads it on every Windows: UTF-8 with a byte-order mark, CRLF line ends.
write_guide() {
  { printf '\xef\xbb\xbf'; sed 's/$/\r/' "$here/operator-guide.txt"; } >"$1"
}

property() {
  msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}

summary() {
  msiinfo suminfo "$1" | sed -n "s/^$2: //p"
}

build_msi() {
  local version=$1 exe=$2 checks=$3 out=$4
  local msi=$tmp/package.msi
  # wixl takes the files by paths relative to where it runs.
  cp "$exe" "$tmp/VeldraneBackup.exe"
  cp "$checks" "$tmp/property_checks.dll"
  cp "$root/res/app.ico" "$tmp/app.ico"
  write_guide "$tmp/guide.txt"
  # wixl and msibuild 0.101 encode the package's texts in the code page that libgsf guesses from
  # the locale, not in Product/@Codepage, and wixl crashes on Chinese under any other guess;
  # WINDOWS_LANGUAGE is what libgsf reads first.
  export WINDOWS_LANGUAGE=zh_CN
  (cd "$tmp" && wixl -a x86 -D Version="$version" -D Exe=VeldraneBackup.exe -D Guide=guide.txt -D Icon=app.ico -D Checks=property_checks.dll \
    -o "$msi" "$here/VeldraneBackup.wxs")

  # The string pool marked as code page 936, so that Windows reads the texts so on any system.
  printf '\r\n\r\n936\t_ForceCodepage\r\n' >"$tmp/_ForceCodepage.idt"
  msibuild "$msi" -i "$tmp/_ForceCodepage.idt"

  # With UAC only secure public properties pass from the user's msiexec to the installer service.
  local secure
  secure=$(property "$msi" SecureCustomProperties)
  msibuild "$msi" -q "UPDATE Property SET Value='$secure;WORKDIR;REMEMBERED_WORKDIR;AUTOTIME;REMEMBERED_AUTOTIME' WHERE Property='SecureCustomProperties'"

  # A rebuilt package of the same version replaces the installed one rather than going in beside
  # it: the upgrade row takes its own version too (VersionMaxInclusive, 512). Attributes is part
  # of the table's key, so the row is replaced.
  local code
  code=$(property "$msi" UpgradeCode)
  msibuild "$msi" -q "DELETE FROM Upgrade WHERE ActionProperty='WIX_UPGRADE_DETECTED'"
  msibuild "$msi" -q "INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Attributes, ActionProperty) VALUES ('$code', '', '$version', 513, 'WIX_UPGRADE_DETECTED')"

  # Program cannot be set absent (wixl drops Feature/@Absent): msidbFeatureAttributesUIDisallowAbsent.
  msibuild "$msi" -q "UPDATE Feature SET Attributes=16 WHERE Feature='Program'"

  # The package's language (wixl writes 1033 whatever Product/@Language says).
  msibuild "$msi" -s "$(summary "$msi" Subject)" "$(summary "$msi" Author)" "Intel;2052" \
    "$(summary "$msi" 'Revision number (UUID)')"

  mkdir -p "$(dirname "$out")"
  mv "$msi" "$out"
}

build_dist() {
  local version=$1 exe=$2 msi=$3 dir=$4
  local name=VeldraneBackup-$version
  mkdir -p "$dir"
  rm -f "$dir"/VeldraneBackup-*.msi "$dir"/VeldraneBackup-*.zip "$dir/SHA256SUMS"
  cp "$msi" "$dir/$name.msi"

  # The zip holds one folder. Its names are stored in code page 936 without the UTF-8 flag, as
  # zips made on Chinese Windows are, which is how Chinese Windows reads them.
  local stage=$tmp/zip/$name
  mkdir -p "$stage"
  cp "$exe" "$stage/VeldraneBackup.exe"
  write_guide "$stage/$(printf '%s' "$guide_name" | iconv -f UTF-8 -t GBK)"
  # Example scripts, under names cmd.exe never runs; their comments are for Chinese cmd.exe (936).
  local script
  for script in expdata autoexpdata; do
    sed 's/$/\r/' "$here/$script.cmd.example" | iconv -f UTF-8 -t GBK >"$stage/$script.cmd.example"
  done
  (cd "$tmp/zip" && zip -q -X -r "$dir/$name.zip" "$name")

  (cd "$dir" && sha256sum "$name.msi" "$name.zip" >SHA256SUMS)
  echo "Packages in $dir:"
  (cd "$dir" && ls -l "$name.msi" "$name.zip" SHA256SUMS)
}

case "${1:-}" in
  msi) [ $# -eq 5 ] || { echo "usage: $0 msi VERSION EXE CHECKS OUT.msi" >&2; exit 2; }; build_msi "$2" "$3" "$4" "$5" ;;
  dist) [ $# -eq 5 ] || { echo "usage: $0 dist VERSION EXE MSI DIR" >&2; exit 2; }; build_dist "$2" "$3" "$4" "$5" ;;
  *) echo "usage: $0 msi|dist ..." >&2; exit 2 ;;
esac
