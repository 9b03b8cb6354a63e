# shellcheck shell=bash
# Installs Debian packages with apt-get, waiting while another apt or dpkg (an unattended
# upgrade, a second terminal) holds the package manager's locks instead of failing at once.
# Sourced by the scripts that install packages:
#   source scripts/apt.sh
#   install_missing LIST_FILE   installs the packages of a list (one a line, # comments)
#                               that are not installed yet
#   apt_get ARGS...             apt-get ARGS as root (through sudo where needed)
# Messages start with apt_label (default: the script's name).
#   KERBO_APT_LOCK_TIMEOUT  seconds to wait for the locks in all (default 900)
apt_label=${apt_label:-$(basename "$0" .sh)}
apt_as_root=()
((EUID == 0)) || apt_as_root=(sudo)

# apt waits for dpkg's own lock itself (DPkg::Lock::Timeout) and says so; the lists lock of
# `update` and the download folder's lock it does not wait for, so a run that failed on one
# of them is repeated until the lock is free or the time is up. What apt repeats while it
# waits (the same line each second, each run's first line) is said once.
apt_get() {
  local line last=
  apt_get_waiting "$@" | while IFS= read -r line; do
    [[ $line == "$last" ]] || printf '%s\n' "$line"
    last=$line
  done
  return "${PIPESTATUS[0]}"
}

apt_get_waiting() {
  local timeout=${KERBO_APT_LOCK_TIMEOUT:-900} errors status lock holder told=
  local deadline=$((SECONDS + timeout))
  errors=$(mktemp)
  while true; do
    status=0
    "${apt_as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" \
      2>"$errors" || status=$?
    lock=$(sed -n 's/^E: Could not get lock \([^ ]*[^ .]\).*/\1/p' "$errors" | head -n 1)
    if ((status == 0)) || [[ -z $lock ]] || ((SECONDS >= deadline)); then
      cat "$errors" >&2
      rm -f "$errors"
      if ((status != 0)) && [[ -n $lock ]]; then
        echo "$apt_label: gave up after $timeout s waiting for $lock" >&2
      fi
      return "$status"
    fi
    holder=$(sed -n 's/^E: Could not get lock .* It is held by \(.*\)$/, held by \1/p' "$errors" |
      head -n 1)
    if [[ $told != "$lock$holder" ]]; then
      echo "$apt_label: waiting for $lock$holder (at most $((deadline - SECONDS)) s more)" >&2
      told=$lock$holder
    fi
    sleep 2
  done
}

install_missing() {
  local wanted missing=() pkg status
  mapfile -t wanted < <(grep -v -e '^#' -e '^$' "$1")
  for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  echo "$apt_label: installing ${missing[*]}" >&2
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
}
