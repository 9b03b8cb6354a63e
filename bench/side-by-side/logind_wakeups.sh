#!/usr/bin/env bash
# Wake-ups of Kerbo (one configuration in IDLE) where logind is on the system bus and where
# there is no system bus, side by side over the same idle stretch. Machines without a system
# bus (containers, CI) get a private one with a stand-in that owns logind's name.
#
#   logind_wakeups.sh KERBO SETTINGS_TOOL FIXTURE [SECONDS]
set -euo pipefail
kerbo=$1 settings_tool=$2 fixture=$3 seconds=${4:-180}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../bench-session.sh
source "$here/../bench-session.sh"

start_bench_session "$fixture" 1 bench
unset KERBO_EXTRA_CA_FILE
fingerprint=$(openssl x509 -in "$work/dovecot/server.crt" -outform DER | sha256sum)
for bus in logind none; do
    XDG_CONFIG_HOME=$work/config-$bus "$settings_tool" "$IMAP_PORT" user 1 "Query Time=30" \
        FlashWindow=0 "TrustedCertificate=${fingerprint%% *}" <<<bench
done
sed "s|@SOCKET@|$work/system_bus|" >"$work/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --fork --print-pid >"$work/bus.pid"
logind_pid=
stop_bus() {
    [[ -n $logind_pid ]] && kill "$logind_pid" 2>/dev/null
    kill "$(cat "$work/bus.pid")" 2>/dev/null || true
    bench_cleanup
}
trap stop_bus EXIT
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus
/usr/bin/python3 "$here/fake_logind.py" >"$work/logind.log" 2>&1 &
logind_pid=$!
wait_for 10 grep -q owned "$work/logind.log" || { cat "$work/logind.log"; exit 1; }

XDG_CONFIG_HOME=$work/config-logind "$kerbo" >/dev/null 2>&1 &
kerbo_pid=$!
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no_bus XDG_CONFIG_HOME=$work/config-none "$kerbo" \
    >/dev/null 2>&1 &
bare_pid=$! # ended with the session like the bare window of the other benchmarks
sleep 10 # both logged in and in IDLE

# Voluntary and nonvoluntary context switches of all threads of the process.
wakeups() {
    cat /proc/"$1"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }'
}
with=$(wakeups "$kerbo_pid") without=$(wakeups "$bare_pid")
sleep "$seconds"
echo "over $seconds idle seconds: logind on the system bus $(($(wakeups "$kerbo_pid") - with))" \
    "wake-ups, no system bus $(($(wakeups "$bare_pid") - without)) wake-ups"
