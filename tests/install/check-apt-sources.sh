#!/usr/bin/env bash
# Checks scripts/apt-sources.sh, which finds the entries the Windows toolchain fetches its
# sources with in the machine's apt configuration. From one-line and deb822 sources of a
# made-up configuration (APT_CONFIG): the deb entries of the release become deb-src entries
# with their options; the entry of the release itself serves the next release too; what is
# disabled, commented out, of another distribution or in a file apt does not read is left
# out; apt reads what it writes; no entry of the release at all is a clear failure.
#
#   check-apt-sources.sh SCRIPTS_DIR
set -euo pipefail
scripts=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "apt sources: FAILED: $*"
  failures=$((failures + 1))
}

# A made-up apt configuration in $work/etc and the entries written from it in $work/out.
configure() {
  rm -rf "${work:?}/etc" "${work:?}/out"
  mkdir -p "$work/etc/sources.list.d" "$work/etc/apt.conf.d"
  echo "Dir::Etc \"$work/etc/\";" >"$work/apt.conf"
}
export APT_CONFIG=$work/apt.conf

# Compares a written file with what is expected (standard input).
expect() {
  if ! diff -u - "$work/out/$1" >"$work/diff"; then
    fail "$2:"$'\n'"$(cat "$work/diff")"
  fi
}

# One-line form: options kept, comments and other distributions dropped.
configure
cat >"$work/etc/sources.list" <<'EOF'
# deb file:/srv/commented/debian bookworm main
deb [ signed-by=/usr/share/keyrings/mirror.gpg arch=amd64 ] file:/srv/mirror/debian bookworm main contrib # the mirror
deb file:/srv/mirror/debian  bookworm-updates main
deb-src file:/srv/sources/debian bookworm main
deb file:/srv/mirror/debian-security bookworm-security main
deb file:/srv/third-party/apt nodistro main
EOF
cat >"$work/etc/sources.list.d/old.list.disabled" <<'EOF'
deb file:/srv/disabled/debian bookworm main
EOF
bash "$scripts/apt-sources.sh" "$work/out" bookworm trixie
expect sources.list "one-line entries" <<'EOF'
deb-src [ signed-by=/usr/share/keyrings/mirror.gpg arch=amd64 ] file:/srv/mirror/debian bookworm main contrib
deb-src [ signed-by=/usr/share/keyrings/mirror.gpg arch=amd64 ] file:/srv/mirror/debian trixie main
deb-src file:/srv/mirror/debian bookworm-updates main
deb-src file:/srv/mirror/debian-security bookworm-security main
EOF
expect sources.list.d/system.sources "no deb822 entries" </dev/null

# deb822 form: fields in any case, comments inside a stanza, a key written inline, a stanza
# that is disabled, one that holds deb-src already.
configure
cat >"$work/etc/sources.list.d/debian.sources" <<'EOF'
Types: deb
# a comment inside the stanza
URIs: file:/srv/mirror/debian
Suites: bookworm bookworm-updates bookworm-backports
components: main non-free-firmware
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZq2RnhYJKwYBBAHaRw8BAQdA
 -----END PGP PUBLIC KEY BLOCK-----
Check-Valid-Until: no

Types: deb
URIs: file:/srv/disabled/debian
Suites: bookworm
Components: main
Enabled: no
EOF
cat >"$work/etc/sources.list.d/security.sources" <<'EOF'
Types: deb deb-src
URIs: file:/srv/mirror/debian-security
Suites: bookworm-security
Components: main
EOF
cat >"$work/etc/sources.list.d/other.sources" <<'EOF'
Types: deb
URIs: file:/srv/third-party/apt
Suites: nodistro
Components: main
EOF
bash "$scripts/apt-sources.sh" "$work/out" bookworm trixie
expect sources.list "no one-line entries" </dev/null
expect sources.list.d/system.sources "deb822 entries" <<'EOF'
Types: deb-src
Suites: bookworm bookworm-updates bookworm-backports
URIs: file:/srv/mirror/debian
components: main non-free-firmware
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZq2RnhYJKwYBBAHaRw8BAQdA
 -----END PGP PUBLIC KEY BLOCK-----
Check-Valid-Until: no

Types: deb-src
Suites: trixie
Components: main
URIs: file:/srv/mirror/debian
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZq2RnhYJKwYBBAHaRw8BAQdA
 -----END PGP PUBLIC KEY BLOCK-----
Check-Valid-Until: no

Types: deb-src
Suites: bookworm-security
URIs: file:/srv/mirror/debian-security
Components: main

EOF

# apt reads the entries as meant: the source indices of each suite, from the mirror.
mkdir -p "$work/lists/partial"
if apt-get -q -o Dir::Etc::sourcelist="$work/out/sources.list" \
  -o Dir::Etc::sourceparts="$work/out/sources.list.d" -o Dir::State::Lists="$work/lists" \
  update --print-uris >"$work/uris" 2>&1; then
  for suite in bookworm bookworm-updates bookworm-backports trixie; do
    grep -q "^'file:/srv/mirror/debian/dists/$suite/InRelease'" "$work/uris" ||
      fail "apt would not read $suite from the mirror: $(cat "$work/uris")"
  done
  grep -q "debian-security/dists/bookworm-security/InRelease" "$work/uris" ||
    fail "apt would not read the security suite: $(cat "$work/uris")"
  grep -q "third-party/apt\|disabled" "$work/uris" && fail "apt would read a source left out"
else
  fail "apt does not read the entries: $(cat "$work/uris")"
fi

# Nothing of the release: a failure that says so.
configure
echo "deb file:/srv/third-party/apt nodistro main" >"$work/etc/sources.list"
if bash "$scripts/apt-sources.sh" "$work/out" bookworm trixie 2>"$work/error"; then
  fail "sources without the release were accepted"
else
  grep -q "no apt source of Debian bookworm" "$work/error" ||
    fail "the failure does not say why: $(cat "$work/error")"
fi

((failures == 0)) || { echo "apt sources: $failures failed"; exit 1; }
echo "apt sources: all checks passed"
