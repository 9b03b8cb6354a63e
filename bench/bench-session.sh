# What the benchmarks of the real program share, sourced by them: a private X session with a
# tray host and a private Dovecot with numbered accounts, all stopped and removed on exit,
# together with the programs the benchmark started (kerbo_pid, bare_pid).
# shellcheck source=../tests/e2e/x11-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/x11-session.sh"

kerbo_pid= bare_pid=
bench_cleanup() {
    [[ -n $kerbo_pid ]] && kill "$kerbo_pid" 2>/dev/null || true
    [[ -n $bare_pid ]] && kill "$bare_pid" 2>/dev/null || true
    [[ -n ${trayer_pid:-} ]] && kill "$trayer_pid" 2>/dev/null || true
    bash "$fixture" stop "$work/dovecot" 2>/dev/null || true
    stop_private_session
    rm -rf "$work"
}

# start_bench_session FIXTURE ACCOUNTS PASSWORD: sets work and fixture, starts the X session,
# the tray host and Dovecot with accounts user1..userACCOUNTS, and trusts its CA.
start_bench_session() {
    fixture=$1
    work=$(mktemp -d)
    chmod 0755 "$work"
    trap bench_cleanup EXIT
    start_private_session "$work"
    start_tray_host
    mkdir -p "$work/dovecot"
    for i in $(seq "$2"); do printf 'user%s\t%s\n' "$i" "$3"; done >"$work/dovecot/users"
    KERBO_FIXTURE_OWNER=$$ bash "$fixture" start "$work/dovecot"
    # shellcheck disable=SC1091
    source "$work/dovecot/ports"
    export KERBO_EXTRA_CA_FILE=$work/dovecot/ca.crt
}

# status_kib PID FIELD: a field of /proc/PID/status, such as VmRSS, in KiB.
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
