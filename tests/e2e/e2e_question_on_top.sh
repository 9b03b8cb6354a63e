#!/usr/bin/env bash
# The first start's question under a stacking window manager (openbox): the real program
# with nothing stored runs its demo and asks whether to add the user's own mailbox. The
# question must be the active window and stacked above Kerbo's other windows, when it opens
# and after the demo's first new-mail window has come up. A screenshot is left in ARTIFACTS.
#
#   e2e_question_on_top.sh KERBO ARTIFACTS
set -euo pipefail

kerbo=$1 artifacts=$2
mkdir -p "$artifacts"
# shellcheck source=x11-session.sh
source "$(dirname "$0")/x11-session.sh"
work=$(mktemp -d)
kerbo_pid='' wm_pid=''
trap 'kill $kerbo_pid $wm_pid 2>/dev/null || true; stop_private_session; rm -rf "$work"' EXIT
start_private_session "$work" || { echo "e2e: Xvfb did not start"; exit 1; }
export KERBO_KEY_BACKEND=file

fail() { fail_e2e question-on-top "$@"; }

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start"

# Kerbo's visible windows, bottom to top, as the window manager stacks them.
kerbo_stack() {
    local w
    for w in $(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*'); do
        xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $kerbo_pid\$" || continue
        xwininfo -id "$w" | grep -q "Map State: IsViewable" && echo "$((w))"
    done
}
active_window() { xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -n1; }

# The question is on top of Kerbo's windows and is the active one.
question_on_top() {
    local question=$1 top
    top=$(kerbo_stack | tail -n1)
    [[ -n $top ]] && ((top == question)) && (($(active_window) == question))
}

describe_stack() {
    local w
    for w in $(kerbo_stack); do echo "  $(xdotool getwindowname "$w")"; done
    echo "  active: $(xdotool getwindowname "$(($(active_window)))" 2>/dev/null)"
}

"$kerbo" >"$artifacts/question-on-top.log" 2>&1 &
kerbo_pid=$!

# The question is the box titled exactly "Kerbo" that stands for the main window (whose own
# title starts as "Kerbo" too).
find_question() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$kerbo_pid" --name '^Kerbo$' 2>/dev/null); do
        title_is "$w" Kerbo && xprop -id "$w" WM_TRANSIENT_FOR | grep -q 'window id' &&
            { echo "$w"; return 0; }
    done
    return 1
}
wait_for 20 find_question >/dev/null || fail "no question on the first start"
question=$(find_question)
wait_for 5 question_on_top "$question" || fail "the question is not on top: $(describe_stack)"

# The demo's first message (it arrives within 30 seconds) opens the new-mail window; the
# question stays on top of it and keeps the focus.
wait_for 40 has_window_titled "Kerbo - New Mail" || fail "the demo's mail did not come"
sleep 0.5
question_on_top "$question" || fail "the new-mail window covers the question: $(describe_stack)"
import -window root "$artifacts/question-on-top.png"

xdotool key Escape
echo "1 passed, 0 failed"
