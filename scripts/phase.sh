# shellcheck shell=bash
# phase NAME COMMAND...: runs COMMAND and says on stderr how long it took, as
# "phase: NAME: 12 s" (or "phase: NAME: failed after 12 s", with COMMAND's status).
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  if ((status != 0)); then
    echo "phase: $name: failed after $((SECONDS - start)) s" >&2
    return "$status"
  fi
  echo "phase: $name: $((SECONDS - start)) s" >&2
}
