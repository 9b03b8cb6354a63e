#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and checks each installed file with the tool
# a desktop checks it with: the menu entry, the software-centre metadata, the manual page, the
# icon theme's pictures, and the program with what it reads beside it.
#
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0

fail() {
    echo "install: FAILED: $*"
    failures=$((failures + 1))
}

for tool in desktop-file-validate appstreamcli mandoc groff man python3; do
    command -v "$tool" >/dev/null || { echo "install: $tool is missing"; exit 1; }
done
cmake --install "$build" --prefix "$prefix" >/dev/null

# Nothing is installed that a user of the program would not need: no tests, headers or
# libraries of the build.
while IFS= read -r file; do
    case ${file#"$prefix"/} in
    bin/kerbo | libexec/kerbo/kerbo_sound.so | libexec/kerbo/kerbo_keyring.so) ;;
    libexec/kerbo/demo-server.sh) ;;
    share/applications/kerbo.desktop) ;;
    share/metainfo/org.example.kerbo.metainfo.xml | share/man/man1/kerbo.1.gz) ;;
    share/icons/hicolor/*/apps/kerbo.png | share/icons/hicolor/scalable/apps/kerbo.svg) ;;
    share/icons/hicolor/*/apps/kerbo-new-mail.png) ;;
    share/icons/hicolor/scalable/apps/kerbo-new-mail.svg) ;;
    share/doc/kerbo/*.html | share/doc/kerbo/*.png | share/doc/kerbo/style.css) ;;
    share/doc/kerbo/copyright | share/doc/kerbo/changelog.gz) ;;
    share/kerbo/translations/kerbo_*.qm) ;;
    *) fail "unexpected file installed: ${file#"$prefix"/}" ;;
    esac
done < <(find "$prefix" -type f -o -type l)

kerbo=$prefix/bin/kerbo
version=$("$kerbo" --version) || fail "the installed kerbo does not run"
[[ $version =~ ^Kerbo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "kerbo --version printed '$version'"
# What the program opens beside itself: the manual from Help, the demo's server script, the
# sound and keyring plugins, its translations.
[[ -f $prefix/share/doc/kerbo/index.html ]] || fail "the user manual is missing"
[[ -f $prefix/libexec/kerbo/kerbo_sound.so ]] || fail "the sound plugin is missing"
[[ -f $prefix/libexec/kerbo/kerbo_keyring.so ]] || fail "the keyring plugin is missing"
[[ -x $prefix/libexec/kerbo/demo-server.sh ]] || fail "the demo's server script is missing"
for language in de fr; do
    [[ -s $prefix/share/kerbo/translations/kerbo_$language.qm ]] ||
        fail "the translation kerbo_$language.qm is missing"
done

desktop=$prefix/share/applications/kerbo.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects kerbo.desktop"
grep -qx 'Exec=kerbo' "$desktop" || fail "the desktop entry does not run kerbo"
grep -qx 'Icon=kerbo' "$desktop" || fail "the desktop entry does not show the kerbo icon"
grep -qx 'Categories=Network;Email;' "$desktop" || fail "the desktop entry's categories"

# The tree check also finds the desktop entry the metadata names as its launcher.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the metadata"

man_page=$prefix/share/man/man1/kerbo.1.gz
mandoc -Tlint -Wwarning "$man_page" || fail "mandoc finds faults in kerbo.1"
groff_messages=$(gzip -dc "$man_page" | groff -man -ww -z 2>&1)
[[ -z $groff_messages ]] || fail "groff warns about kerbo.1: $groff_messages"
# Not on a terminal, man shows the page as plain text.
manual=$(MANWIDTH=200 man -l "$man_page" 2>/dev/null) || fail "man cannot show kerbo.1"
for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
    grep -qx "$section" <<<"$manual" || fail "kerbo.1 has no $section section"
done
# Every option the program's own help names is documented.
for option in $("$kerbo" --help | grep -oE '(^|[ ,])(/|--?)[a-z]+' | tr -d ' ,' | sort -u); do
    grep -qF -- "$option" <<<"$manual" || fail "kerbo.1 does not document $option"
done
for file in .config/Orvane/Kerbo.conf .local/share/Orvane/Kerbo/password.key \
    share/doc/kerbo/index.html; do
    grep -qF -- "$file" <<<"$manual" || fail "kerbo.1 does not name $file"
done

icons=$prefix/share/icons/hicolor
for png in "$icons"/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/kerbo{,-new-mail}.png; do
    size=${png#"$icons"/}
    size=${size%%x*}
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    actual=$(python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n"
print("%dx%d" % struct.unpack(">II", data[16:24]))' "$png" 2>/dev/null) || actual="no PNG"
    [[ $actual == "${size}x$size" ]] || fail "$png is $actual, not ${size}x$size"
done
for svg in kerbo kerbo-new-mail; do
    grep -q '<svg' "$icons/scalable/apps/$svg.svg" || fail "the scalable icon $svg is no SVG"
done

((failures == 0)) || { echo "install: $failures failed"; exit 1; }
echo "install: all checks passed"
