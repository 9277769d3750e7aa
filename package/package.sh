#!/usr/bin/env bash
# Builds what ships to the sites, the same bytes from the same commit (see source_date).
#   package.sh msi VERSION EXE CHECKS OUT.msi
#                                           the Windows Installer package (wixl, then msibuild for
#                                           what wixl 0.101 cannot express, then msi_pin.py); CHECKS
#                                           is the custom action's DLL, property_checks.dll
#   package.sh dist VERSION EXE CHECKS MSI DIR
#                                           DIR/VeldraneBackup-VERSION.msi and .zip, and SHA256SUMS;
#                                           signed, with the MSI made again around the signed exe,
#                                           when the environment asks for it (see signing_mode)
#   package.sh signatures DIR OUT           the signatures of the signed exe and MSI in DIR, to OUT
#   package.sh source-date FILE             the date and commit the packages are built from, into
#                                           FILE if they changed (the build's dependency)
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

# The time everything in the packages is dated with, and the commit they are built from
# (scripts/commit-stamp.sh: the checkout's last commit, or SOURCE_DATE_EPOCH).
source_date() {
  local stamp
  stamp=$(bash "$root/scripts/commit-stamp.sh") || exit
  epoch=${stamp%% *}
  commit=${stamp#* }
}

write_source_date() {
  source_date
  printf '%s %s\n' "$epoch" "$commit" >"$tmp/source-date"
  cmp -s "$tmp/source-date" "$1" || mv "$tmp/source-date" "$1"
}

build_msi() {
  local version=$1 exe=$2 checks=$3 out=$4
  local msi=$tmp/package.msi
  source_date
  # The product code follows from the UpgradeCode and the version: every build of one version
  # is the same product.
  local upgrade product
  upgrade=$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$here/VeldraneBackup.wxs")
  product=$(python3 "$here/msi_pin.py" product-code "$upgrade" "$version")
  # wixl takes the files by paths relative to where it runs.
  cp "$exe" "$tmp/VeldraneBackup.exe"
  cp "$checks" "$tmp/property_checks.dll"
  cp "$root/res/app.ico" "$tmp/app.ico"
  write_guide "$tmp/guide.txt"
  # wixl and msibuild 0.101 encode the package's texts in the code page that libgsf guesses from
  # the locale, not in Product/@Codepage, and wixl crashes on Chinese under any other guess;
  # WINDOWS_LANGUAGE is what libgsf reads first.
  export WINDOWS_LANGUAGE=zh_CN
  (cd "$tmp" && wixl -a x86 -D Version="$version" -D ProductCode="$product" -D Exe=VeldraneBackup.exe -D Guide=guide.txt \
    -D Icon=app.ico -D Checks=property_checks.dll \
    -o "$msi" "$here/VeldraneBackup.wxs")

  # The string pool marked as code page 936, so that Windows reads the texts so on any system.
  printf '\r\n\r\n936\t_ForceCodepage\r\n' >"$tmp/_ForceCodepage.idt"
  msibuild "$msi" -i "$tmp/_ForceCodepage.idt"

  # With UAC only secure public properties pass from the user's msiexec to the installer service.
  local secure
  secure=$(property "$msi" SecureCustomProperties)
  msibuild "$msi" -q "UPDATE Property SET Value='$secure;WORKDIR;REMEMBERED_WORKDIR;AUTOTIME;REMEMBERED_AUTOTIME;CATCHUP;REMEMBERED_CATCHUP;WAKE;REMEMBERED_WAKE;BACKUPFILES;REMEMBERED_BACKUPFILES' WHERE Property='SecureCustomProperties'"

  # A package of the same version with another product code (those built before the product
  # code followed from the version) is replaced rather than joined: the upgrade row takes its
  # own version too (VersionMaxInclusive, 512). Attributes is part of the table's key, so the
  # row is replaced.
  local code
  code=$(property "$msi" UpgradeCode)
  msibuild "$msi" -q "DELETE FROM Upgrade WHERE ActionProperty='WIX_UPGRADE_DETECTED'"
  msibuild "$msi" -q "INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Attributes, ActionProperty) VALUES ('$code', '', '$version', 513, 'WIX_UPGRADE_DETECTED')"

  # Program cannot be set absent (wixl drops Feature/@Absent): msidbFeatureAttributesUIDisallowAbsent.
  msibuild "$msi" -q "UPDATE Feature SET Attributes=16 WHERE Feature='Program'"

  # The package's language (wixl writes 1033 whatever Product/@Language says).
  msibuild "$msi" -s "$(summary "$msi" Subject)" "$(summary "$msi" Author)" "Intel;2052" \
    "$(summary "$msi" 'Revision number (UUID)')"

  # Last, as every msibuild above writes the times of the moment again: the summary's and the
  # cabinet's times from source_date, and the package code from everything else in the package.
  python3 "$here/msi_pin.py" pin "$msi" "$epoch" "$upgrade" >/dev/null

  mkdir -p "$(dirname "$out")"
  mv "$msi" "$out"
}

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# Signing, asked for through the environment (the Makefile passes make's variables on):
#   SIGN_PKCS12, SIGN_PASSWORD_FILE   sign here with that certificate and key; osslsigncode reads
#                                     the password from the file itself, so that it is never in
#                                     a command line, an environment or a log
#   SIGN_TIMESTAMP_URL                with them: an RFC 3161 time stamp from that server
#   SIGNATURES                        a folder of signatures that `package.sh signatures` took out
#                                     of a signed build of the same commit, attached here
signing_mode() {
  if [ -n "${SIGNATURES:-}" ]; then
    [ -z "${SIGN_PKCS12:-}" ] || fail "SIGN_PKCS12 and SIGNATURES: either sign here or attach signatures made elsewhere"
    [ -d "$SIGNATURES" ] || fail "SIGNATURES=$SIGNATURES is not a folder"
    mode=attach
  elif [ -n "${SIGN_PKCS12:-}" ]; then
    [ -n "${SIGN_PASSWORD_FILE:-}" ] || fail "SIGN_PKCS12 needs SIGN_PASSWORD_FILE, the file its password is read from"
    [ -r "$SIGN_PKCS12" ] || fail "cannot read SIGN_PKCS12=$SIGN_PKCS12"
    [ -r "$SIGN_PASSWORD_FILE" ] || fail "cannot read SIGN_PASSWORD_FILE=$SIGN_PASSWORD_FILE"
    mode=sign
  elif [ -n "${SIGN_PASSWORD_FILE:-}${SIGN_TIMESTAMP_URL:-}" ]; then
    fail "SIGN_PASSWORD_FILE and SIGN_TIMESTAMP_URL sign only with SIGN_PKCS12"
  else
    mode=none
  fi
}

# Whether FILE's signature is of FILE as it is: osslsigncode computes the digest again (the
# certificate's trust is the site's to judge, on Windows).
signature_matches() {
  local report
  report=$(osslsigncode verify -in "$1" 2>&1) || true
  grep -q '^Calculated \(message digest\|DigitalSignature\) *: [0-9A-F]' <<<"$report" && ! grep -q 'MISMATCH' <<<"$report"
}

# sign_or_attach IN OUT NAME: OUT is IN signed, with the key here or with NAME.pem from SIGNATURES.
sign_or_attach() {
  local in=$1 out=$2 name=$3 log=$tmp/osslsigncode.txt
  local args
  if [ "$mode" = sign ]; then
    # The program's name in the signature, which UAC shows for the MSI; osslsigncode writes it as ASCII.
    args=(sign -pkcs12 "$SIGN_PKCS12" -readpass "$SIGN_PASSWORD_FILE" -h sha256 -n "Veldrane Backup")
    if [ -n "${SIGN_TIMESTAMP_URL:-}" ]; then
      args+=(-ts "$SIGN_TIMESTAMP_URL")
    fi
    osslsigncode "${args[@]}" -in "$in" -out "$out" >"$log" 2>&1 || {
      cat "$log" >&2
      fail "signing $name failed; nothing was put in the dist folder"
    }
    signature_matches "$out" || fail "osslsigncode signed $name, but its signature does not verify"
  else
    local signature=$SIGNATURES/$name.pem
    [ -f "$signature" ] || fail "no signature for $name in $SIGNATURES (no $name.pem)"
    # Its status says nothing useful here: osslsigncode fails it also for a certificate that
    # Debian does not trust, and writes the file all the same. The digest decides.
    osslsigncode attach-signature -sigin "$signature" -in "$in" -out "$out" >"$log" 2>&1 || true
    if [ ! -s "$out" ]; then
      cat "$log" >&2
      fail "could not attach $signature to $name"
    fi
    if ! signature_matches "$out"; then
      local theirs
      theirs=$(sed -n 's/^# .* from commit \(.*\), dated .*/\1/p' "$SIGNATURES/SHA256SUMS" 2>/dev/null)
      fail "$signature does not match this build of $name: it signs a different file (the signatures are of commit ${theirs:-unknown}, this is commit $commit); nothing was put in the dist folder"
    fi
  fi
}

build_dist() {
  local version=$1 exe=$2 checks=$3 msi=$4 dir=$5
  local name=VeldraneBackup-$version
  # Everything is made in $tmp first and moved to the dist folder at the end, so that after a
  # failure nothing is there that could pass for the packages asked for.
  mkdir -p "$dir"
  rm -f "$dir"/VeldraneBackup-*.msi "$dir"/VeldraneBackup-*.zip "$dir/SHA256SUMS"
  signing_mode
  source_date
  local out=$tmp/dist
  mkdir -p "$out"
  if [ "$mode" = none ]; then
    cp "$msi" "$out/$name.msi"
  else
    # The exe first, so that the MSI and the zip hold the signed one; then the MSI around it.
    mkdir -p "$tmp/signed"
    sign_or_attach "$exe" "$tmp/signed/VeldraneBackup.exe" VeldraneBackup.exe
    exe=$tmp/signed/VeldraneBackup.exe
    build_msi "$version" "$exe" "$checks" "$tmp/signed/$name.msi"
    sign_or_attach "$tmp/signed/$name.msi" "$out/$name.msi" "$name.msi"
  fi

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
  # The group policy templates, for the domain's central store or a computer's own
  # PolicyDefinitions folder (not installed by the MSI: a workstation has no use for them). UTF-8
  # as the Group Policy editor reads them, with CRLF line ends.
  local template
  for template in VeldraneBackup.admx en-US/VeldraneBackup.adml zh-CN/VeldraneBackup.adml; do
    mkdir -p "$stage/PolicyDefinitions/$(dirname "$template")"
    sed 's/$/\r/' "$here/PolicyDefinitions/$template" >"$stage/PolicyDefinitions/$template"
  done
  # The same bytes from every checkout: the entries in byte order, not the file system's; one
  # date, source_date's, written as the local time of China (CST-8 is UTC+8 without the time
  # zone database), as the cabinet in the MSI has it; modes that do not follow the umask; no
  # extra fields (-X) with owners or more times.
  find "$tmp/zip" -type d -exec chmod 0755 {} +
  find "$tmp/zip" -type f -exec chmod 0644 {} +
  chmod 0755 "$stage/VeldraneBackup.exe"
  find "$tmp/zip" -exec touch -d "@$epoch" {} +
  (cd "$tmp/zip" && { echo "$name/"; find "$name" -mindepth 1 \( -type d -printf '%p/\n' -o -type f -print \) | LC_ALL=C sort; } |
    TZ=CST-8 zip -q -X -@ "$out/$name.zip")

  # sha256sum -c skips the lines that start with #.
  {
    echo "# $name from commit $commit, dated $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC')"
    echo "# VeldraneBackup.exe, in the zip and installed by the MSI: $(sha256sum <"$exe" | cut -d ' ' -f 1)"
    (cd "$out" && sha256sum "$name.msi" "$name.zip")
  } >"$out/SHA256SUMS"

  mv "$out/$name.msi" "$out/$name.zip" "$out/SHA256SUMS" "$dir/"
  case "$mode" in
    sign) echo "Signed with $SIGN_PKCS12${SIGN_TIMESTAMP_URL:+, time-stamped by $SIGN_TIMESTAMP_URL}." ;;
    attach) echo "Signed with the signatures in $SIGNATURES." ;;
  esac
  echo "Packages in $dir, from commit $commit:"
  (cd "$dir" && ls -l "$name.msi" "$name.zip" SHA256SUMS)
}

