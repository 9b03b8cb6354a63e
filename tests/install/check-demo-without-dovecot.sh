#!/usr/bin/env bash
# Kerbo's first start where Dovecot, which the package only suggests, is not installed: the
# demo does not start, Kerbo shows why and runs on, and ended by a signal meanwhile (as at
# the end of a desktop session) it leaves no demo files behind.
#
#   check-demo-without-dovecot.sh KERBO
set -euo pipefail
kerbo=$(realpath "$1")
if ! unshare -r -m true 2>/dev/null; then
    echo "demo without dovecot: no mount namespace here; not checked"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/home" "$work/config" "$work/data"
mkdir -m 0700 "$work/run"

# In a mount namespace of this check only, dovecot is hidden behind a file that cannot run.
# Then Kerbo starts with nothing stored, and a demo directory that appears is the failed
# start's.
unshare -r -m bash -s "$kerbo" "$work" >"$work/log" 2>&1 <<'INNER' || true
kerbo=$1 work=$2
mount --bind /dev/null "$(PATH=$PATH:/usr/sbin:/sbin command -v dovecot)"
export TMPDIR=$work/tmp HOME=$work/home XDG_CONFIG_HOME=$work/config
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
export QT_QPA_PLATFORM=offscreen DISPLAY=:kerbo-check KERBO_KEY_BACKEND=file
"$kerbo" &
pid=$!
for _ in $(seq 100); do
    grep -q 'not installed: dovecot-imapd' "$work/log" 2>/dev/null && break
    sleep 0.1
done
sleep 0.5
kill -0 "$pid" && echo "kerbo runs on"
kill -TERM "$pid"
wait "$pid"
echo "kerbo ended: $?"
INNER

failures=0
fail() {
    echo "demo without dovecot: FAILED: $*"
    failures=$((failures + 1))
}
grep -q 'not installed: dovecot-imapd' "$work/log" || fail "no word of the missing package"
grep -qx 'kerbo runs on' "$work/log" || fail "kerbo did not run on after the failed demo"
left=$(find "$work/tmp" -mindepth 1 | head -5)
[[ -z $left ]] || fail "the failed demo left files behind: $left"
((failures == 0)) || { cat "$work/log"; echo "demo without dovecot: $failures failed"; exit 1; }
echo "demo without dovecot: all checks passed"
