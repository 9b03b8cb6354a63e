#!/usr/bin/env bash
# Checks the Debian package: lintian finds no errors; on an empty Debian 12 the package's
# dependencies resolve from the archive and pull nothing that only the build and the tests
# need; and it installs into a throwaway root beside this machine's packages, runs from
# there, and leaves nothing behind when purged.
#
#   check-package.sh KERBO_DEB
# Needs the apt lists of Debian 12 (apt-get update); root is not needed.
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "package: FAILED: $*"
    failures=$((failures + 1))
}

# Errors fail; warnings are shown.
report=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian reports errors"
grep -v 'running with root privileges' <<<"$report" || true

# apt with no package installed at all resolves what a fresh machine would have to fetch.
: >"$work/empty-status"
if apt-get -s -q -o Dir::State::status="$work/empty-status" -o Debug::NoLocking=1 \
    install --no-install-recommends "$deb" >"$work/resolve.log" 2>&1; then
    awk '$1 == "Inst" { print $2 }' "$work/resolve.log" | sort -u >"$work/pulled"
    # Of what the tree installs for building and testing, only the libraries the program
    # loads by itself at run time may come along.
    grep -v -e '^#' -e '^$' "$here/../../scripts/packages.txt" | sort -u |
        grep -vx -e libsecret-1-0 >"$work/build-only"
    pulled_build_only=$(comm -12 "$work/pulled" "$work/build-only" | tr '\n' ' ')
    [[ -z $pulled_build_only ]] || fail "the package pulls build or test packages: $pulled_build_only"
    grep -qx kerbo "$work/pulled" || fail "apt would not install kerbo"
else
    cat "$work/resolve.log"
    fail "the package's dependencies do not resolve"
fi

# What Kerbo loads only where it is installed: Qt's Wayland plugin and Qt's own translations.
recommends=$(dpkg-deb -f "$deb" Recommends)
for wanted in qt6-wayland qt6-translations-l10n; do
    grep -qw -- "$wanted" <<<"$recommends" || fail "the package does not recommend $wanted"
done
contents=$(dpkg-deb -c "$deb")
for language in de fr; do
    grep -q "/usr/share/kerbo/translations/kerbo_$language.qm$" <<<"$contents" ||
        fail "the package lacks the translation kerbo_$language.qm"
done

# A root that knows this machine's packages: dpkg checks the dependencies against them.
root=$work/root
in_root=(dpkg --root="$root" --force-not-root --log=/dev/null)
# The root has the other packages' states without their file lists, which dpkg remarks on.
dpkg_messages() { grep -v 'files list file for package' "$work/dpkg.log" | tail -n 20; }
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/available"
if "${in_root[@]}" --install "$deb" >"$work/dpkg.log" 2>&1; then
    version=$("$root/usr/bin/kerbo" --version 2>&1) || true
    [[ $version == "Kerbo $(dpkg-deb -f "$deb" Version)" ]] ||
        fail "the installed kerbo printed '$version'"
    [[ -f $root/usr/share/applications/kerbo.desktop && -f $root/usr/share/man/man1/kerbo.1.gz ]] ||
        fail "the desktop entry or the manual page is not installed"
    "${in_root[@]}" --purge kerbo >>"$work/dpkg.log" 2>&1 ||
        fail "dpkg cannot purge kerbo: $(dpkg_messages)"
    left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" \
        -not -path "$root/var/lib/dpkg*" | head -5)
    [[ -z $left ]] || fail "purging kerbo leaves files behind: $left"
    ! "${in_root[@]}" -s kerbo >/dev/null 2>&1 || fail "kerbo is still registered"
else
    fail "dpkg cannot install the package: $(dpkg_messages)"
fi

((failures == 0)) || { echo "package: $failures failed"; exit 1; }
echo "package: all checks passed"
