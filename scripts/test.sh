#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: first under AddressSanitizer and
# UndefinedBehaviorSanitizer (with leak detection), then the normal build with clang-tidy over
# it, a bounded run of the fuzz targets (scripts/fuzz.sh, as many at once as there are cores), the
# Debian package built and checked (tests/install/check-package.sh), and the Windows build with
# its tests under Wine (scripts/windows.sh, which builds the cross toolchain first where its
# cache is missing), ending with CTest's summary of the normal build.
# Each phase says how long it took ("phase: NAME: 12 s").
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

phase set-up bash scripts/setup.sh
phase "layout, build graph, translations" checks
phase "ASan build" bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKERBO_SANITIZE=ON \
  -DKERBO_BUILD_BENCH=OFF
phase "ASan tests" asan_tests
phase build bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
phase tidy bash scripts/tidy.sh build
FUZZ_JOBS=$jobs bash scripts/fuzz.sh
phase package package
KERBO_WINDOWS_JOBS=$jobs bash scripts/windows.sh
phase tests ctest --test-dir build --output-on-failure -j "$jobs"
echo "phase: all: $SECONDS s" >&2
