#!/usr/bin/env bash
# Builds Kerbo for 64-bit Windows into build-win/ with the cross toolchain (built first
# when its cache is missing) and runs the Windows tests under Wine:
#   scripts/windows.sh [--no-test]
# The Linux build's packages come first (scripts/setup.sh): its Qt gives the toolchain's
# version and host tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build-win
jobs=${KERBO_WINDOWS_JOBS:-8}

source "$root/scripts/phase.sh"

bash "$root/scripts/setup.sh"
prefix=$(phase "Windows toolchain" bash "$root/scripts/windows-toolchain.sh")

build() {
  # A tree configured with another toolchain is configured afresh.
  if [[ -f $dir/CMakeCache.txt ]] && ! grep -qx "KERBO_WINDOWS_PREFIX:[A-Z]*=$prefix" \
    "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  if [[ ! -f $dir/build.ninja ]]; then
    # Compiled objects are kept in ccache's folder outside the tree, for the next fresh tree.
    local ccache=OFF
    command -v ccache >/dev/null && ccache=ON
    cmake -S "$root" -B "$dir" -G Ninja -DKERBO_CCACHE=$ccache \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-toolchain.cmake" \
      -DKERBO_WINDOWS_PREFIX="$prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKERBO_BUILD_BENCH=OFF || return
  fi
  ninja -C "$dir" -j "$jobs"
}
phase "Windows build" build

[[ ${1:-} == --no-test ]] && exit 0
phase "Windows tests" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
