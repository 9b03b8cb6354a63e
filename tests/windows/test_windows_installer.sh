#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts the program, its Start menu entry,
# its start at login and its uninstall entry in place, the installed program starts, and the
# uninstaller takes all of it away again.
#   test_windows_installer.sh SETUP LAUNCHER WINEPREFIX VERSION
set -euo pipefail
setup=$1
launcher=$2
prefix=$3
version=$4
fail() {
  echo "test_windows_installer: $*" >&2
  exit 1
}
target='C:\KerboTest\Kerbo'
installed=$prefix/drive_c/KerboTest/Kerbo
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kerbo'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
reg_query() { "$launcher" reg query "$@" 2>/dev/null | tr -d '\r'; }
shortcut() { find "$prefix/drive_c/users" -path '*Start Menu/Programs/Kerbo.lnk' | head -1; }
rm -rf "$prefix/drive_c/KerboTest"

# /D, the folder to install to, must come last and unquoted.
"$launcher" "$setup" /S "/D=$target" || fail "the silent install failed"
[[ -f $installed/bin/kerbo.exe && -f $installed/bin/platforms/qwindows.dll ]] ||
  fail "the program is not in $installed"
[[ -f $installed/share/doc/Kerbo/index.html ]] || fail "the user manual is not installed"
[[ -f $installed/uninstall.exe ]] || fail "no uninstaller"
[[ -n $(shortcut) ]] || fail "no Start menu entry"
reg_query "$run_key" /v Kerbo | grep -qF "$target\\bin\\kerbo.exe" || fail "no start at login"
reg_query "$uninstall_key" /v DisplayVersion | grep -q "REG_SZ *$version\$" ||
  fail "no uninstall entry for $version"

export KERBO_WINEPATH=
output=$("$launcher" "$installed/bin/kerbo.exe" --version 2>&1) ||
  fail "the installed program did not start: $output"
[[ ${output%$'\r'} == "Kerbo $version" ]] || fail "--version printed: $output"

# The uninstaller copies itself away and returns at once; its copy does the work.
"$launcher" "$installed/uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 60); do
  [[ -e $installed ]] || break
  sleep 1
done
[[ ! -e $installed ]] || fail "$installed is still there: $(ls -R "$installed")"
[[ -z $(shortcut) ]] || fail "the Start menu entry is still there"
reg_query "$run_key" /v Kerbo >/dev/null && fail "the start at login is still there"
reg_query "$uninstall_key" >/dev/null && fail "the uninstall entry is still there"
echo "test_windows_installer: installed, started and uninstalled"
