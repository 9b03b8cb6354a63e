#!/usr/bin/env bash
# Kerbo's first start, end to end: the real program with nothing stored runs its demo and
# offers to add the user's own mailbox; the mailbox is added through the options sheet by
# typing, as a user would; the demo ends and Kerbo watches that mailbox; after a restart the
# configuration is still there and watched. Screenshots are left in ARTIFACTS.
#
#   e2e_first_run.sh KERBO FIXTURE ARTIFACTS
set -euo pipefail

if [[ ${1:-} != --inner ]]; then
    kerbo=$1 fixture=$2 artifacts=$3
    mkdir -p "$artifacts"
    # shellcheck source=x11-session.sh
    source "$(dirname "$0")/x11-session.sh"
    start_e2e_world "$fixture"
    # The key in a file: a keyring of the private session would ask for a password of its own.
    export KERBO_KEY_BACKEND=file
    printf '%s\n' "$password" | dbus-run-session -- "$0" --inner "$kerbo" "$artifacts" \
        "$work" "$IMAP_PORT"
    exit $?
fi

shift
kerbo=$1 artifacts=$2 work=$3 port=$4
# shellcheck source=x11-session.sh
source "$(dirname "$0")/x11-session.sh"
read -r password
kerbo_pid=
trap '[[ -n $kerbo_pid ]] && kill "$kerbo_pid" 2>/dev/null || true' EXIT

fail() { fail_e2e first-run "$@"; }

start_kerbo() {
    "$kerbo" >>"$artifacts/first-run.log" 2>&1 &
    kerbo_pid=$!
}

quit_kerbo() {
    xdotool windowfocus --sync "$1"
    xdotool key Escape
    wait_for 10 bash -c "! kill -0 $kerbo_pid 2>/dev/null" || fail "Kerbo did not end on Escape"
    kerbo_pid=
}

type_into_focus() { xdotool type --delay 20 "$1"; }

: >"$artifacts/first-run.log"
start_kerbo
wait_for 20 has_window_titled "Kerbo - NEW Mail (demo)" || fail "the demo did not announce mail"
grep -q "running its demo" "$artifacts/first-run.log" || fail "the demo did not say so"
[[ ! -e $XDG_DATA_HOME/Orvane ]] || fail "the demo touched the data folder"

# The offer to add the user's own mailbox is the box titled "Kerbo"; Yes opens the options.
offer=
wait_for 10 bash -c 'for w in $(xdotool search --onlyvisible --name "^Kerbo$"); do
    xprop -id "$w" WM_CLASS | grep -q kerbo && [[ $(xdotool getwindowname "$w") == Kerbo ]] &&
    xwininfo -id "$w" | grep -q "Width: [3-9][0-9][0-9]" && exit 0; done; exit 1' ||
    fail "no offer to add a mailbox"
for w in $(xdotool search --onlyvisible --name "^Kerbo$"); do
    xwininfo -id "$w" | grep -q "Width: [3-9][0-9][0-9]" && offer=$w
done
import -window root "$artifacts/first-run-offer.png"
xdotool windowfocus --sync "$offer"
xdotool key alt+y

# The sheet opens on its Configuration page with the name box in focus.
wait_for 10 has_window_titled "Options" || fail "the options sheet did not open"
sheet=$(window_titled "Options")
xdotool windowfocus --sync "$sheet"
type_into_focus "Mine"
# The Server Information page: user name, password, server, port, in tab order.
xdotool key ctrl+Tab
sleep 0.3
type_into_focus "kerbo"
xdotool key Tab
type_into_focus "$password"
xdotool key Tab
type_into_focus "127.0.0.1"
xdotool key Tab ctrl+a
type_into_focus "$port"
import -window root "$artifacts/first-run-sheet.png"
xdotool key Return

# The demo ends and Kerbo watches the user's own mailbox, without a restart.
wait_for 30 has_window_titled "Kerbo - NO NEW Mail" || fail "the own mailbox was not watched"
main=$(window_titled "Kerbo - NO NEW Mail")
grep -qi '^\[Configurations' "$XDG_CONFIG_HOME/Orvane/Kerbo.conf" ||
    fail "nothing stored in the user's settings"
grep -q 'Mine' "$XDG_CONFIG_HOME/Orvane/Kerbo.conf" || fail "the configuration was not stored"
import -window root "$artifacts/first-run-own.png"
quit_kerbo "$main"

# A second start finds the configuration and watches it; no demo.
start_kerbo
wait_for 30 has_window_titled "Kerbo - NO NEW Mail" || fail "the second start did not watch it"
has_window_titled "Kerbo - NO NEW Mail (demo)" && fail "the demo ran again"
quit_kerbo "$(window_titled "Kerbo - NO NEW Mail")"
echo "e2e: screenshots in $artifacts"
echo "1 passed, 0 failed"
