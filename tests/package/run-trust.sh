#!/usr/bin/env bash
# What ships, built again by someone else and signed, from a commit of these sources:
#   run-trust.sh reproducible BUILD_DIR VERSION
#   run-trust.sh signing BUILD_DIR VERSION DRIVER_EXE PREVIOUS_EXE PREVIOUS_VERSION CHECKS_DLL
#                                  (the last four for the default flow of run-package.sh)
#   run-trust.sh paths BUILD_DIR VERSION
#                                  built, packaged and signed in a folder whose path has spaces
#                                  and Chinese characters, and nothing beside the clone changed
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
  # The second in a folder whose path has spaces and Chinese characters, as downloads often are.
  local one=$work/one two="$work/下载 dl/a second clone elsewhere"
  mkdir -p "$(dirname "$two")"
  git clone -q "$repo" "$one" && git clone -q "$repo" "$two" || fail "cannot clone $repo"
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
  # What the zip holds, in byte order; the guide's name in code page 936.
  {
    printf '%s\n' "$name/" "$name/PolicyDefinitions/" "$name/PolicyDefinitions/VeldraneBackup.admx" \
      "$name/PolicyDefinitions/en-US/" "$name/PolicyDefinitions/en-US/VeldraneBackup.adml" \
      "$name/PolicyDefinitions/zh-CN/" "$name/PolicyDefinitions/zh-CN/VeldraneBackup.adml" \
      "$name/VeldraneBackup.exe" "$name/autoexpdata.cmd.example" "$name/expdata.cmd.example"
    printf '%s/%s\n' "$name" "$(printf '操作说明.txt' | iconv -f UTF-8 -t GBK)"
  } >"$work/zip-expected.txt"
  check "the zip's entries in byte order, dated with the commit as the time in China" \
    bash -c "unzip -Z -T '$one/build/dist/$name.zip' | awk 'NR > 1 && \$NF ~ /^$name/ { print \$(NF-1), \$NF }' >'$work/zip-entries.txt' &&
             [ \"\$(cut -d ' ' -f 1 '$work/zip-entries.txt' | sort -u)\" = 20260101.080000 ] &&
             cut -d ' ' -f 2 '$work/zip-entries.txt' | cmp -s - '$work/zip-expected.txt'"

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

# make_pki DIR: a throwaway root, a code-signing certificate and a time-stamping one under it, in
# DIR: site.p12 with its password in password.txt (and wrong-password.txt), ca.pem, tsa.cnf.
make_pki() {
  local pki=$1
  mkdir -p "$pki"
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
}

# start_tsa DIR: the test time-stamping server with make_pki's certificate, for the rest of the
# run; sets tsa (its process) and tsa_url.
start_tsa() {
  local pki=$1
  (cd "$pki" && exec python3 "$root/tests/package/tsa.py" "$pki/tsa.port" tsa.cnf) &
  tsa=$!
  # shellcheck disable=SC2064 # this server, whenever the run ends
  trap "kill $tsa 2>/dev/null" EXIT
  # It writes its port once it listens; however long that takes, unless it ends first.
  while [ ! -s "$pki/tsa.port" ] && kill -0 "$tsa" 2>/dev/null; do sleep 0.1; done
  [ -s "$pki/tsa.port" ] || fail "the test time-stamping server ended without listening"
  tsa_url=http://127.0.0.1:$(cat "$pki/tsa.port")/
}

signing() {
  local driver=$4 previous_exe=$5 previous_version=$6 checks=$7
  local pki=$work/pki
  make_pki "$pki"
  local password
  password=$(head -n 1 "$pki/password.txt")
  local tsa tsa_url
  start_tsa "$pki"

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

# A site's clone where people keep their downloads: the folder's path has spaces and Chinese
# characters, beside files that a command split at a space, or run in the folder above, would
# replace or delete. Built, packaged and signed there, signatures taken out and attached again,
# cleaned: every package is in the clone's build folder, and nothing beside the clone changed.
paths() {
  local top=$work/top
  local parent="$top/下载 dl"
  local clone="$parent/veldrane backup"
  local pki="$work/证书 keys"
  local logs=$work/logs
  mkdir -p "$parent" "$logs"
  git clone -q "$repo" "$clone" || fail "cannot clone $repo into $clone"
  make_pki "$pki"
  local tsa tsa_url
  start_tsa "$pki"

  # What a wrong folder would touch: the sums and packages kept with the downloads, a build/ and a
  # dist/ there, and the paths the clone's path gives when it is cut at its spaces.
  printf '0123  VeldraneBackup-0.9.0.msi\n' >"$parent/SHA256SUMS"
  for file in "VeldraneBackup-$version.msi" VeldraneBackup-0.9.0.msi "VeldraneBackup-$version.zip" other.zip \
              veldrane build/dist/SHA256SUMS dist/keep.txt signatures/VeldraneBackup.exe.pem; do
    mkdir -p "$(dirname "$parent/$file")"
    printf 'kept: %s\n' "$file" >"$parent/$file"
  done
  printf 'kept\n' >"$top/下载"
  # Names, types, sizes, modes and times of everything but the clone, and the files' contents.
  snapshot() {
    (cd "$top" && find . -path './下载 dl/veldrane backup' -prune -o -printf '%p %y %s %m %T@\n' | LC_ALL=C sort &&
      find . -path './下载 dl/veldrane backup' -prune -o -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
  }
  snapshot >"$work/before.txt"

  # make TARGET... in the clone, its output in LOG.
  in_clone() {
    local log=$logs/$1.log
    shift
    (cd "$clone" && make --no-print-directory "$@") >"$log" 2>&1 && return 0
    tail -n 15 "$log"
    return 1
  }
  in_clone package package SIGN_PKCS12="$pki/site.p12" SIGN_PASSWORD_FILE="$pki/password.txt" SIGN_TIMESTAMP_URL="$tsa_url" ||
    fail "make package SIGN_PKCS12=... in $clone"
  local dist="$clone/build/dist" name=VeldraneBackup-$version
  check "make package signed in \"$clone\": the MSI, the zip and SHA256SUMS in its build/dist" \
    [ -s "$dist/$name.msi" -a -s "$dist/$name.zip" -a -s "$dist/SHA256SUMS" ]
  check "sha256sum -c accepts its SHA256SUMS" bash -c 'cd "$1" && sha256sum --quiet --strict -c SHA256SUMS' _ "$dist"
  check "the MSI verifies against the test root, time-stamped" verified "$dist/$name.msi" "$pki/ca.pem"
  unzip -p "$dist/$name.zip" "$name/VeldraneBackup.exe" >"$work/VeldraneBackup.exe"
  check "the zip's exe verifies against the test root, time-stamped" verified "$work/VeldraneBackup.exe" "$pki/ca.pem"

  mkdir -p "$work/signed"
  cp "$dist/$name.msi" "$dist/$name.zip" "$dist/SHA256SUMS" "$work/signed/"
  local signatures="$clone/build/签名 signatures"
  in_clone signatures signatures SIGNATURES="$signatures" || fail "make signatures SIGNATURES=\"$signatures\""
  check "make signatures wrote the exe's and the MSI's into \"$signatures\"" \
    [ -s "$signatures/VeldraneBackup.exe.pem" -a -s "$signatures/$name.msi.pem" ]
  in_clone attach package SIGNATURES="$signatures" || fail "make package SIGNATURES=\"$signatures\""
  local file
  for file in "$name.msi" "$name.zip" SHA256SUMS; do
    check "with the signatures attached, $file is the signed one byte for byte" same "$dist/$file" "$work/signed/$file"
  done
  in_clone help help || fail "make help"
  in_clone clean clean || fail "make clean"
  check "make clean removed the clone's build folder" [ ! -e "$clone/build" ]

  snapshot >"$work/after.txt"
  check "nothing beside the clone changed ($(grep -c . "$work/before.txt") names and sums compared)" \
    diff -u "$work/before.txt" "$work/after.txt"
}

case "$mode" in
  reproducible) reproducible ;;
  signing) signing "$@" ;;
  paths) paths ;;
  *) fail "no such mode: $mode" ;;
esac
finish
