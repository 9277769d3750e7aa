#!/usr/bin/env bash
# Installs what the build and its tests need, and nothing that is already there.
#   scripts/setup.sh native   compilers, CMake, GoogleTest, Google Benchmark, python3 (the native test
#                             build; python3 checks the pages' links and package/msi_pin.py)
#   scripts/setup.sh full     native + MinGW-w64 (i686), Wine (32-bit), Xvfb and the X tools, fonts,
#                             wixl and msitools (the installer package), zip and unzip,
#                             osslsigncode (signing), openssl, git and gcab (the signing and rebuild
#                             tests), icoutils and xmllint (the checks of the program's icon and
#                             manifest), stress-ng (the loaded runs of scripts/slow-test.sh)
set -euo pipefail

level=${1:-full}

native_pkgs=(g++ clang cmake make libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev python3)
full_pkgs=("${native_pkgs[@]}" g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth xdotool x11-utils
           imagemagick fonts-wine fonts-wqy-microhei locales wixl msitools zip unzip
           osslsigncode openssl git gcab icoutils libxml2-utils stress-ng)

case "$level" in
  native) pkgs=("${native_pkgs[@]}") ;;
  full) pkgs=("${full_pkgs[@]}") ;;
  *) echo "usage: $0 native|full" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Wine takes the program's code page 936 from this locale. It does so even when the locale is not
# generated (the scripts pass it to Wine alone), but the locale's source is here after the
# install, so generate it once and nothing warns that it cannot set it.
locale=
if [ "$level" = full ] && ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8' &&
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
