#!/usr/bin/env bash
# Kerbo on Wayland: the real program on a headless Weston, with no X server to fall back to,
# watching a private Dovecot, beside a StatusNotifierItem host on a private session bus. Its
# tray icon registers with the host and exports its menu over D-Bus; a delivered message
# shows in the icon's tip; choosing Exit in the exported menu ends the program cleanly.
#
#   e2e_wayland.sh KERBO SETTINGS_TOOL FIXTURE ARTIFACTS
set -euo pipefail

if [[ ${1:-} != --inner ]]; then
    kerbo=$1 settings_tool=$2 fixture=$3 artifacts=$4
    for tool in weston dbus-run-session gdbus dovecot doveadm gnome-keyring-daemon; do
        command -v "$tool" >/dev/null || { echo "wayland: $tool is missing"; exit 1; }
    done
    mkdir -p "$artifacts"
    # shellcheck source=x11-session.sh
    source "$(dirname "$0")/x11-session.sh"
    start_e2e_world "$fixture"
    # The X server of the world stays unused: Kerbo must not reach it.
    unset DISPLAY
    printf '%s\n' "$password" | dbus-run-session -- "$0" --inner "$kerbo" "$settings_tool" \
        "$fixture" "$artifacts" "$work" "$IMAP_PORT"
    exit $?
fi

shift
kerbo=$1 settings_tool=$2 fixture=$3 artifacts=$4 work=$5 port=$6
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x11-session.sh
source "$here/x11-session.sh"
read -r password
printf 'kerbo-e2e-keyring' | gnome-keyring-daemon --daemonize --unlock --components=secrets \
    >/dev/null
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

fail() {
    echo "wayland: FAILED: $*"
    [[ -s $artifacts/kerbo-wayland.log ]] && sed 's/^/kerbo: /' "$artifacts/kerbo-wayland.log"
    [[ -s $work/weston.log ]] && tail -n 20 "$work/weston.log" | sed 's/^/weston: /'
    echo "0 passed, 1 failed"
    exit 1
}

printf '%s\n' "$password" | "$settings_tool" "$port" kerbo 0 || fail "settings not written"

# Debian's Python, which has the D-Bus and GLib modules.
/usr/bin/python3 "$here/status-notifier-host.py" "$work/items" >"$work/host.log" 2>&1 &
pids+=($!)
wait_for 10 grep -qx ready "$work/host.log" || fail "the StatusNotifierItem host did not start"

export WAYLAND_DISPLAY=kerbo-e2e
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 \
    --width=1024 --height=768 >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start"

# Under the sanitizer build, what Qt's libraries keep to the end is no leak of Kerbo's; whole
# stacks (Qt has no frame pointers) name where they come from.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
    LSAN_OPTIONS="suppressions=$here/wayland-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    QT_QPA_PLATFORM=wayland "$kerbo" >"$artifacts/kerbo-wayland.log" 2>&1 &
kerbo_pid=$!
pids+=("$kerbo_pid")

wait_for 15 test -s "$work/items" || fail "no tray icon registered with the host"
read -r service path <"$work/items"

property() {
    gdbus call --session --dest "$service" --object-path "$path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1" 2>/dev/null
}
tip_says() { property ToolTip | grep -qF "$1"; }

# The item may answer for its properties a moment after it registered, on a busy machine.
menu_path() { property Menu | grep -o "objectpath '[^']*'" | cut -d"'" -f2; }
wait_for 10 menu_path >/dev/null || fail "the icon has no Menu property"
menu=$(menu_path)
[[ -n $menu && $menu != /NO_DBUSMENU ]] || fail "the icon exports no menu (Menu is '$menu')"

# The first poll finds the mailbox empty; a delivered message shows once a click on the icon
# (the host's Activate) has checked.
wait_for 20 tip_says "No New Mail" || fail "no first poll: the tip is $(property ToolTip)"
printf 'From: e2e@kerbo.invalid\r\nSubject: on Wayland\r\n\r\nhello\r\n' >"$work/message.eml"
bash "$fixture" deliver "$work/dovecot" kerbo "$work/message.eml" || fail "delivery failed"
gdbus call --session --dest "$service" --object-path "$path" \
    --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null || fail "the icon took no click"
wait_for 20 tip_says "NEW Mail" || fail "the message was not announced: the tip is $(property ToolTip)"

# The menu as the host reads it: the items of the tray menu, Exit among them.
layout=$(gdbus call --session --dest "$service" --object-path "$menu" \
    --method com.canonical.dbusmenu.GetLayout 0 5 '[]') || fail "the menu cannot be read"
for item in "&Open" "O&ptions" "&Check New Mail" "Re&set All Counters" "&Exit"; do
    # dbusmenu marks mnemonics with '_', not '&'.
    grep -qF "'${item//&/_}'" <<<"$layout" || fail "the exported menu lacks $item: $layout"
done
exit_id=$(grep -oE "\(([0-9]+), \{[^}]*'label': <'_Exit'>" <<<"$layout" | grep -oE '^\([0-9]+' | tr -d '(')
[[ -n $exit_id ]] || fail "no id for Exit in $layout"
gdbus call --session --dest "$service" --object-path "$menu" \
    --method com.canonical.dbusmenu.Event "$exit_id" clicked '<0>' 0 >/dev/null ||
    fail "the menu did not take the click"
wait_for 10 bash -c "! kill -0 $kerbo_pid 2>/dev/null" || fail "Kerbo did not end on Exit"
status=0
wait "$kerbo_pid" || status=$?
((status == 0)) || fail "Kerbo ended with status $status"
echo "1 passed, 0 failed"
