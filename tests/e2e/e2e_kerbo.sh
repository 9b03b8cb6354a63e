#!/usr/bin/env bash
# Kerbo end to end: the real program on a private X server with a tray host, watching a
# private Dovecot with settings of its own. A message is delivered, the tray icon is
# clicked, and the window titles are read from the X server; then Reset All Counters is
# pressed. Screenshots of both moments are left in ARTIFACTS.
#
#   e2e_kerbo.sh KERBO SETTINGS_TOOL FIXTURE ARTIFACTS
#
# Fails when a tool it needs is missing: scripts/setup.sh installs them all.
set -euo pipefail

if [[ ${1:-} != --inner ]]; then
    kerbo=$1 settings_tool=$2 fixture=$3 artifacts=$4
    for tool in Xvfb trayer xdotool xwininfo xprop import dbus-run-session dovecot doveadm; do
        command -v "$tool" >/dev/null || { echo "e2e: $tool is missing"; exit 1; }
    done
    mkdir -p "$artifacts"
    # shellcheck source=x11-session.sh
    source "$(dirname "$0")/x11-session.sh"
    start_e2e_world "$fixture"

    printf '%s\n' "$password" | dbus-run-session -- "$0" --inner "$kerbo" "$settings_tool" \
        "$fixture" "$artifacts" "$work" "$IMAP_PORT"
    exit $?
fi

shift
kerbo=$1 settings_tool=$2 fixture=$3 artifacts=$4 work=$5 port=$6
# shellcheck source=x11-session.sh
source "$(dirname "$0")/x11-session.sh"
read -r password
# An unlocked keyring, as a desktop session has after login; without one, the Secret Service
# would ask on screen for a new keyring and Kerbo would wait for the answer.
printf 'kerbo-e2e-keyring' | gnome-keyring-daemon --daemonize --unlock --components=secrets \
    >/dev/null
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

fail() { fail_e2e e2e "$@"; }

# How many top-level windows of any program have exactly this title.
windows_titled() {
    local w count=0
    for w in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        title_is "$w" "$1" && count=$((count + 1))
    done
    echo "$count"
}

client_started() { (($(windows_titled xlogo) == 1)); }

deliver() {
    printf 'From: e2e@kerbo.invalid\r\nSubject: %s\r\n\r\nhello\r\n' "$1" >"$work/message.eml"
    bash "$fixture" deliver "$work/dovecot" kerbo "$work/message.eml" || fail "delivery failed"
}

tooltip_shown() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$kerbo_pid" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && return 0
    done
    return 1
}

# The mail client is xlogo, recognised by its window title.
printf '%s\n' "$password" |
    "$settings_tool" "$port" kerbo 0 MailClient=xlogo MailClientWindowName=xlogo \
        MailClientForeground=1 "MailClientWorkingDirectory=$work" ||
    fail "settings not written"

start_tray_host || fail "the tray host did not start"
pids+=("$trayer_pid")

"$kerbo" >"$artifacts/kerbo.log" 2>&1 &
kerbo_pid=$!
pids+=("$kerbo_pid")

# The first poll connects, logs in and finds the mailbox empty.
wait_for 15 has_window_titled "Kerbo - NO NEW Mail" || fail "no first poll"
main=$(window_titled "Kerbo - NO NEW Mail")
icon=$(window_titled "Kerbo") || fail "no tray icon embedded in the tray host"

deliver first

# A left click on the tray icon checks at once.
xdotool mousemove --window "$icon" 8 8 click 1
wait_for 15 title_is "$main" "Kerbo - NEW Mail" ||
    fail "title is \"$(xdotool getwindowname "$main")\", not \"Kerbo - NEW Mail\""
wait_for 10 has_window_titled "Kerbo - New Mail" || fail "no new-mail message window"
wait_for 10 client_started || fail "the mail client was not started"
# Resting on the icon shows its tip; the screenshot shows it when the tooltip came.
xdotool mousemove --window "$icon" 10 10
wait_for 5 tooltip_shown || echo "e2e: the tray tip did not show"
import -window root "$artifacts/e2e-new-mail.png"

# Reset All Counters, by its mnemonic in the main window.
xdotool windowfocus --sync "$main"
xdotool key alt+a
wait_for 10 title_is "$main" "Kerbo - No New Mail" ||
    fail "after Reset All the title is \"$(xdotool getwindowname "$main")\""
import -window root "$artifacts/e2e-reset.png"

# More mail: announced again; the running client is raised, not started a second time, and
# the open message window is not doubled.
deliver second
xdotool mousemove --window "$icon" 8 8 click 1
wait_for 15 title_is "$main" "Kerbo - NEW Mail" || fail "the second message was not announced"
(($(windows_titled xlogo) == 1)) || fail "$(windows_titled xlogo) mail client windows"
(($(windows_titled "Kerbo - New Mail") == 1)) || fail "the message window was doubled"

# Escape in the main window ends the program.
xdotool windowfocus --sync "$main"
xdotool key Escape
wait_for 10 bash -c "! kill -0 $kerbo_pid 2>/dev/null" || fail "Kerbo did not end on Escape"
echo "e2e: screenshots in $artifacts"
echo "1 passed, 0 failed"
