#!/usr/bin/env bash
# The Windows zip unpacked into a folder of its own runs under Wine with nothing but what it
# holds: no DLL folders on WINEPATH. It is portable: the marker file beside kerbo.exe keeps the
# settings in the folder.
#   test_windows_zip.sh ZIP LAUNCHER VERSION
set -euo pipefail
zip=$1
launcher=$2
version=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
unzip -q "$zip" -d "$dir"
bin=$(echo "$dir"/*/bin)
fail() {
  echo "test_windows_zip: $*" >&2
  exit 1
}
for file in kerbo.exe portable Qt6Core.dll libstdc++-6.dll platforms/qwindows.dll \
  tls/qschannelbackend.dll; do
  [[ -f $bin/$file ]] || fail "$file is missing"
done
for qm in kerbo_de kerbo_fr qtbase_de qtbase_fr; do
  [[ -s $bin/../share/kerbo/translations/$qm.qm ]] || fail "the translation $qm.qm is missing"
done
manual=$bin/../share/doc/Kerbo
[[ -f $manual/index.html ]] || fail "the user manual is missing"
# It speaks of Windows, not of Linux.
grep -qF 'HKEY_CURRENT_USER\Software\Orvane\Kerbo' "$manual/about.html" ||
  fail "the manual does not name the registry key"
grep -qF 'DPAPI' "$manual/about.html" || fail "the manual does not name DPAPI"
grep -qF 'CurrentVersion\Run' "$manual/notifications.html" || fail "the manual lacks the Run value"
if grep -lE '~/\.config|~/\.local|keyring|<b>demo</b>' "$manual"/*.html; then
  fail "the manual speaks of Linux"
fi

export KERBO_WINEPATH=
output=$("$launcher" "$bin/kerbo.exe" --version 2>&1) || fail "kerbo.exe did not start: $output"
[[ ${output%$'\r'} == "Kerbo $version" ]] || fail "--version printed: $output"
# With its window open, on Qt's Windows platform from the zip's own plugin folder, it keeps
# running until it is ended; a missing plugin or DLL ends it at once.
status=0
timeout 15 "$launcher" "$bin/kerbo.exe" -platform windows >"$dir/run.log" 2>&1 || status=$?
[[ $status == 124 ]] || fail "kerbo.exe ended with status $status: $(cat "$dir/run.log")"
echo "test_windows_zip: the zip runs on its own"
