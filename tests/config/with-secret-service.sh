#!/bin/sh
# Runs a test inside a private D-Bus session with an unlocked Secret Service (gnome-keyring,
# its keyrings under the test's own XDG_DATA_HOME) and tells the test so through
# KERBO_TEST_SECRET_SERVICE=1. Where either program is missing the test runs as it is and
# skips its Secret Service cases. The keyring daemon ends with the session bus.
if [ -z "$KERBO_PRIVATE_SESSION" ] && command -v dbus-run-session >/dev/null 2>&1 &&
    command -v gnome-keyring-daemon >/dev/null 2>&1; then
    KERBO_PRIVATE_SESSION=1 exec dbus-run-session -- sh "$0" "$@"
fi
if [ -n "$KERBO_PRIVATE_SESSION" ] &&
    printf 'kerbo-test-keyring' | gnome-keyring-daemon --daemonize --unlock --components=secrets \
        >/dev/null 2>&1; then
    KERBO_TEST_SECRET_SERVICE=1
    export KERBO_TEST_SECRET_SERVICE
fi
exec "$@"
