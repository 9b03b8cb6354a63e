#!/usr/bin/env bash
# Kerbo (release build, 1 and 32 configurations) beside its floors in one run: a bare Qt
# Widgets window with a tray icon, and an independent IMAP client waiting in IDLE on the same
# private Dovecot. Under Xvfb with a tray host; every figure and its ratio to the floor is
# printed by side_by_side.py.
#
#   side_by_side.sh KERBO SETTINGS_TOOL FIXTURE BARE_WINDOW FAIR_FLOOR [IDLE_SECONDS] [DELIVERIES]
#
# IDLE_SECONDS defaults to 600 (ten idle minutes), DELIVERIES to 30; the smoke run
# (`ninja bench_side_by_side_smoke`) takes 30 seconds and 3 deliveries.
set -euo pipefail
kerbo=$1 settings_tool=$2 fixture=$3 bare=$4 floor=$5 idle_seconds=${6:-600} deliveries=${7:-30}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../bench-session.sh
source "$here/../bench-session.sh"

password=bench
start_bench_session "$fixture" 32 "$password"

# Dovecot's certificate is trusted as a user trusts one they accepted, by its fingerprint:
# the extra CA file would add the whole system store to every connection (SIDE_BY_SIDE_CA=1
# keeps it for Kerbo, to measure what that costs). The fair floor always trusts the fingerprint.
fingerprint=$(openssl x509 -in "$work/dovecot/server.crt" -outform DER | sha256sum)
fingerprint=${fingerprint%% *}
trusted=()
if [[ ${SIDE_BY_SIDE_CA:-0} != 1 ]]; then
    unset KERBO_EXTRA_CA_FILE
    trusted=("TrustedCertificate=$fingerprint")
fi
# Query Time 30: no poll runs during the idle stretch, every session waits in IDLE. No flash:
# it holds the title back for its 400 ms on purpose, which would hide the check's own time.
for count in 1 32; do
    XDG_CONFIG_HOME=$work/config$count "$settings_tool" "$IMAP_PORT" user "$count" \
        "Query Time=30" FlashWindow=0 "${trusted[@]}" <<<"$password"
done
python3 "$here/side_by_side.py" "$kerbo" "$bare" "$floor" "$fingerprint" \
    "$here/../push/idle_client.py" "$work" "$IMAP_PORT" "$idle_seconds" "$deliveries" \
    <<<"$password"
