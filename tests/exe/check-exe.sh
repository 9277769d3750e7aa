#!/usr/bin/env bash
# Checks of the built program's files on the build machine, without Wine:
#   check-exe.sh icon ICO EXE       ICO holds 16, 20, 24, 32, 40, 48 and 64 px as 32-bit bitmaps
#                                   with their masks (Windows XP reads no PNG in an icon) and 256 px
#                                   as PNG; EXE carries those images
#   check-exe.sh manifest EXE VERSION
#                                   EXE's manifest names the program at VERSION (as VERSION.0) and
#                                   declares it DPI-aware at the system DPI
#   check-exe.sh version EXE VERSION
#                                   EXE's version information gives VERSION (as VERSION.0) for the
#                                   file and the product, and flags it neither pre-release nor debug
#   check-exe.sh imports EXE LIST [ENTRY]
#                                   EXE (or DLL) imports nothing that LIST does not name, and
#                                   Windows 2000's loader takes it (subsystem version at most 5.0);
#                                   with ENTRY, the object of the program's entry, that object names
#                                   every C runtime function EXE imports (runtime/startup_win.cpp:
#                                   why)
#   check-exe.sh messages EXE MC    EXE's message tables hold every text of MC: the English as
#                                   ANSI entries, all ASCII (alike in every code page), the
#                                   Chinese as UTF-16 entries
# One line per check, then "N passed, N failed"; exit status 0 only if all passed.
set -uo pipefail

passed=0 failed=0
check() {
  local ok=$1 what=$2 detail=${3:-}
  if [ "$ok" = 0 ]; then
    passed=$((passed + 1))
    echo "PASS  $what${detail:+  [$detail]}"
  else
    failed=$((failed + 1))
    echo "FAIL  $what${detail:+  [$detail]}"
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}

# The icon's directory, one line per image: width height bytes format. The format is "png", or
# "bmp32" for a 32-bit bitmap whose size is that of its colours and its mask, the mask clear
# exactly where the colours are at least half opaque (what a Windows that ignores the alpha
# channel draws), else "other ...".
icon_images() {
  od -An -tu1 -v "$1" | awk '
    { for (i = 1; i <= NF; i++) b[n++] = $i }
    function u16(o) { return b[o] + 256 * b[o + 1] }
    function u32(o) { return u16(o) + 65536 * u16(o + 2) }
    function be32(o) { return ((b[o] * 256 + b[o + 1]) * 256 + b[o + 2]) * 256 + b[o + 3] }
    END {
      if (n < 6 || u16(0) != 0 || u16(2) != 1) { print "not an icon"; exit 1 }
      for (i = 0; i < u16(4); i++) {
        e = 6 + 16 * i
        w = b[e] ? b[e] : 256; h = b[e + 1] ? b[e + 1] : 256
        bytes = u32(e + 8); at = u32(e + 12)
        if (b[at] == 137 && b[at + 1] == 80 && b[at + 2] == 78 && b[at + 3] == 71) {
          # IHDR: the size the directory gives, 8 bits a channel, with alpha
          ok = be32(at + 16) == w && be32(at + 20) == h && b[at + 24] == 8 && b[at + 25] == 6
          format = ok ? "png" : sprintf("other png %dx%d", be32(at + 16), be32(at + 20))
        } else {
          mask = h * int((w + 31) / 32) * 4
          ok = u32(at) == 40 && u32(at + 4) == w && u32(at + 8) == 2 * h && u16(at + 14) == 32 &&
               bytes == 40 + w * h * 4 + mask
          format = ok ? "bmp32" : sprintf("other bitmap of %d bits", u16(at + 14))
          if (ok) {
            # Both bottom-up; the mask has rows of whole 32-bit words, its first pixel the top bit.
            stride = int((w + 31) / 32) * 4; wrong = 0
            for (y = 0; y < h; y++)
              for (x = 0; x < w; x++) {
                alpha = b[at + 40 + (y * w + x) * 4 + 3]
                byte = b[at + 40 + w * h * 4 + y * stride + int(x / 8)]
                bit = int(byte / 2 ^ (7 - x % 8)) % 2
                wrong += bit != (alpha < 128)
              }
            if (wrong) format = sprintf("other bitmap whose mask differs at %d pixels", wrong)
          }
        }
        print w, h, bytes, format
      }
    }'
}

