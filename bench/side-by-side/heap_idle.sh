#!/usr/bin/env bash
# The heap of the real kerbo binary with 32 configurations waiting in IDLE on a private
# Dovecot (release build, under heaptrack): after the idle stretch the process is killed, so
# that what heaptrack counts as leaked is the heap in use then. Prints heaptrack's summary and
# the allocation sites that hold the most of it.
#
#   heap_idle.sh KERBO SETTINGS_TOOL FIXTURE [IDLE_SECONDS]
set -euo pipefail
kerbo=$1 settings_tool=$2 fixture=$3 idle_seconds=${4:-20}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../bench-session.sh
source "$here/../bench-session.sh"

password=bench
start_bench_session "$fixture" 32 "$password"
# Trusted by fingerprint, as in the side-by-side run: the extra CA file would add the system
# store to every connection.
unset KERBO_EXTRA_CA_FILE
fingerprint=$(openssl x509 -in "$work/dovecot/server.crt" -outform DER | sha256sum)
XDG_CONFIG_HOME=$work/config "$settings_tool" "$IMAP_PORT" user 32 "Query Time=30" \
    FlashWindow=0 "TrustedCertificate=${fingerprint%% *}" <<<"$password"
mkdir -m 0700 "$work/kerbo-run"
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/kerbo-run \
    heaptrack -o "$work/heap" "$kerbo" >"$work/heaptrack.log" 2>&1 &
heaptrack_pid=$!
connections() { ss -tn state established "( dport = :$IMAP_PORT )" | tail -n +2 | wc -l; }
all_in() { (($(connections) >= 32)); }
wait_for 90 all_in
sleep "$idle_seconds"
kerbo_pid=$(pgrep -P "$heaptrack_pid" -x "$(basename "$kerbo")" || true)
[[ -n $kerbo_pid ]] || kerbo_pid=$(pgrep -n -x "$(basename "$kerbo")")
echo "$(connections) connections, VmRSS $(status_kib "$kerbo_pid" VmRSS) KiB"
kill -9 "$kerbo_pid"
kerbo_pid=
wait "$heaptrack_pid" || true
# The summary, then the twelve places that hold the most: the five calls above the allocation.
heaptrack_print -f "$work"/heap.*zst --flamegraph-cost-type leaked -F "$work/stacks" \
    2>/dev/null | grep -E "^(peak heap memory|total memory leaked)"
python3 - "$work/stacks" <<'PLACES'
import collections, sys
held = collections.Counter()
for line in open(sys.argv[1]):
    stack, cost = line.rsplit(" ", 1)
    frames = stack.split(";")[::-1]  # the allocation first
    held[" < ".join(frame.split("(")[0] for frame in frames[1:6])] += int(cost)
for place, size in held.most_common(12):
    print(f"{size / 1024:9.1f} KiB  {place}")
PLACES
