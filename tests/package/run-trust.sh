#!/usr/bin/env bash
# What ships, built again by someone else and signed, from a commit of these sources:
#   run-trust.sh reproducible BUILD_DIR VERSION
#   run-trust.sh signing BUILD_DIR VERSION DRIVER_EXE PREVIOUS_EXE PREVIOUS_VERSION CHECKS_DLL
#                                  (the last four for the default flow of run-package.sh)
# Each run commits the sources as they are (tracked and untracked files, not ignored ones) to a
# repository of its own in BUILD_DIR/work-MODE and runs `make package` in clones of it, as a
# site would. Exit status 0 only if every check passed; the builds' logs stay there.
set -uo pipefail

mode=$1 base=$2 version=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$base/work-$mode
name=VeldraneBackup-$version
commit_time=1767225600  # 2026-01-01 00:00:00 UTC

# Nothing of the caller's reaches the builds: not its make (a jobserver these makes cannot use),
# not a date or signing of its own.
unset MAKEFLAGS MAKELEVEL MFLAGS BUILD SOURCE_DATE_EPOCH SIGN_PKCS12 SIGN_PASSWORD_FILE \
      SIGN_TIMESTAMP_URL SIGNATURES

passed=0 failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "PASS  $what"
    passed=$((passed + 1))
  else
    echo "FAIL  $what"
    failed=$((failed + 1))
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
fail() {
  echo "FAIL  $1"
  failed=$((failed + 1))
  finish
}

rm -rf "$work"
mkdir -p "$work"

repo=$work/origin
make_repo() {
  mkdir -p "$repo"
  if [ -e "$root/.git" ]; then
    (cd "$root" && git ls-files -z -co --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      xargs -0 cp --parents -t "$repo")
  else
    tar -C "$root" --exclude=./build -cf - . | tar -C "$repo" -xf -
  fi
  git -C "$repo" init -q &&
    git -C "$repo" add -A &&
    commit_at "$commit_time" "$repo" "the sources under test"
}
commit_at() {
  GIT_AUTHOR_DATE="@$1 +0000" GIT_COMMITTER_DATE="@$1 +0000" \
    git -C "$2" -c user.name=test -c user.email=test@example.invalid commit -q --allow-empty -m "$3"
}
make_repo || fail "cannot commit the sources to $repo"

# build CLONE MAKE_ARGS...: make there, with the caller's TZ and umask; the output in CLONE.log.
build() {
  local clone=$1
  shift
  (cd "$clone" && make --no-print-directory "$@") >"$clone.log" 2>&1
}
built() {
  build "$@" && return 0
  tail -n 15 "$1.log"
  return 1
}
sha() { sha256sum <"$1" | cut -d ' ' -f 1; }
same() { [ -f "$1" ] && [ -f "$2" ] && cmp -s "$1" "$2"; }
summary() { TZ=UTC msiinfo suminfo "$1" | sed -n "s/^$2: //p"; }
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'; }
dist_empty() { [ -z "$(ls -A "$1/build/dist" 2>/dev/null)" ]; }
exe_of() { unzip -p "$1/build/dist/$name.zip" "$name/VeldraneBackup.exe"; }
# verified FILE ROOT: its signature and its time stamp verify against ROOT.
verified() {
  osslsigncode verify -CAfile "$2" -TSA-CAfile "$2" -in "$1" >"$1.verify.txt" 2>&1 &&
    grep -q '^Signature verification: ok' "$1.verify.txt" && grep -q '^Timestamp Server Signature verification: ok' "$1.verify.txt"
}

