#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...] [-- targets...]
# CMake's output goes to DIR/configure.log (shown where it fails); ninja shows its progress.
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
  mkdir -p "$dir"
  echo "build: configuring $dir (CMake's output: $dir/configure.log)"
  if ! cmake -S "$root" -B "$dir" -G Ninja "${options[@]}" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    exit 1
  fi
fi
ninja -C "$dir" "$@"
