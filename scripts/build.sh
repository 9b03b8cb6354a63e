#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@"
fi
# Qt's code generators track only the headers they saw last time; make them look again so
# that headers added since (by a pull or a merge) get their generated code.
find "$dir" -path '*_autogen/timestamp' -delete
ninja -C "$dir"
