#!/usr/bin/env bash
# Writes the NSIS code that installs exactly the files of the staged folder and notes each of
# them, and each folder the installation makes, in the list the uninstaller works from
# (scripts/windows-installer.nsi):
#   windows-installer-files.sh STAGE OUT.nsh
# Macros written:
#   KERBO_INSTALL_FILES   makes the missing folders (parents first), installs the files and
#                         writes their "F path" lines, then "D path" for each folder it made,
#                         deepest first, to the list open in $KerboList
#   KERBO_QUIT_HELPER     puts kerbo.exe and the DLLs it loads into $PLUGINSDIR\quit, to ask a
#                         running Kerbo to end before anything is replaced
# and defines SIZE_KB, the size of the installed files in KiB.
set -euo pipefail
stage=$(realpath "$1")
out=$2
win() { printf '%s' "${1//\//\\}"; }

mapfile -t folders < <(cd "$stage" && find . -mindepth 1 -type d -printf '%P\n' | sort)
mapfile -t files < <(cd "$stage" && find . -type f -printf '%P\n' | sort)
{
  echo "; Written by scripts/windows-installer-files.sh from $stage; do not edit."
  echo "!define SIZE_KB $(du -sk "$stage" | cut -f1)"
  echo "!macro KERBO_INSTALL_FILES"
  for i in "${!folders[@]}"; do
    dir=$(win "${folders[$i]}")
    echo "  IfFileExists \"\$INSTDIR\\$dir\\*.*\" +3 0"
    echo "    CreateDirectory \"\$INSTDIR\\$dir\""
    echo "    StrCpy \$KerboMade$i 1"
  done
  for file in "${files[@]}"; do
    dir=$(dirname "$file")
    [[ $dir == . ]] && dir= || dir=\\$(win "$dir")
    echo "  SetOutPath \"\$INSTDIR$dir\""
    echo "  File \"$stage/$file\""
    echo "  FileWrite \$KerboList \"F $(win "$file")\$\\r\$\\n\""
  done
  for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
    echo "  StrCmp \$KerboMade$i 1 0 +2"
    echo "    FileWrite \$KerboList \"D $(win "${folders[$i]}")\$\\r\$\\n\""
  done
  echo "!macroend"
  for i in "${!folders[@]}"; do echo "Var KerboMade$i"; done

  echo "!macro KERBO_QUIT_HELPER"
  echo "  SetOutPath \"\$PLUGINSDIR\\quit\""
  for file in "${files[@]}"; do
    [[ $file == bin/kerbo.exe || $file == bin/*.dll && $file != bin/*/* ]] &&
      echo "  File \"$stage/$file\""
  done
  echo "!macroend"
} >"$out"