reproducible() {
  git clone -q "$repo" "$work/one" && git clone -q "$repo" "$work/a-second-clone-elsewhere" ||
    fail "cannot clone $repo"
  local one=$work/one two=$work/a-second-clone-elsewhere
  local start_one start_two
  # Time zones east and west of every real one, without the time zone database.
  start_one=$(date +%s.%N)
  (umask 022 && TZ=ABC-14 built "$one" package) || fail "make package in $one"
  start_two=$(date +%s.%N)
  (umask 077 && TZ=XYZ+11:30 built "$two" package) || fail "make package in $two"
  check "the two builds started $(awk -v a="$start_one" -v b="$start_two" 'BEGIN { printf "%.1f", b - a }') s apart, in other folders, time zones and umasks" \
    awk -v a="$start_one" -v b="$start_two" 'BEGIN { exit !(b - a >= 1) }'

  local file
  for file in build/win32/app/VeldraneBackup.exe "build/dist/$name.msi" "build/dist/$name.zip" build/dist/SHA256SUMS; do
    check "$(basename "$file") the same bytes from both clones ($(sha "$one/$file" 2>/dev/null | cut -c 1-16)...)" \
      same "$one/$file" "$two/$file"
  done
  local commit
  commit=$(git -C "$repo" rev-parse HEAD)
  check "SHA256SUMS names the commit $commit" grep -q "^# $name from commit $commit, dated 2026-01-01 00:00:00 UTC$" "$one/build/dist/SHA256SUMS"
  check "sha256sum -c accepts SHA256SUMS" bash -c "cd '$one/build/dist' && sha256sum --quiet --strict -c SHA256SUMS"
  local msi=$one/build/dist/$name.msi
  check "the package is dated with the commit: $(summary "$msi" Created)" \
    [ "$(summary "$msi" Created)/$(summary "$msi" 'Last saved')" = "Thu Jan  1 00:00:00 2026/Thu Jan  1 00:00:00 2026" ]
  check "the cabinet's files dated with the commit as the time in China" \
    bash -c "mkdir -p '$work/streams' && msidump -s -d '$work/streams' '$msi' >/dev/null && gcab -l -v '$work/streams/_Streams/program.cab' >'$work/cabinet.txt' &&
             [ \"\$(awk '{ print \$3, \$4 }' '$work/cabinet.txt' | sort -u)\" = '2026-01-01 08:00:00' ]"
  check "the zip's entries in byte order, dated with the commit as the time in China" \
    bash -c "unzip -Z -T '$one/build/dist/$name.zip' | awk 'NR > 1 && \$NF ~ /^$name/ { print \$(NF-1), \$NF }' >'$work/zip-entries.txt' &&
             [ \"\$(cut -d ' ' -f 1 '$work/zip-entries.txt' | sort -u)\" = 20260101.080000 ] &&
             cut -d ' ' -f 2 '$work/zip-entries.txt' | LC_ALL=C sort -c && [ \$(wc -l <'$work/zip-entries.txt') -eq 5 ]"

  # Another date for the same sources: another package, still the same product.
  (TZ=UTC SOURCE_DATE_EPOCH=$((commit_time + 1)) built "$two" package) || fail "make package with SOURCE_DATE_EPOCH in $two"
  local later=$two/build/dist/$name.msi
  check "a second SOURCE_DATE_EPOCH gives another package code ($(summary "$msi" 'Revision number (UUID)') -> $(summary "$later" 'Revision number (UUID)'))" \
    [ "$(summary "$msi" 'Revision number (UUID)')" != "$(summary "$later" 'Revision number (UUID)')" ]
  check "and the same product code, $(property "$msi" ProductCode)" \
    [ "$(property "$msi" ProductCode)" = "$(property "$later" ProductCode)" ]

  # A source archive (git archive, a GitHub download) dates its packages as the checkout does.
  mkdir -p "$work/archive"
  git -C "$repo" archive HEAD | tar -x -C "$work/archive"
  bash "$work/archive/package/package.sh" source-date "$work/archive-date.txt"
  check "a git archive of the commit gives the same date and commit: $(cat "$work/archive-date.txt")" \
    same "$work/archive-date.txt" "$one/build/win32/package/source-date.txt"
}

signing() {
  local driver=$4 previous_exe=$5 previous_version=$6 checks=$7
  local pki=$work/pki
  mkdir -p "$pki"
  # A throwaway root, a code-signing certificate and a time-stamping one under it.
  (
    cd "$pki" &&
      openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj "/CN=Throwaway Test Root" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" &&
      for cert in signer:codeSigning tsa:critical,timeStamping; do
        openssl req -newkey rsa:2048 -nodes -keyout "${cert%%:*}.key" -out "${cert%%:*}.csr" -subj "/CN=Veldrane test ${cert%%:*}/O=Veldrane" &&
          printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "${cert#*:}" >"${cert%%:*}.ext" &&
          openssl x509 -req -in "${cert%%:*}.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
            -extfile "${cert%%:*}.ext" -out "${cert%%:*}.pem" || exit 1
      done &&
      printf 'a test password, not for real keys\n' >password.txt &&
      printf 'not the password\n' >wrong-password.txt &&
      openssl pkcs12 -export -in signer.pem -inkey signer.key -certfile ca.pem -passout file:password.txt -out site.p12 &&
      printf '[tsa]\ndefault_tsa = test\n[test]\nserial = ./tsa.serial\nsigner_cert = ./tsa.pem\nsigner_key = ./tsa.key\ncerts = ./tsa.pem\nsigner_digest = sha256\ndefault_policy = 1.3.6.1.4.1.4146.2.3\ndigests = sha256\naccuracy = secs:1\ness_cert_id_alg = sha256\n' >tsa.cnf &&
      echo 01 >tsa.serial
  ) >"$pki/openssl.log" 2>&1 || fail "the test certificates (see $pki/openssl.log)"
  local password
  password=$(head -n 1 "$pki/password.txt")

  (cd "$pki" && exec python3 "$root/tests/package/tsa.py" "$pki/tsa.port" tsa.cnf) &
  local tsa=$!
  # shellcheck disable=SC2064 # this server, whenever the run ends
  trap "kill $tsa 2>/dev/null" EXIT
  local _ tsa_url
  # Until it names its port, for as long as it runs (a hang bound only).
  for _ in $(seq 1 1200); do
    [ -s "$pki/tsa.port" ] && break
    kill -0 "$tsa" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$pki/tsa.port" ] || fail "the test time-stamping server did not name its port (it ended, or 120 s passed)"
  tsa_url=http://127.0.0.1:$(cat "$pki/tsa.port")/

  # osslsigncode as the build runs it, its command line and environment written down.
  local real
  real=$(command -v osslsigncode) || fail "no osslsigncode"
  mkdir -p "$work/bin"
  printf '#!/usr/bin/env bash\n{ printf "%%s\\n" "$*"; env; } >>%q\nexec %q "$@"\n' "$work/osslsigncode-calls.txt" "$real" >"$work/bin/osslsigncode"
  chmod +x "$work/bin/osslsigncode"

  git clone -q "$repo" "$work/signer" && git clone -q "$repo" "$work/rebuilder" || fail "cannot clone $repo"
  local signer=$work/signer rebuilder=$work/rebuilder
  PATH=$work/bin:$PATH built "$signer" package SIGN_PKCS12="$pki/site.p12" SIGN_PASSWORD_FILE="$pki/password.txt" \
    SIGN_TIMESTAMP_URL="$tsa_url" || fail "make package SIGN_PKCS12=... SIGN_PASSWORD_FILE=... SIGN_TIMESTAMP_URL=$tsa_url"
  mkdir -p "$work/signed"
  cp "$signer/build/dist/"* "$work/signed/"
  exe_of "$signer" >"$work/signed/VeldraneBackup.exe"
  local exe=$work/signed/VeldraneBackup.exe msi=$work/signed/$name.msi

  check "the exe verifies against the test root, time-stamped" verified "$exe" "$pki/ca.pem"
  check "the MSI verifies against the test root, time-stamped" verified "$msi" "$pki/ca.pem"
  check "both with SHA-256" bash -c "grep -q '^Message digest algorithm  *: SHA256' '$exe.verify.txt' && grep -q '^Message digest algorithm  *: SHA256' '$msi.verify.txt'"
  osslsigncode remove-signature -in "$exe" -out "$work/unsigned.exe" >/dev/null 2>&1
  check "the signed exe without its signature is the unsigned exe byte for byte" \
    same "$work/unsigned.exe" "$signer/build/win32/app/VeldraneBackup.exe"
  mkdir -p "$work/msi-files"
  msiextract -C "$work/msi-files" "$msi" >/dev/null 2>&1
  check "the MSI holds the signed exe" \
    same "$(find "$work/msi-files" -name VeldraneBackup.exe | head -n 1)" "$exe"
  check "the password is in no command line or environment of osslsigncode" \
    bash -c "grep -q -- '-readpass $pki/password.txt' '$work/osslsigncode-calls.txt' && grep -q -- '-ts $tsa_url' '$work/osslsigncode-calls.txt' && ! grep -qF '$password' '$work/osslsigncode-calls.txt'"
  check "nor in the build's output" bash -c "! grep -qF '$password' '$signer.log'"

  built "$signer" signatures SIGNATURES="$work/signatures" || fail "make signatures"
  check "make signatures gives the exe's and the MSI's, with the SHA256SUMS that names their commit" \
    [ -s "$work/signatures/VeldraneBackup.exe.pem" -a -s "$work/signatures/$name.msi.pem" -a -s "$work/signatures/SHA256SUMS" ]

  ! build "$signer" package SIGN_PKCS12="$pki/site.p12" SIGN_PASSWORD_FILE="$pki/wrong-password.txt"
  check "a wrong password fails the build" [ $? -eq 0 ]
  check "and leaves nothing in build/dist" dist_empty "$signer"

  # Detached: the signatures on a fresh build of the same commit, elsewhere, at another time.
  (TZ=XYZ+11:30 built "$rebuilder" package SIGNATURES="$work/signatures") || fail "make package SIGNATURES=..."
  local file
  for file in "$name.msi" "$name.zip" SHA256SUMS; do
    check "with the signatures attached, $file is the signer's byte for byte" same "$rebuilder/build/dist/$file" "$work/signed/$file"
  done

  commit_at $((commit_time + 86400)) "$rebuilder" "a later commit"
  ! build "$rebuilder" package SIGNATURES="$work/signatures"
  check "the signatures refused for another commit" [ $? -eq 0 ]
  check "with a clear message" grep -q "$name.msi.pem does not match this build of $name.msi" "$rebuilder.log"
  check "leaving nothing in build/dist" dist_empty "$rebuilder"

  # The signed package under Wine: installed, and the installed signed exe started from its shortcut.
  kill "$tsa" 2>/dev/null
  bash "$root/tests/package/run-package.sh" default "$driver" "$msi" "$exe" "$version" "$previous_exe" \
    "$previous_version" "$checks" "$work" | sed 's/^/    /'
  check "the signed MSI installs and the signed exe runs under Wine (the default flow above)" [ "${PIPESTATUS[0]}" -eq 0 ]
}

case "$mode" in
  reproducible) reproducible ;;
  signing) signing "$@" ;;
  *) fail "no such mode: $mode" ;;
esac
finish
