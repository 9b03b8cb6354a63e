#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz, apart from the g++ builds)
# and fuzzes each for a bounded time, FUZZ_JOBS targets at a time:
#   bash scripts/fuzz.sh                      # 60 s per target, 2 at a time: about 4 minutes
#   FUZZ_SECONDS=3600 FUZZ_JOBS=4 bash scripts/fuzz.sh   # a longer run
# Inputs that found new paths are kept in build-fuzz/corpus/NAME (the seeds in fuzz/corpus are
# only read); an input that fails is written to build-fuzz/artifacts/ and fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-2}
targets=(line_reader mailbox_state quoting command_line settings_write mail_headers redirect_request)
source "$root/scripts/phase.sh"

build() {
  if [[ ! -f $dir/build.ninja ]]; then
    local ccache=OFF
    command -v ccache >/dev/null && ccache=ON
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$dir" -G Ninja -DKERBO_CCACHE=$ccache \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKERBO_FUZZ=ON -DKERBO_BUILD_TESTS=OFF -DKERBO_BUILD_BENCH=OFF || return
  fi
  ninja -C "$dir" -j "$jobs" fuzz_targets
}
phase "fuzz build" build
mkdir -p "$dir/artifacts" "$dir/logs"

fuzz_one() {
  local name=$1
  mkdir -p "$dir/corpus/$name"
  "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$name-" "$dir/corpus/$name" "$root/fuzz/corpus/$name" \
    >"$dir/logs/$name.log" 2>&1
}

fuzz_all() {
  local failed=0 running=0 name runs
  for name in "${targets[@]}"; do
    fuzz_one "$name" &
    if ((++running >= jobs)); then
      wait -n || failed=1
      ((running--))
    fi
  done
  while ((running > 0)); do
    wait -n || failed=1
    ((running--))
  done

  for name in "${targets[@]}"; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$name.log")
    echo "fuzz: $name: ${runs:-?} executions in ${seconds} s"
  done
  if ((failed)); then
    echo "fuzz: a target failed; see $dir/logs and $dir/artifacts" >&2
    grep -l -e 'ERROR: ' -e 'check failed' "$dir"/logs/*.log >&2 || true
    return 1
  fi
}
phase fuzz fuzz_all
