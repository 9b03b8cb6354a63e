#!/usr/bin/env bash
# kerbo.exe as Windows sees it before it runs: a program of the graphical subsystem whose
# resources hold its icon (every size from 16 to 256 pixels), its version and its manifest; and
# one that still prints its version and usage where it is started with somewhere to print to.
#   test_windows_exe.sh EXE OBJDUMP OBJCOPY LAUNCHER VERSION
set -euo pipefail
exe=$1
objdump=$2
objcopy=$3
launcher=$4
version=$5
fail() {
  echo "test_windows_exe: $*" >&2
  exit 1
}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

headers=$("$objdump" -p "$exe")
grep -qP '^Subsystem\s+00000002\s+\(Windows GUI\)' <<<"$headers" ||
  fail "not a program of the graphical subsystem: $(grep '^Subsystem' <<<"$headers")"
# The resource types, the first level of the resource directory: icon (3), group icon (14),
# version (16) and manifest (24).
types=$(sed -n '/The .rsrc Resource Directory section/,$p' <<<"$headers" |
  grep -oP '^[0-9a-f]{3}   Entry: ID: 0x\K[0-9a-f]+' | while read -r id; do echo $((16#$id)); done |
  sort -n | tr '\n' ' ')
[[ $types == "3 14 16 24 " ]] || fail "resource types are $types, not icon, group icon, version and manifest"
icons=$(sed -n '/The .rsrc Resource Directory section/,$p' <<<"$headers" |
  awk '/^[0-9a-f][0-9a-f][0-9a-f]   Entry: ID: 0x000003,/ {on=1; next} /^[0-9a-f][0-9a-f][0-9a-f]   Entry/ {on=0} on && /^[0-9a-f][0-9a-f][0-9a-f]     Entry/ {n++} END {print n+0}')
[[ $icons == 10 ]] || fail "the icon holds $icons pictures, not the 10 sizes from 16 to 256 pixels"

"$objcopy" -O binary --only-section=.rsrc "$exe" "$dir/rsrc"
# Version texts are UTF-16; the manifest is UTF-8.
texts=$(strings -el "$dir/rsrc")
for value in "KERBO.EXE" "$version.0" "Orvane" "Kerbo"; do
  grep -qxF -- "$value" <<<"$texts" || fail "the version resource lacks \"$value\""
done
has() { grep -qaF -- "$1" "$dir/rsrc"; }
for part in 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' \
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' '>PerMonitorV2</dpiAwareness>' \
  '>UTF-8</activeCodePage>' 'requestedExecutionLevel level="asInvoker"'; do
  has "$part" || fail "the manifest lacks $part"
done

output=$("$launcher" "$exe" --version 2>&1) || fail "--version failed: $output"
[[ ${output%$'\r'} == "Kerbo $version" ]] || fail "--version printed: $output"
output=$("$launcher" "$exe" --help 2>&1) || fail "--help failed: $output"
grep -q '^Usage: kerbo' <<<"$output" || fail "--help printed: $output"
echo "test_windows_exe: a graphical program with its icon, version and manifest"
