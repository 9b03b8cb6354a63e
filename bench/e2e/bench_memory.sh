#!/usr/bin/env bash
# The real kerbo binary under Xvfb with a tray host, against a private Dovecot:
#   - resident memory, idle after its first poll, with 1 and with 32 configurations
#     (one account each, so 32 connections);
#   - the delay from a delivery to the title "Kerbo - NEW Mail" with Query Time 1, the
#     message delivered right after a poll (the worst case of the poll path).
#
#   bench_memory.sh KERBO SETTINGS_TOOL FIXTURE
set -euo pipefail
kerbo=$1 settings_tool=$2 fixture=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../bench-session.sh
source "$here/../bench-session.sh"

password=bench
start_bench_session "$fixture" 32 "$password"

# Starts Kerbo over fresh settings with the given number of configurations and waits for
# the end of its first poll.
start_kerbo() {
    rm -rf "$XDG_CONFIG_HOME/Orvane"
    printf '%s\n' "$password" | "$settings_tool" "$IMAP_PORT" user "$1"
    "$kerbo" >"$work/kerbo.log" 2>&1 &
    kerbo_pid=$!
    wait_for 60 has_window_titled "Kerbo - NO NEW Mail"
}

stop_kerbo() {
    kill "$kerbo_pid"
    wait "$kerbo_pid" 2>/dev/null || true
    kerbo_pid=
}


for count in 1 32; do
    start_kerbo "$count"
    sleep 5 # idle: nothing but the timers
    connections=$(ss -tn state established "( dport = :$IMAP_PORT )" | tail -n +2 | wc -l)
    echo "memory, $count configurations: VmRSS $(status_kib "$kerbo_pid" VmRSS) KiB," \
        "VmHWM $(status_kib "$kerbo_pid" VmHWM) KiB, $connections connections"
    stop_kerbo
done

start_kerbo 1
printf 'From: bench@kerbo.invalid\r\nSubject: bench\r\n\r\nhello\r\n' >"$work/message.eml"
bash "$fixture" deliver "$work/dovecot" user1 "$work/message.eml"
delivered=$(date +%s%N)
main=$(window_titled "Kerbo - NO NEW Mail")
wait_for 90 title_is "$main" "Kerbo - NEW Mail"
announced=$(date +%s%N)
awk -v ns=$((announced - delivered)) \
    'BEGIN { printf "poll path, Query Time 1: delivery to \"Kerbo - NEW Mail\" in %.2f s\n", ns / 1e9 }'
stop_kerbo