# The signatures of a signed build in DIR, into OUT: VeldraneBackup.exe.pem and
# VeldraneBackup-VERSION.msi.pem, with the build's SHA256SUMS, which names its commit.
extract_signatures() {
  local dir=$1 to=$2
  local msis=("$dir"/VeldraneBackup-*.msi)
  [ -f "${msis[0]}" ] && [ ${#msis[@]} -eq 1 ] && [ -f "$dir/SHA256SUMS" ] ||
    fail "no package in $dir: make package SIGN_PKCS12=... SIGN_PASSWORD_FILE=... first"
  local msi=${msis[0]}
  local name
  name=$(basename "$msi" .msi)
  mkdir -p "$tmp/signatures"
  unzip -p "$dir/$name.zip" "$name/VeldraneBackup.exe" >"$tmp/VeldraneBackup.exe" ||
    fail "no $name/VeldraneBackup.exe in $dir/$name.zip"
  local file
  for file in "$tmp/VeldraneBackup.exe" "$msi"; do
    osslsigncode extract-signature -pem -in "$file" -out "$tmp/signatures/$(basename "$file").pem" >"$tmp/osslsigncode.txt" 2>&1 ||
      fail "$(basename "$file") in $dir is not signed: make package SIGN_PKCS12=... SIGN_PASSWORD_FILE=... first"
  done
  cp "$dir/SHA256SUMS" "$tmp/signatures/"
  mkdir -p "$to"
  rm -f "$to"/*.pem "$to/SHA256SUMS"
  mv "$tmp/signatures"/* "$to/"
  echo "Signatures of $(sed -n 's/^# \(.*\), dated .*/\1/p' "$dir/SHA256SUMS") in $to:"
  (cd "$to" && ls -l)
}

case "${1:-}" in
  msi) [ $# -eq 5 ] || { echo "usage: $0 msi VERSION EXE CHECKS OUT.msi" >&2; exit 2; }; build_msi "$2" "$3" "$4" "$5" ;;
  dist) [ $# -eq 6 ] || { echo "usage: $0 dist VERSION EXE CHECKS MSI DIR" >&2; exit 2; }; build_dist "$2" "$3" "$4" "$5" "$6" ;;
  signatures) [ $# -eq 3 ] || { echo "usage: $0 signatures DIR OUT" >&2; exit 2; }; extract_signatures "$2" "$3" ;;
  source-date) [ $# -eq 2 ] || { echo "usage: $0 source-date FILE" >&2; exit 2; }; write_source_date "$2" ;;
  *) echo "usage: $0 msi|dist|signatures|source-date ..." >&2; exit 2 ;;
esac
