#!/usr/bin/env bash
# Kerbo runs once per user and display, end to end: the real program runs its demo on a
# private X server; a second start brings the hidden window back and in focus and ends with
# status 0 at once, also with /c NAME; after a kill -9 the next start runs, of two starts
# at once exactly one stays, and a start while the running one hangs runs on its own. A
# screenshot is left in ARTIFACTS.
#
#   e2e_second_start.sh KERBO ARTIFACTS
set -euo pipefail

kerbo=$1 artifacts=$2
mkdir -p "$artifacts"
# shellcheck source=x11-session.sh
source "$(dirname "$0")/x11-session.sh"
work=$(mktemp -d)
kerbo_pid= other_pid=
trap 'kill -9 $kerbo_pid $other_pid 2>/dev/null || true; stop_private_session; rm -rf "$work"' EXIT
start_private_session "$work" || { echo "e2e: Xvfb did not start"; exit 1; }

fail() { fail_e2e second-start "$@"; }

# The main window of $kerbo_pid, visible or not: its title starts with "Kerbo - ". (xdotool
# takes a window that meets any one condition unless told --all.)
main_window() {
    local w
    for w in $(xdotool search --all --pid "$kerbo_pid" --name '^Kerbo - ' 2>/dev/null); do
        [[ $(xdotool getwindowname "$w") == "Kerbo - "* ]] && { echo "$w"; return 0; }
    done
    return 1
}
is_viewable() { xwininfo -id "$1" | grep -q "Map State: IsViewable"; }
has_focus() { (($(xdotool getwindowfocus) == $1)); }

# Starts Kerbo again and checks that it ends with status 0 within a few seconds, saying
# nothing on standard output, and that the running one's window comes back in focus.
start_again() {
    local main=$1
    shift
    xdotool windowunmap --sync "$main"
    local started=$SECONDS status=0
    timeout 10 "$kerbo" "$@" >"$work/again.out" 2>&1 || status=$?
    ((status == 0)) || fail "kerbo $* ended with status $status: $(cat "$work/again.out")"
    ((SECONDS - started <= 3)) || fail "kerbo $* took $((SECONDS - started)) s"
    [[ ! -s $work/again.out ]] || fail "kerbo $* said: $(cat "$work/again.out")"
    wait_for 5 is_viewable "$main" || fail "kerbo $* did not bring the window back"
    wait_for 5 has_focus "$main" || fail "kerbo $* did not give the window the focus"
}

start_first() {
    "$kerbo" >>"$artifacts/second-start.log" 2>&1 &
    kerbo_pid=$!
    wait_for 30 main_window >/dev/null || fail "Kerbo did not open its window"
}

: >"$artifacts/second-start.log"
start_first
main=$(main_window)
start_again "$main"
start_again "$main" /c Demo
import -window root "$artifacts/second-start.png"

# A killed Kerbo leaves its socket behind; it does not keep the next start from running.
kill -9 "$kerbo_pid"
wait "$kerbo_pid" 2>/dev/null || true
start_first
start_again "$(main_window)"

# Of two starts at once, one runs and the other hands over to it and ends.
kill -9 "$kerbo_pid"
wait "$kerbo_pid" 2>/dev/null || true
"$kerbo" >>"$artifacts/second-start.log" 2>&1 &
kerbo_pid=$!
"$kerbo" >>"$artifacts/second-start.log" 2>&1 &
other_pid=$!
one_ended() { ! kill -0 "$kerbo_pid" 2>/dev/null || ! kill -0 "$other_pid" 2>/dev/null; }
wait_for 30 one_ended || fail "both starts keep running"
if ! kill -0 "$kerbo_pid" 2>/dev/null; then
    ended=$kerbo_pid kerbo_pid=$other_pid
else
    ended=$other_pid
fi
status=0
wait "$ended" || status=$?
((status == 0)) || fail "the start that handed over ended with status $status"
sleep 1
kill -0 "$kerbo_pid" 2>/dev/null || fail "neither start kept running"
wait_for 30 main_window >/dev/null || fail "the start that won opened no window"

# A Kerbo that hangs holds the socket but answers nothing: the next start says so and runs.
hung_pid=$kerbo_pid
kill -STOP "$hung_pid"
"$kerbo" >"$work/after-hung.out" 2>&1 &
kerbo_pid=$!
other_pid=$hung_pid
wait_for 30 main_window >/dev/null || fail "the start beside a hung Kerbo opened no window"
grep -q "does not answer; this one starts on its own" "$work/after-hung.out" ||
    fail "the start beside a hung Kerbo said: $(cat "$work/after-hung.out")"
kill -CONT "$hung_pid"
echo "1 passed, 0 failed"
