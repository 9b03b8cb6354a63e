#!/usr/bin/env bash
# The protocol log end to end: the real program, started with --protocol-log FILE under a umask
# that would let anyone read new files, watches a private Dovecot over STARTTLS. A message is
# delivered while the connection waits in IDLE. The log then holds the conversation (LOGIN
# with the user name, SELECT, IDLE and the server's report, DONE) but never the password, and
# only its owner may read it; Escape then ends Kerbo with status 0. The log is left in
# ARTIFACTS as a sample.
#
#   e2e_protocol_log.sh KERBO SETTINGS_TOOL FIXTURE ARTIFACTS
set -euo pipefail

if [[ ${1:-} != --inner ]]; then
    kerbo=$1 settings_tool=$2 fixture=$3 artifacts=$4
    for tool in Xvfb xdotool dbus-run-session dovecot doveadm; do
        command -v "$tool" >/dev/null || { echo "e2e: $tool is missing"; exit 1; }
    done
    mkdir -p "$artifacts"
    # shellcheck source=x11-session.sh
    source "$(dirname "$0")/x11-session.sh"
    start_e2e_world "$fixture"
    printf '%s\n' "$password" | dbus-run-session -- "$0" --inner "$kerbo" "$settings_tool" \
        "$fixture" "$artifacts" "$work" "$IMAP_PORT"
    exit $?
fi

shift
kerbo=$1 settings_tool=$2 fixture=$3 artifacts=$4 work=$5 port=$6
# shellcheck source=x11-session.sh
source "$(dirname "$0")/x11-session.sh"
read -r password
printf 'kerbo-e2e-keyring' | gnome-keyring-daemon --daemonize --unlock --components=secrets \
    >/dev/null
kerbo_pid=
trap '[[ -z $kerbo_pid ]] || kill "$kerbo_pid" 2>/dev/null || true' EXIT

fail() { fail_e2e protocol-log "$@"; }
log=$work/protocol.log
logged() { grep -Eq "$1" "$log" 2>/dev/null; }

printf '%s\n' "$password" | "$settings_tool" "$port" kerbo 0 || fail "settings not written"

(umask 000 && exec "$kerbo" --protocol-log "$log") >"$artifacts/protocol-log-kerbo.log" 2>&1 &
kerbo_pid=$!
wait_for 15 has_window_titled "Kerbo - NO NEW Mail" || fail "no first poll"
wait_for 10 logged '^[^ ]+ \[E2E\] S: \+ idling' || fail "no IDLE in the log"
printf 'From: e2e@kerbo.invalid\r\nSubject: logged\r\n\r\nhello\r\n' >"$work/message.eml"
bash "$fixture" deliver "$work/dovecot" kerbo "$work/message.eml" || fail "delivery failed"
wait_for 15 has_window_titled "Kerbo - NEW Mail" || fail "the delivery was not announced"
wait_for 5 logged ' C: DONE$' || fail "the IDLE did not end in the log"

xdotool windowfocus --sync "$(window_titled "Kerbo - NEW Mail")"
xdotool key Escape
wait_for 10 bash -c "! kill -0 $kerbo_pid 2>/dev/null" || fail "Kerbo did not end on Escape"
status=0
wait "$kerbo_pid" || status=$?
kerbo_pid=
((status == 0)) || fail "Kerbo ended with status $status: $(tail -n 3 "$artifacts/protocol-log-kerbo.log")"
cp "$log" "$artifacts/protocol.log"

at='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12} \[E2E\]'
for line in "$at -- connecting to 127\.0\.0\.1 port $port\$" \
    "$at S: \* OK .*ready" \
    "$at C: a[0-9]+ STARTTLS\$" \
    "$at -- encrypted: TLSv1\.[23], .* \(certificate verified\)\$" \
    "$at C: a[0-9]+ LOGIN \"kerbo\" \*\*\*\$" \
    "$at S: a[0-9]+ OK .*Logged in" \
    "$at C: a[0-9]+ SELECT \"INBOX\"( \(CONDSTORE\))?\$" \
    "$at C: a[0-9]+ IDLE\$" \
    "$at S: \* 1 EXISTS\$" \
    "$at C: DONE\$"; do
    logged "$line" || fail "no line matches: $line"
done
! grep -qF "$password" "$log" || fail "the password is in the protocol log"
! grep -qF "$password" "$artifacts/protocol-log-kerbo.log" || fail "the password is in Kerbo's output"
mode=$(stat -c %a "$log")
[[ $mode == 600 ]] || fail "the protocol log's mode is $mode"
echo "e2e: the protocol log is in $artifacts/protocol.log"
echo "1 passed, 0 failed"
