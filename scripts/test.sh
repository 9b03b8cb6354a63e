#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: first under AddressSanitizer and
# UndefinedBehaviorSanitizer (with leak detection), then the normal build with clang-tidy over
# it, a bounded run of the fuzz targets (scripts/fuzz.sh, as many at once as there are cores), the
# Debian package built and checked (tests/install/check-package.sh), and the Windows build with
# its tests under Wine (scripts/windows.sh, which builds the cross toolchain first where its
# cache is missing), ending with CTest's summary of the normal build.
# Each phase says how long it took ("phase: NAME: 12 s").
#
# A missing cross toolchain is built from the start, in the background at the lowest
# priority: it takes up what the tests and the steps that use one core leave idle, and the
# Windows build waits for it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/phase.sh
jobs=$(nproc)

checks() {
  bash scripts/format.sh --check && python3 scripts/check-layers.py &&
    python3 scripts/check-translations.py
}
asan_tests() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
}
package() {
  local deb
  deb=$(bash scripts/package.sh | tail -n 1) && bash tests/install/check-package.sh "$deb"
}
toolchain_log=$(mktemp)
wait_for_toolchain() {
  local status=0
  wait "$toolchain" || status=$?
  ((status == 0)) || tail -n 50 "$toolchain_log" >&2
  grep '^phase: ' "$toolchain_log" >&2
  return "$status"
}

phase set-up bash scripts/setup.sh
# In a process group of its own, so that the whole build stops with this script; but in this
# session, as the kernel shares the cores out between sessions first and ranks by priority
# only within one.
set -m
KERBO_WINDOWS_JOBS=$jobs nice -n 19 bash -c 'source scripts/phase.sh &&
  phase "Windows toolchain, in the background" bash scripts/windows-toolchain.sh' \
  >/dev/null 2>"$toolchain_log" &
toolchain=$!
set +m
trap 'kill -- -$toolchain 2>/dev/null || true; rm -f "$toolchain_log"' EXIT
phase "layout, build graph, translations" checks
phase "ASan build" bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKERBO_SANITIZE=ON \
  -DKERBO_BUILD_BENCH=OFF
phase "ASan tests" asan_tests
phase build bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
phase tidy bash scripts/tidy.sh build
FUZZ_JOBS=$jobs bash scripts/fuzz.sh
phase package package
phase "the Windows toolchain's rest" wait_for_toolchain
KERBO_WINDOWS_JOBS=$jobs bash scripts/windows.sh
phase tests ctest --test-dir build --output-on-failure -j "$jobs"
echo "phase: all: $SECONDS s" >&2
