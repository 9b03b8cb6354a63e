#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...] [-- targets...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# ccache, where it is installed, may reuse objects compiled in another checkout of the tree.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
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
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "${options[@]}"
fi
ninja -C "$dir" "$@"
