#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...] [-- targets...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
options=()
while (($#)) && [[ $1 != -- ]]; do
  options+=("$1")
  shift
done
(($#)) && shift
if [[ ! -f $dir/build.ninja ]]; then
  # Compiled objects are kept in ccache's folder outside the tree, for the next fresh tree.
  command -v ccache >/dev/null && options=(-DKERBO_CCACHE=ON "${options[@]}")
  cmake -S "$root" -B "$dir" -G Ninja "${options[@]}"
fi
ninja -C "$dir" "$@"
