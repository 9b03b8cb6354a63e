#!/usr/bin/env bash
# Kerbo end to end: the real program on a private X server with a tray host, watching a
# private Dovecot with settings of its own. A message is delivered, the tray icon is
# clicked, and the window titles are read from the X server; then Reset All Counters is
# pressed. Screenshots of both moments are left in ARTIFACTS.
#
#   e2e_kerbo.sh KERBO SETTINGS_TOOL FIXTURE ARTIFACTS
#
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail

if [[ ${1:-} != --inner ]]; then
    kerbo=$1 settings_tool=$2 fixture=$3 artifacts=$4
    for tool in Xvfb trayer xdotool xwininfo xprop import dbus-run-session dovecot doveadm; do
        command -v "$tool" >/dev/null || { echo "e2e: $tool is missing, skipped"; exit 77; }
    done
    mkdir -p "$artifacts"
    work=$(mktemp -d)
    chmod 0755 "$work"
    xvfb=
    cleanup() {
        bash "$fixture" stop "$work/dovecot" 2>/dev/null || true
        if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
        rm -rf "$work"
    }
    trap cleanup EXIT

    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
    export XDG_RUNTIME_DIR=$work/run
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/dovecot"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb

    # A private X server; it tells its display number when it is ready.
    Xvfb -displayfd 1 -nolisten tcp -screen 0 800x600x24 >"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do
        [[ -s $work/display ]] && break
        sleep 0.05
    done
    [[ -s $work/display ]] || { echo "e2e: Xvfb did not start"; exit 1; }
    export DISPLAY=:$(head -n1 "$work/display")

    password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
    printf 'kerbo\t%s\n' "$password" >"$work/dovecot/users"
    KERBO_FIXTURE_OWNER=$$ bash "$fixture" start "$work/dovecot"
    # shellcheck disable=SC1091
    source "$work/dovecot/ports"
    export KERBO_EXTRA_CA_FILE=$work/dovecot/ca.crt

    printf '%s\n' "$password" | dbus-run-session -- "$0" --inner "$kerbo" "$settings_tool" \
        "$fixture" "$artifacts" "$work" "$IMAP_PORT"
    exit $?
fi

shift
kerbo=$1 settings_tool=$2 fixture=$3 artifacts=$4 work=$5 port=$6
read -r password
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done' EXIT

fail() {
    echo "e2e: FAILED: $*"
    import -window root "$artifacts/e2e-failure.png" 2>/dev/null || true
    echo "0 passed, 1 failed"
    exit 1
}

# Waits until the command succeeds, for at most the given seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

title_is() { [[ $(xdotool getwindowname "$1" 2>/dev/null) == "$2" ]]; }

# The first visible window of Kerbo whose title is exactly the text (xdotool's own search
# ignores case, and Kerbo's titles differ only in case).
window_titled() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$kerbo_pid" 2>/dev/null); do
        if title_is "$w" "$1"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

has_window_titled() { window_titled "$1" >/dev/null; }

tooltip_shown() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$kerbo_pid" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && return 0
    done
    return 1
}

printf '%s\n' "$password" | "$settings_tool" "$port" kerbo || fail "settings not written"

trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel \
    --height 32 --transparent false --tint 0x404040 >/dev/null 2>&1 &
pids+=($!)
wait_for 10 xdotool search --name '^panel$' >/dev/null || fail "the tray host did not start"

"$kerbo" >"$artifacts/kerbo.log" 2>&1 &
kerbo_pid=$!
pids+=("$kerbo_pid")

# The first poll connects, logs in and finds the mailbox empty.
wait_for 15 has_window_titled "Kerbo - NO NEW Mail" || fail "no first poll"
main=$(window_titled "Kerbo - NO NEW Mail")
icon=$(window_titled "Kerbo") || fail "no tray icon embedded in the tray host"

printf 'From: e2e@kerbo.invalid\r\nSubject: e2e\r\n\r\nhello\r\n' >"$work/message.eml"
bash "$fixture" deliver "$work/dovecot" kerbo "$work/message.eml" || fail "delivery failed"

# A left click on the tray icon checks at once.
xdotool mousemove --window "$icon" 8 8 click 1
wait_for 15 title_is "$main" "Kerbo - NEW Mail" ||
    fail "title is \"$(xdotool getwindowname "$main")\", not \"Kerbo - NEW Mail\""
wait_for 10 has_window_titled "Kerbo - New Mail" || fail "no new-mail message window"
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

# Escape in the main window ends the program.
xdotool windowfocus --sync "$main"
xdotool key Escape
wait_for 10 bash -c "! kill -0 $kerbo_pid 2>/dev/null" || fail "Kerbo did not end on Escape"
echo "e2e: screenshots in $artifacts"
echo "1 passed, 0 failed"