check_icon() {
  local ico=$1 exe=$2 images want size format found
  images=$(icon_images "$ico")
  check $? "$ico is an icon"
  for want in 16:bmp32 20:bmp32 24:bmp32 32:bmp32 40:bmp32 48:bmp32 64:bmp32 256:png; do
    size=${want%%:*} format=${want#*:}
    found=$(awk -v s="$size" '$1 == s && $2 == s { sub(/^[^ ]+ [^ ]+ [^ ]+ /, ""); print }' <<<"$images")
    [ "$found" = "$format" ]
    check $? "${size}x$size image stored as $format" "${found:-missing}"
  done
  [ "$(wc -l <<<"$images")" = 8 ]
  check $? "no other image" "$(wc -l <<<"$images") images"

  # The resource compiler copies each image as it is into an RT_ICON resource.
  local in_ico in_exe
  in_ico=$(awk '{ print $3 }' <<<"$images" | sort -n | tr '\n' ' ')
  in_exe=$(wrestool -l --type=3 "$exe" | sed -n 's/.* size=\([0-9]*\)\]$/\1/p' | sort -n | tr '\n' ' ')
  [ "$in_ico" = "$in_exe" ]
  check $? "$(basename "$exe") carries the icon's images" "sizes in the icon: $in_ico; in the program: $in_exe"
}

check_manifest() {
  local exe=$1 version=$2 manifest settings value
  manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
  xmllint --noout - <<<"$manifest" 2>/dev/null
  check $? "the manifest (RT_MANIFEST 1) is well-formed XML"
  value=$(xmllint --xpath "string(/*[local-name()='assembly']/*[local-name()='assemblyIdentity']/@version)" - \
    <<<"$manifest" 2>/dev/null)
  [ "$value" = "$version.0" ]
  check $? "the manifest names the program's version $version.0" "${value:-absent}"
  # Windows reads these elements only in these namespaces.
  settings="/*[local-name()='assembly' and namespace-uri()='urn:schemas-microsoft-com:asm.v1']"
  settings+="/*[local-name()='application' and namespace-uri()='urn:schemas-microsoft-com:asm.v3']"
  settings+="/*[local-name()='windowsSettings' and namespace-uri()='urn:schemas-microsoft-com:asm.v3']"
  local -a entries=(
    "dpiAware http://schemas.microsoft.com/SMI/2005/WindowsSettings true"
    "dpiAwareness http://schemas.microsoft.com/SMI/2016/WindowsSettings system"
  )
  local entry name namespace want
  for entry in "${entries[@]}"; do
    read -r name namespace want <<<"$entry"
    value=$(xmllint --xpath "string($settings/*[local-name()='$name' and namespace-uri()='$namespace'])" - \
      <<<"$manifest" 2>/dev/null)
    value=$(tr -d ' \t\n' <<<"$value")
    [ "${value,,}" = "$want" ]
    check $? "$name is $want (in $namespace)" "${value:-absent}"
  done
}

# The fixed part of the version resource (VS_FIXEDFILEINFO, found by its signature): file version,
# product version and the flags set, one per line.
fixed_version_info() {
  wrestool -x --raw --type=16 "$1" | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit(1)
fields = struct.unpack_from("<13I", data, at)
def version(ms, ls):
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
print(version(fields[2], fields[3]))
print(version(fields[4], fields[5]))
print(fields[7] & fields[6])
'
}

check_version() {
  local exe=$1 version=$2 info file product flags
  info=$(fixed_version_info "$exe")
  check $? "the exe has version information (VS_FIXEDFILEINFO)"
  { read -r file; read -r product; read -r flags; } <<<"$info"
  [ "$file" = "$version.0" ] && [ "$product" = "$version.0" ]
  check $? "file and product version $version.0" "file ${file:-absent}, product ${product:-absent}"
  # VS_FF_DEBUG 0x1, VS_FF_PRERELEASE 0x2: a release names itself neither.
  [ -n "$flags" ] && [ $((flags & 3)) = 0 ]
  check $? "flagged neither pre-release nor debug" "flags ${flags:-absent}"
}

check_imports() {
  local exe=$1 list=$2 dump imports gained dropped major minor
  dump=$(i686-w64-mingw32-objdump -p "$exe") || { check 1 "objdump reads $exe"; return; }
  # "DLL function" for each import; DLL names compared regardless of case, as Windows does.
  imports=$(awk '/^\tDLL Name: /{ dll = toupper($3); next } /^\tvma:/{ next }
                 dll != "" && /^\t[0-9a-f]+\t/ { print dll, $3; next } /^$/{ dll = "" }' <<<"$dump" | sort -u)
  [ -n "$imports" ]
  check $? "objdump lists the imports" "$(wc -l <<<"$imports") functions"
  local known
  known=$(awk '!/^#/ && NF == 2 { print toupper($1), $2 }' "$list" | sort -u)
  gained=$(comm -23 <(echo "$imports") <(echo "$known") | tr '\n' ',' | sed 's/,$//; s/,/, /g')
  [ -z "$gained" ]
  check $? "no import beyond $(basename "$list")" "${gained:+new: $gained}"
  dropped=$(comm -13 <(echo "$imports") <(echo "$known") | tr '\n' ',' | sed 's/,$//; s/,/, /g')
  [ -z "$dropped" ] || echo "      no longer imported (may leave the list): $dropped"

  if [ -n "${3:-}" ]; then
    local named unnamed
    named=$(i686-w64-mingw32-nm -u "$3" | awk '{ sub(/^_/, "", $2); print $2 }' | sort -u)
    unnamed=$(awk '$1 == "MSVCRT.DLL" { print $2 }' <<<"$imports" | comm -23 - <(echo "$named") |
              tr '\n' ',' | sed 's/,$//; s/,/, /g')
    [ -z "$unnamed" ]
    check $? "every C runtime function imported is named in $(basename "$3")" "${unnamed:+not named: $unnamed}"
  fi

  major=$(awk '$1 == "MajorSubsystemVersion" { print $2 }' <<<"$dump")
  minor=$(awk '$1 == "MinorSubsystemVersion" { print $2 }' <<<"$dump")
  [ -n "$major" ] && [ $((major * 100 + minor)) -le 500 ]
  check $? "subsystem version at most 5.0 (Windows 2000)" "$major.$minor"
}

# The message table of one language, one line per message: ID, "ansi" or "utf16", the text with
# its line ends as \n.
message_table() {
  wrestool -x --raw --type=11 --name=1 --language="$2" "$1" | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
if len(data) < 4:
    sys.exit(1)
for block in range(struct.unpack_from("<I", data, 0)[0]):
    low, high, at = struct.unpack_from("<III", data, 4 + 12 * block)
    for id in range(low, high + 1):
        length, flags = struct.unpack_from("<HH", data, at)
        raw = data[at + 4:at + length]
        at += length
        try:
            text = raw.decode("utf-16-le" if flags & 1 else "ascii")
        except UnicodeDecodeError:
            text = "(not %s)" % ("UTF-16" if flags & 1 else "ASCII")
        text = text.rstrip("\0").replace("\r\n", "\n").rstrip("\n")
        print(id, "utf16" if flags & 1 else "ansi", text.replace("\n", "\\n"))
'
}

# The same lines from the message file's texts (UTF-8), with the kind each language is kept as.
source_messages() {
  python3 - "$1" "$2" "$3" <<'PY'
import re, sys
path, language, kind = sys.argv[1:]
text = open(path, encoding="utf-8").read()
for message in re.finditer(r"^MessageId=(\d+)\n(.*?)(?=^MessageId=|\Z)", text, re.S | re.M):
    found = re.search(r"^Language=" + language + r"\n(.*?)\n\.\n", message.group(2), re.S | re.M)
    if found:
        print(message.group(1), kind, found.group(1).replace("\n", "\\n"))
PY
}

check_messages() {
  local exe=$1 mc=$2 language lcid kind table expected differ
  for language in English:1033:ansi Chinese:2052:utf16; do
    IFS=: read -r language lcid kind <<<"$language"
    table=$(message_table "$exe" "$lcid")
    check $? "the exe has the $language message table (language $lcid)"
    expected=$(source_messages "$mc" "$language" "$kind")
    [ -n "$expected" ]
    check $? "$(basename "$mc") has $language texts" "$(wc -l <<<"$expected") messages"
    differ=$(diff <(echo "$expected") <(echo "$table") | grep -a '^[<>]' | cut -c1-100 | head -4 | tr '\n' ' ')
    [ -z "$differ" ]
    check $? "every $language text as $(basename "$mc") has it, kept as $kind" "$differ"
  done
}

case "${1:-} $#" in
  "icon 3") check_icon "$2" "$3" ;;
  "manifest 3") check_manifest "$2" "$3" ;;
  "version 3") check_version "$2" "$3" ;;
  "imports 3") check_imports "$2" "$3" ;;
  "imports 4") check_imports "$2" "$3" "$4" ;;
  "messages 3") check_messages "$2" "$3" ;;
  *) echo "usage: $0 icon ICO EXE | manifest EXE VERSION | version EXE VERSION | imports EXE LIST [ENTRY] | messages EXE MC" >&2
     exit 2 ;;
esac
finish
