#!/usr/bin/env bash
# Resident memory and CPU time of the real kerbo binary over a stretch of idle minutes with
# 32 configurations waiting in IDLE on a private Dovecot, beside a bare Qt Widgets window
# with a tray icon run in the same X session over the same stretch. Query Time is 30, so no
# poll runs in the stretch: what is measured is the cost of waiting.
#
#   bench_idle_cost.sh KERBO SETTINGS_TOOL FIXTURE BARE_WINDOW [MINUTES]
set -euo pipefail
kerbo=$1 settings_tool=$2 fixture=$3 bare=$4 minutes=${5:-10}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../bench-session.sh
source "$here/../bench-session.sh"

password=bench
start_bench_session "$fixture" 32 "$password"

printf '%s\n' "$password" | "$settings_tool" "$IMAP_PORT" user 32 "Query Time=30"
"$kerbo" >"$work/kerbo.log" 2>&1 &
kerbo_pid=$!
wait_for 60 has_window_titled "Kerbo - NO NEW Mail"
"$bare" >/dev/null 2>&1 &
bare_pid=$!
sleep 5 # both settled: the sessions in IDLE, the bare window shown

# User plus system CPU time of the process in milliseconds.
cpu_ms() {
    local ticks
    ticks=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    echo $((ticks * 1000 / $(getconf CLK_TCK)))
}
idling=$(ss -tn state established "( dport = :$IMAP_PORT )" | tail -n +2 | wc -l)
kerbo_cpu=$(cpu_ms "$kerbo_pid") bare_cpu=$(cpu_ms "$bare_pid")
kerbo_rss=$(status_kib "$kerbo_pid" VmRSS) bare_rss=$(status_kib "$bare_pid" VmRSS)
echo "start: kerbo VmRSS $kerbo_rss KiB, bare window VmRSS $bare_rss KiB, $idling connections"
sleep $((minutes * 60))
kerbo_cpu=$(($(cpu_ms "$kerbo_pid") - kerbo_cpu)) bare_cpu=$(($(cpu_ms "$bare_pid") - bare_cpu))
for who in kerbo bare; do
    pid_var=${who}_pid cpu_var=${who}_cpu
    echo "$who: after $minutes idle minutes VmRSS $(status_kib "${!pid_var}" VmRSS) KiB," \
        "VmHWM $(status_kib "${!pid_var}" VmHWM) KiB, CPU ${!cpu_var} ms"
done
awk -v k="$(status_kib "$kerbo_pid" VmRSS)" -v b="$(status_kib "$bare_pid" VmRSS)" \
    'BEGIN { printf "resident memory: kerbo / bare window = %.2f\n", k / b }'
