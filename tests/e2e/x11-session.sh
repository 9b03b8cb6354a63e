# Shell pieces shared by the end-to-end test and the end-to-end benchmarks: a private
# environment with its own X server, and reading Kerbo's windows from that server.
# Source it; it defines functions only.

# Makes HOME, the XDG directories and XDG_RUNTIME_DIR private to $1 and starts Xvfb there;
# sets DISPLAY and xvfb_pid. Kerbo then reads and writes only files under $1.
start_private_session() {
    local work=$1
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
    export XDG_RUNTIME_DIR=$work/run
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    # Xvfb writes its display number when it is ready. One that then takes no connection (seen
    # once in a while where many test servers start and stop at once) is replaced by another.
    local attempt
    for attempt in 1 2 3; do
        Xvfb -displayfd 1 -nolisten tcp -screen 0 800x600x24 >"$work/display" 2>"$work/xvfb.log" &
        xvfb_pid=$!
        if wait_for 10 test -s "$work/display"; then
            export DISPLAY=:$(head -n1 "$work/display")
            wait_for 5 xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
            echo "e2e: the X server on $DISPLAY takes no connection (attempt $attempt)" >&2
        fi
        stop_private_session
    done
    return 1
}

# The outer half of an end-to-end run: a private session in a new folder ($work) and a private
# Dovecot (FIXTURE, the fixture script) whose user "kerbo" has a random $password; its ports are
# in the environment. Both stop, and the folder goes, when the script exits.
start_e2e_world() {
    fixture=$1
    work=$(mktemp -d)
    chmod 0755 "$work"
    trap 'bash "$fixture" stop "$work/dovecot" 2>/dev/null || true; stop_private_session; rm -rf "$work"' EXIT
    start_private_session "$work" || { echo "e2e: Xvfb did not start"; exit 1; }
    mkdir -p "$work/dovecot"
    password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
    printf 'kerbo\t%s\n' "$password" >"$work/dovecot/users"
    KERBO_FIXTURE_OWNER=$$ bash "$fixture" start "$work/dovecot"
    # shellcheck disable=SC1091
    source "$work/dovecot/ports"
    export KERBO_EXTRA_CA_FILE=$work/dovecot/ca.crt
}

# Ends the run as failed: the reason, what the X server said, and a picture of the screen in
# $artifacts/NAME-failure.png.
fail_e2e() {
    local picture=$1
    shift
    echo "e2e: FAILED: $*"
    [[ -s ${work:-}/xvfb.log ]] && sed 's/^/Xvfb: /' "$work/xvfb.log"
    import -window root "$artifacts/$picture-failure.png" 2>/dev/null || true
    echo "0 passed, 1 failed"
    exit 1
}

stop_private_session() {
    [[ -n ${xvfb_pid:-} ]] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
}

# Waits until the command succeeds, for at most the given seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# A tray host at the bottom right of the screen; sets trayer_pid.
start_tray_host() {
    trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel \
        --height 32 --transparent false --tint 0x404040 >/dev/null 2>&1 &
    trayer_pid=$!
    wait_for 10 xdotool search --name '^panel$' >/dev/null
}

title_is() { [[ $(xdotool getwindowname "$1" 2>/dev/null) == "$2" ]]; }

# The first visible window of process $kerbo_pid whose title is exactly the text
# (xdotool's own search ignores case, and Kerbo's titles differ only in case).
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
