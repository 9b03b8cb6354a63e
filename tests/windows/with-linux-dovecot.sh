#!/usr/bin/env bash
# Runs a Windows test under Wine against a private Dovecot on the Linux side, which a Windows
# program cannot start itself:
#   with-linux-dovecot.sh FIXTURE LAUNCHER EXE [ARGS...]
# FIXTURE is app/demo-server.sh, LAUNCHER the build tree's wine-run.sh. The test
# finds the ports and the CA in KERBO_DOVECOT_IMAP_PORT, KERBO_DOVECOT_IMAPS_PORT and
# KERBO_EXTRA_CA_FILE; its users are "tls" and "arrivals", both with the password "secret".
set -euo pipefail
fixture=$1
shift
dir=$(mktemp -d)
# Dovecot's own users must be able to reach the server's files.
chmod 0755 "$dir"
trap 'bash "$fixture" stop "$dir" >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
printf 'tls\tsecret\narrivals\tsecret\n' >"$dir/users"
KERBO_FIXTURE_OWNER=$$ bash "$fixture" start "$dir" >/dev/null
# shellcheck source=/dev/null
source "$dir/ports"
export KERBO_DOVECOT_IMAP_PORT=$IMAP_PORT KERBO_DOVECOT_IMAPS_PORT=$IMAPS_PORT
# As Wine names the file: the Linux root is drive Z:.
export KERBO_DOVECOT_CERTIFICATE="Z:${dir//\//\\}\\server.crt"
"$@"
