#!/usr/bin/env bash
# Checks the demo's server script as a user's desktop session runs it: it finds Dovecot with a
# user's PATH, which leaves /usr/sbin out; and where Dovecot or openssl is not installed it
# names the packages to install instead of failing with no reason.
#
#   check-demo-server.sh DOVECOT_FIXTURE
set -euo pipefail
fixture=$(realpath "$1")
work=$(mktemp -d)
trap 'bash "$fixture" stop "$work/found" 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
user_path=/usr/local/bin:/usr/bin:/bin:/usr/games

fail() {
    echo "demo server: FAILED: $*"
    failures=$((failures + 1))
}

mkdir "$work/found"
if PATH=$user_path bash "$fixture" start "$work/found" 2>"$work/found.log"; then
    grep -q '^IMAP_PORT=[0-9]' "$work/found/ports" || fail "no ports after a start"
    bash "$fixture" stop "$work/found"
else
    fail "the server does not start with a user's PATH: $(tail -n 3 "$work/found.log")"
fi

# A server whose owner ends without stopping it stops by itself, also on a busy machine, where
# Dovecot's pid file comes late (two busy loops share the one core with the start).
mkdir "$work/owned"
sleep 600 &
owner=$!
busy=()
for _ in 1 2; do
    taskset -c 0 sh -c 'while :; do :; done' &
    busy+=($!)
done
started=0
KERBO_FIXTURE_OWNER=$owner taskset -c 0 bash "$fixture" start "$work/owned" 2>"$work/owned.log" &&
    started=1
kill "$owner" "${busy[@]}"
owned_server_runs() { pgrep -f "dovecot -c $work/owned/dovecot.conf" >/dev/null; }
if ((started == 0)); then
    fail "the owned server did not start: $(tail -n 3 "$work/owned.log")"
else
    for ((tries = 0; tries < 100; tries++)); do
        owned_server_runs || break
        sleep 0.1
    done
    if owned_server_runs; then
        fail "the server outlived its owner by 10 s"
        bash "$fixture" stop "$work/owned"
    fi
fi

# Each program is hidden behind a file that is not executable, in a mount namespace of this
# check only.
hide_and_start() {
    local dir=$1 program
    shift
    for program in "$@"; do
        program=$(PATH=$PATH:/usr/sbin:/sbin command -v "$program")
        mount --bind /dev/null "$program"
    done
    ! PATH=$user_path bash "$fixture" start "$dir"
}
export -f hide_and_start
export fixture user_path
if ! unshare -r -m true 2>/dev/null; then
    echo "demo server: no mount namespace here; the missing programs are not checked"
else
    for hidden in "dovecot:dovecot-imapd" "openssl:openssl" "dovecot openssl:dovecot-imapd openssl"; do
        dir=$work/missing-${hidden%%:*}
        dir=${dir// /-}
        mkdir "$dir"
        # shellcheck disable=SC2086 # the hidden programs are one word each
        unshare -r -m bash -c 'hide_and_start "$@"' _ "$dir" ${hidden%%:*} 2>"$dir.log" ||
            fail "the server starts or the check fails with ${hidden%%:*} hidden: $(cat "$dir.log")"
        named=$(tr '\n' ' ' <"$dir/missing" 2>/dev/null) || true
        [[ $named == "${hidden#*:} " ]] ||
            fail "with ${hidden%%:*} hidden, the missing packages named are '$named'"
    done
fi

((failures == 0)) || { echo "demo server: $failures failed"; exit 1; }
echo "demo server: all checks passed"
