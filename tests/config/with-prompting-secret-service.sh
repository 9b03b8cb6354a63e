#!/bin/sh
# Runs a test in a private D-Bus session whose Secret Service has no keyring yet and asks the
# user to create one when the first secret is stored; the user answers (accept or dismiss)
# after 7 seconds, longer than Kerbo waits for a service that does not answer at all.
#     with-prompting-secret-service.sh accept|dismiss TEST...
if [ -z "$KERBO_PRIVATE_SESSION" ]; then
    KERBO_PRIVATE_SESSION=1 exec dbus-run-session -- sh "$0" "$@"
fi
answer=$1
shift
ready=$(mktemp -u)
/usr/bin/python3 "$(dirname "$0")/prompting-secret-service.py" "$ready" 7 "$answer" &
service=$!
for _ in $(seq 100); do
    [ -e "$ready" ] && break
    sleep 0.1
done
rm -f "$ready"
KERBO_TEST_PROMPT_ANSWER=$answer "$@"
status=$?
kill "$service"
exit $status
