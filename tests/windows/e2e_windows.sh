#!/usr/bin/env bash
# kerbo.exe end to end under Wine on a private X server: it watches the private Dovecot on the
# Linux side with settings written into the registry, a message is delivered, and the window
# titles the X server shows announce it; a second start meanwhile ends at once. A screenshot
# of that moment is left in ARTIFACTS, and one of the notification's balloon beside the icon in
# a tray host (trayer) a moment later.
#   e2e_windows.sh KERBO_EXE SETTINGS_TOOL FIXTURE LAUNCHER WINEPREFIX ARTIFACTS
# It switches the build's Wine prefix to the X11 driver while it runs, so it runs alone.
set -euo pipefail
kerbo=$1 settings_tool=$2 fixture=$3 launcher=$4 prefix=$5 artifacts=$6
mkdir -p "$artifacts"
work=$(mktemp -d)
# Dovecot's own users must be able to reach the server's files.
chmod 0755 "$work"
xvfb_pid=
trayer_pid=
cleanup() {
  [[ -n $trayer_pid ]] && kill "$trayer_pid" 2>/dev/null
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  "$launcher" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f \
    >/dev/null 2>&1 || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  bash "$fixture" stop "$work/dovecot" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "e2e_windows: FAILED: $*"
  import -window root "$artifacts/e2e-windows-failure.png" 2>/dev/null || true
  exit 1
}
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 4))); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}
# Titles compared exactly: they differ only in case.
has_window_titled() { xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\": ("; }

mkdir "$work/dovecot"
password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
printf 'kerbo\t%s\n' "$password" >"$work/dovecot/users"
KERBO_FIXTURE_OWNER=$$ bash "$fixture" start "$work/dovecot" >/dev/null || fail "no Dovecot"
# shellcheck source=/dev/null
source "$work/dovecot/ports"

Xvfb -displayfd 1 -nolisten tcp -screen 0 800x600x24 >"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
# A tray host, for Wine to dock Kerbo's icon in and show its balloon beside.
trayer --SetDockType false >/dev/null 2>&1 &
trayer_pid=$!

WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
"$launcher" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d x11 /f >/dev/null
# Wine's desktop process, started along with the first program, keeps the driver it began with.
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
"$launcher" reg delete 'HKCU\Software\Orvane\Kerbo' /f >/dev/null 2>&1 || true
printf '%s\n' "$password" | "$launcher" "$settings_tool" "$IMAP_PORT" kerbo 0 DesktopNotification=1 ||
  fail "settings not written"
# Under Wine, Schannel finds no issuer with the test CA set: the server's certificate is
# trusted by its fingerprint, as a user trusts one in the certificate dialog.
fingerprint=$(openssl x509 -in "$work/dovecot/server.crt" -noout -fingerprint -sha256 |
  sed 's/.*=//')
"$launcher" reg add 'HKCU\Software\Orvane\Kerbo\Configurations\E2E' /v TrustedCertificate \
  /t REG_SZ /d "$fingerprint" /f >/dev/null

"$launcher" "$kerbo" -platform windows >"$artifacts/kerbo-windows.log" 2>&1 &

# The first poll connects, logs in and finds the mailbox empty.
wait_for 60 has_window_titled "Kerbo - NO NEW Mail" || fail "no first poll"
# A second start finds the first over its named pipe, hands it the request and ends.
status=0
timeout 60 "$launcher" "$kerbo" -platform windows >"$work/again.out" 2>&1 || status=$?
((status == 0)) || fail "a second start ended with status $status: $(cat "$work/again.out")"
printf 'From: e2e@kerbo.invalid\r\nSubject: first\r\n\r\nhello\r\n' >"$work/message.eml"
bash "$fixture" deliver "$work/dovecot" kerbo "$work/message.eml" || fail "delivery failed"
# IDLE announces it at once; the next poll, a Query Time of one minute on, at the latest.
wait_for 90 has_window_titled "Kerbo - NEW Mail" || fail "the message was not announced"
wait_for 10 has_window_titled "Kerbo - New Mail" || fail "no new-mail message window"
import -window root "$artifacts/e2e-windows-new-mail.png"
sleep 2
import -window root "$artifacts/e2e-windows-balloon.png"
echo "e2e_windows: announced; screenshot in $artifacts"
