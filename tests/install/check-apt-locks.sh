#!/usr/bin/env bash
# Checks that the scripts' apt-get (scripts/apt.sh) waits while another process holds one of
# the package manager's locks, says once what it waits for, gives up when its time is up,
# and reports any other failure at once. apt works on a private state here (APT_CONFIG): its
# own package lists, download folder and dpkg status, with no package source, so that the
# machine's own locks are never taken.
#
#   check-apt-locks.sh SCRIPTS_DIR
set -euo pipefail
scripts=$(cd "$1" && pwd)
work=$(mktemp -d)
holder=
trap '[[ -z $holder ]] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0

fail() {
  echo "apt locks: FAILED: $*"
  failures=$((failures + 1))
}

mkdir -p "$work/state/lists/partial" "$work/cache/archives/partial" "$work/dpkg" "$work/log"
: >"$work/dpkg/status"
: >"$work/sources.list"
cat >"$work/apt.conf" <<EOF
Dir::Etc::sourcelist "$work/sources.list";
Dir::Etc::sourceparts "-";
Dir::State "$work/state";
Dir::State::status "$work/dpkg/status";
Dir::Cache "$work/cache";
Dir::Log "$work/log";
EOF
export APT_CONFIG=$work/apt.conf

# Holds LOCK as apt and dpkg take it (an fcntl lock; flock(1) would not stop them) for
# SECONDS, in the background; returns once it is held. The file "released" appears just
# before the lock is let go.
hold() {
  local lock=$1 seconds=$2
  rm -f "$work/held" "$work/released"
  python3 -c '
import fcntl, sys, time
with open(sys.argv[1], "w") as lock:
    fcntl.lockf(lock, fcntl.LOCK_EX)
    open(sys.argv[2] + "/held", "w").close()
    time.sleep(float(sys.argv[3]))
    open(sys.argv[2] + "/released", "w").close()
' "$lock" "$work" "$seconds" &
  holder=$!
  while [[ ! -e $work/held ]]; do sleep 0.1; done
}

# Runs apt_get ARGS... as the scripts do, as this user (the state is this test's own); its
# output goes to $work/out.
run_apt_get() {
  (source "$scripts/apt.sh" && apt_as_root=() && apt_label=check && apt_get "$@") >"$work/out" 2>&1
}

# The lists lock (update), the download folder's (install) and dpkg's (install): each waited
# for until its holder lets go.
for case in "update state/lists/lock" "install cache/archives/lock" "install dpkg/lock-frontend"; do
  read -r command lock <<<"$case"
  hold "$work/$lock" 3
  if run_apt_get "$command" -y; then
    [[ -e $work/released ]] || fail "$command ran while $lock was still held"
    said=$(grep -c "Waiting for cache lock\|check: waiting for $work/$lock, held by process $holder" \
      "$work/out" || true)
    ((said == 1)) || fail "$command said $said times that it waits for $lock: $(cat "$work/out")"
  else
    fail "$command failed while waiting for $lock: $(cat "$work/out")"
  fi
  wait "$holder" || true
  holder=
done

# A lock that stays held past the time allowed: a failure that names the lock.
hold "$work/state/lists/lock" 60
if KERBO_APT_LOCK_TIMEOUT=3 run_apt_get update; then
  fail "update succeeded while its lock was held"
else
  grep -q "check: gave up after 3 s waiting for $work/state/lists/lock" "$work/out" ||
    fail "giving up was not reported: $(cat "$work/out")"
fi
kill "$holder"
holder=

# Any other failure is reported at once, without waiting.
if run_apt_get install -y no-such-package-of-kerbo; then
  fail "installing a missing package succeeded"
else
  grep -q "Unable to locate package no-such-package-of-kerbo" "$work/out" ||
    fail "apt's error was not shown: $(cat "$work/out")"
  grep -q "waiting" "$work/out" && fail "waited on a failure that is not a lock"
fi

((failures == 0)) || { echo "apt locks: $failures failed"; exit 1; }
echo "apt locks: all checks passed"
