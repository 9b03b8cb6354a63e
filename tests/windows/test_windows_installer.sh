#!/usr/bin/env bash
# The Windows installer under Wine. A silent install into a new folder puts the program, its
# Start menu entry, its start at login and its full uninstall entry in place, and the uninstaller
# takes all of it away again, folder and all. Into a folder that holds files of the user's own in
# bin\ and share\, an install over a Kerbo that runs ends it and replaces its program, keeps the
# settings, and the uninstaller leaves the user's files, the folder and a start at login of
# another copy where they were. The installer carries its icon and version.
#   test_windows_installer.sh SETUP LAUNCHER WINEPREFIX VERSION OBJDUMP OBJCOPY STAGE
set -euo pipefail
setup=$1
launcher=$2
prefix=$3
version=$4
objdump=$5
objcopy=$6
stage=$7
fail() {
  echo "test_windows_installer: $*" >&2
  exit 1
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kerbo'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
settings_key='HKCU\Software\Orvane\Kerbo'
reg_query() { "$launcher" reg query "$@" 2>/dev/null | tr -d '\r'; }
# The data of one value, as reg prints it.
reg_value() { reg_query "$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
shortcut() { find "$prefix/drive_c/users" -path '*Start Menu/Programs/Kerbo.lnk' | head -1; }
work=$(mktemp -d)
kerbo_pid=
cleanup() {
  # A Kerbo left running is the Wine process the launcher started.
  if [[ -n $kerbo_pid ]]; then
    kill $(pgrep -P "$kerbo_pid") "$kerbo_pid" 2>/dev/null
  fi
  rm -rf "$work" "$prefix/drive_c/KerboTest"
  "$launcher" reg delete "$settings_key" /v KerboInstallerTest /f >/dev/null 2>&1 || true
}
trap cleanup EXIT
rm -rf "$prefix/drive_c/KerboTest"

# The installer's own icon and version.
headers=$("$objdump" -p "$setup")
for type in 0x000003 0x00000e 0x000010; do
  grep -qP "^[0-9a-f]{3}   Entry: ID: $type," <<<"$headers" ||
    fail "the installer has no resource of type $type (icon, group icon, version)"
done
"$objcopy" -O binary --only-section=.rsrc "$setup" "$work/rsrc"
strings -el "$work/rsrc" | grep -qxF "$version.0" || fail "the installer's version is not $version"

# /D, the folder to install to, must come last and unquoted.
install() { "$launcher" "$setup" /S "/D=$1" || fail "the silent install into $1 failed"; }
# The uninstaller copies itself away and returns at once; its copy does the work, and is done
# once the uninstall entry is gone.
uninstall() {
  "$launcher" "$1/uninstall.exe" /S || fail "the silent uninstall failed"
  for _ in $(seq 60); do
    reg_query "$uninstall_key" >/dev/null || return 0
    sleep 1
  done
  fail "the uninstall entry is still there"
}

target='C:\KerboTest\Kerbo'
installed=$prefix/drive_c/KerboTest/Kerbo
install "$target"
[[ -f $installed/bin/kerbo.exe && -f $installed/bin/platforms/qwindows.dll ]] ||
  fail "the program is not in $installed"
[[ -f $installed/share/doc/Kerbo/index.html ]] || fail "the user manual is not installed"
[[ -f $installed/uninstall.exe ]] || fail "no uninstaller"
[[ ! -e $installed/bin/portable ]] || fail "the installed program is portable"
[[ -n $(shortcut) ]] || fail "no Start menu entry"
[[ $(reg_value "$run_key" Kerbo) == "\"$target\\bin\\kerbo.exe\"" ]] || fail "no start at login"
[[ $(reg_value "$uninstall_key" DisplayVersion) == "$version" ]] ||
  fail "no uninstall entry for $version"
expect_value() {
  [[ $(reg_value "$uninstall_key" "$1") == "$2" ]] ||
    fail "the uninstall entry's $1 is \"$(reg_value "$uninstall_key" "$1")\", not \"$2\""
}
expect_value DisplayIcon "$target\\bin\\kerbo.exe,0"
expect_value InstallLocation "$target"
expect_value URLInfoAbout "https://kerbo.example.org/"
expect_value QuietUninstallString "\"$target\\uninstall.exe\" /S"
size=$(reg_value "$uninstall_key" EstimatedSize)
staged=$(du -sk "$stage" | cut -f1)
[[ $((size)) == "$staged" ]] || fail "EstimatedSize is $size, not the $staged KiB installed"

output=$(KERBO_WINEPATH= "$launcher" "$installed/bin/kerbo.exe" --version 2>&1) ||
  fail "the installed program did not start: $output"
[[ ${output%$'\r'} == "Kerbo $version" ]] || fail "--version printed: $output"

uninstall "$installed"
[[ ! -e $installed ]] || fail "$installed is still there: $(ls -R "$installed")"
[[ -z $(shortcut) ]] || fail "the Start menu entry is still there"
reg_query "$run_key" /v Kerbo >/dev/null && fail "the start at login is still there"

# A folder of the user's own, with files of theirs where the program's folders go.
mkdir -p "$installed/bin" "$installed/share"
echo mine >"$installed/bin/mine.txt"
echo mine >"$installed/share/mine.txt"
install "$target"
"$launcher" reg add "$settings_key" /v KerboInstallerTest /t REG_SZ /d kept /f >/dev/null
# The program that runs is not the one the next install brings.
cp "$installed/bin/kerbo.exe" "$work/kerbo.exe"
printf 'an older kerbo.exe' >>"$work/kerbo.exe"
cp "$work/kerbo.exe" "$installed/bin/kerbo.exe"
# On Qt's Windows platform, which the installed folder brings.
KERBO_WINEPATH= "$launcher" "$installed/bin/kerbo.exe" -platform windows >"$work/running.log" 2>&1 &
kerbo_pid=$!
sleep 5
kill -0 "$kerbo_pid" 2>/dev/null || fail "Kerbo did not keep running: $(cat "$work/running.log")"
install "$target"
cmp -s "$installed/bin/kerbo.exe" "$stage/bin/kerbo.exe" ||
  fail "the install over a running Kerbo kept the old kerbo.exe"
for _ in $(seq 20); do
  kill -0 "$kerbo_pid" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$kerbo_pid" 2>/dev/null && fail "the running Kerbo was not ended"
kerbo_pid=
[[ $(reg_value "$settings_key" KerboInstallerTest) == kept ]] || fail "the settings were not kept"

# A start at login of another copy of Kerbo is that copy's.
"$launcher" reg add "$run_key" /v Kerbo /t REG_SZ /d '"C:\Portable\bin\kerbo.exe"' /f >/dev/null
uninstall "$installed"
left=$(cd "$installed" && find . | sort | tr '\n' ' ')
[[ $left == ". ./bin ./bin/mine.txt ./share ./share/mine.txt " ]] ||
  fail "the uninstall left $left, not the user's files alone"
[[ $(reg_value "$run_key" Kerbo) == '"C:\Portable\bin\kerbo.exe"' ]] ||
  fail "the uninstall took another copy's start at login"
"$launcher" reg delete "$run_key" /v Kerbo /f >/dev/null
echo "test_windows_installer: installed, replaced a running Kerbo, uninstalled exactly its own"
