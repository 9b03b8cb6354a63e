#!/bin/sh
# Runs a test with a private system bus on which a fake logind, and with "networkmanager" a fake
# NetworkManager, own their names (fake-system-services.py).
#     with-system-bus.sh networkmanager|none TEST...
services=$1
shift
work=$(mktemp -d)
trap 'kill "$service" 2>/dev/null; kill "$(cat "$work/bus.pid")" 2>/dev/null; rm -rf "$work"' EXIT
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --fork --print-pid >"$work/bus.pid" || exit 1
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system_bus"
[ "$services" = networkmanager ] || services=
/usr/bin/python3 "$(dirname "$0")/fake-system-services.py" "$work/ready" $services &
service=$!
for _ in $(seq 100); do
    [ -e "$work/ready" ] && break
    sleep 0.1
done
[ -e "$work/ready" ] || { echo "the fake system services did not start"; exit 1; }
KERBO_TEST_NETWORKMANAGER=${services:-none} "$@"
status=$?
exit $status
