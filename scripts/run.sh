#!/usr/bin/env bash
# Sets up, builds and starts Kerbo, with a line for each step: the packages, the build's
# configuration (the first time), the build with ninja's progress, the start. Without a
# stored configuration Kerbo runs its demo: a private IMAP server on 127.0.0.1 that
# receives a short message every 30 seconds.
# Without a display (for example over ssh) Kerbo gets a private X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "run: packages: checking those of scripts/packages.txt (the missing ones are installed)"
bash scripts/setup.sh
# Only the program is built.
echo "run: build: Kerbo in build/"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- kerbo

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 1280x800x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  sleep 1
  echo "run: no display; Kerbo runs on the private X server $DISPLAY"
fi
echo "run: start: build/app/kerbo, $SECONDS s after this script began"
build/app/kerbo "$@"
