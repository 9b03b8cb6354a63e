#!/usr/bin/env bash
# Lays out Kerbo for Windows with everything it needs beside it and zips the folder:
#   windows-zip.sh KERBO_EXE QT_PREFIX ZIP TRANSLATIONS
# A cross build has no windeployqt: the Qt and MinGW run-time DLLs and the plugin folders
# are copied here, and the user manual goes where the program looks for it, as do the
# translations (the .qm files in TRANSLATIONS: Kerbo's and Qt's own). The folder is what the
# installer installs; the zip holds it with the file "portable" beside kerbo.exe, which keeps
# its settings in Kerbo.ini there instead of the registry.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$1
qt=$2
zip=$(realpath -m "$3")
translations=$4
triple=x86_64-w64-mingw32
name=$(basename "$zip" .zip)
stage=$(dirname "$zip")/$name
rm -rf "$stage" "$zip"
mkdir -p "$stage/bin" "$stage/share/doc/Kerbo" "$stage/share/kerbo/translations"

cp "$exe" "$stage/bin/"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6Concurrent; do
  cp "$qt/bin/$dll.dll" "$stage/bin/"
done
for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$("$triple-g++-posix" -print-file-name="$runtime")" "$stage/bin/"
done
for plugin in platforms/qwindows.dll tls/qschannelbackend.dll tls/qcertonlybackend.dll \
  styles/qwindowsvistastyle.dll imageformats/qico.dll imageformats/qgif.dll \
  imageformats/qjpeg.dll; do
  mkdir -p "$stage/bin/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$stage/bin/$plugin"
done
cp "$translations"/*.qm "$stage/share/kerbo/translations/"
find "$stage/bin" \( -name '*.exe' -o -name '*.dll' \) -exec "$triple-strip" --strip-unneeded {} +
(cd "$root/docs" && find . \( -name '*.html' -o -name '*.png' -o -name '*.css' \) \
  -exec cp --parents {} "$stage/share/doc/Kerbo/" \;)
# The manual speaks of Windows: the pages' Linux passages go, their Windows ones (kept in
# comments for Linux) show.
find "$stage/share/doc/Kerbo" -name '*.html' -exec sed -i -e '/^<!-- begin linux -->$/,/^<!-- end linux -->$/d' \
  -e '/^<!-- begin windows$/d' -e '/^end windows -->$/d' {} +
if grep -rlE 'begin (linux|windows)|end windows' "$stage/share/doc/Kerbo"; then
  echo "windows-zip.sh: a passage of the manual is not closed" >&2
  exit 1
fi
(cd "$(dirname "$stage")" && zip -qr9 "$zip" "$name")
marker=$(mktemp -d)
trap 'rm -rf "$marker"' EXIT
mkdir -p "$marker/$name/bin"
echo "Kerbo keeps its settings in Kerbo.ini beside this file." >"$marker/$name/bin/portable"
(cd "$marker" && zip -q9 "$zip" "$name/bin/portable")
