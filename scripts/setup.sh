#!/usr/bin/env bash
# Installs what a make target needs, and nothing that is already there or that it does not use.
#   scripts/setup.sh [GROUP...]   the union of these groups (full when none is named):
#     native    compilers, CMake, GoogleTest, Google Benchmark, clang's fuzzing runtime, python3
#               (the native tests, of which python3 checks the pages' links and package/msi_pin.py;
#               make fuzz; the native half of make bench)
#     program   CMake and MinGW-w64 (i686): the cross build of the program
#     wine      Wine (32-bit), Xvfb and the X tools, ImageMagick (screenshots), fonts, the Chinese
#               locale: running the program
#     package   wixl, msitools, python3, zip and git: the installer package, the zip, the sums
#     signing   osslsigncode and unzip: signing, and taking the signatures out of a signed build
#     checks    what the Win32 build's tests use besides Wine: GoogleTest's sources, openssl, git
#               and gcab (the signing and rebuild tests), icoutils and xmllint (the program's icon
#               and manifest), gcc-multilib (the 32-bit clock shim of the suites that move the
#               wall clock Wine sees)
#     load      stress-ng: the CPU hog of make test-loaded (scripts/slow-test.sh)
#     full      all of them
set -euo pipefail

declare -A groups=(
  [native]="g++ clang cmake make libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev python3"
  [program]="cmake make g++-mingw-w64-i686"
  [wine]="wine wine32:i386 wine64 xvfb xauth xdotool x11-utils imagemagick fonts-wine fonts-wqy-microhei locales"
  [package]="wixl msitools python3 zip git"
  [signing]="osslsigncode unzip"
  [checks]="libgtest-dev openssl git gcab icoutils libxml2-utils unzip osslsigncode python3 gcc-multilib"
  [load]="stress-ng"
)
usage() { echo "usage: $0 native|program|wine|package|signing|checks|load|full ..." >&2; exit 2; }

[ $# -gt 0 ] || set -- full
wanted=()
for level in "$@"; do
  if [ "$level" = full ]; then
    wanted+=(native program wine package signing checks load)
  elif [ -n "${groups[$level]+set}" ]; then
    wanted+=("$level")
  else
    usage
  fi
done
pkgs=()
wine=
for level in "${wanted[@]}"; do
  read -r -a group <<<"${groups[$level]}"
  pkgs+=("${group[@]}")
  [ "$level" = wine ] && wine=1
done
read -r -a pkgs <<<"$(printf '%s\n' "${pkgs[@]}" | sort -u | tr '\n' ' ')"

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Wine takes the program's code page 936 from this locale. It does so even when the locale is not
# generated (the scripts pass it to Wine alone), but the locale's source is here after the
# install, so generate it once and nothing warns that it cannot set it.
locale=
if [ -n "$wine" ] && ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8' &&
   { [ -r /usr/share/i18n/locales/zh_CN ] || [[ " ${missing[*]} " == *" locales "* ]]; }; then
  locale=zh_CN.UTF-8
fi
[ ${#missing[@]} -eq 0 ] && [ -z "$locale" ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  elif [ ${#missing[@]} -gt 0 ]; then
    echo "Missing packages (run as root to install them): ${missing[*]}" >&2
    exit 1
  else
    exit 0  # the locale alone is not worth stopping for
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ ! -r /etc/debian_version ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "This machine is not Debian: please install the equivalents of: ${missing[*]}" >&2
    exit 1
  fi

  echo "Installing: ${missing[*]}"

  for p in "${missing[@]}"; do
    if [[ "$p" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      "${sudo[@]}" dpkg --add-architecture i386
    fi
  done
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Listed in /etc/locale.gen as well, so that Debian's locale-gen keeps it when it rebuilds.
if [ -n "$locale" ]; then
  echo "Generating the locale $locale"
  if [ -f /etc/locale.gen ]; then
    "${sudo[@]}" sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  fi
  "${sudo[@]}" localedef -i zh_CN -c -f UTF-8 -A /usr/share/locale/locale.alias "$locale" ||
    echo "Could not generate $locale: Wine gets it all the same" >&2
fi
