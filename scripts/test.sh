#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: first under AddressSanitizer and
# UndefinedBehaviorSanitizer (with leak detection), then the normal build with clang-tidy over
# it, a bounded run of the fuzz targets (scripts/fuzz.sh, as many at once as there are cores), the
# Debian package built and checked (tests/install/check-package.sh), and the Windows build with
# its tests under Wine (scripts/windows.sh, which builds the cross toolchain first where its
# cache is missing), ending with CTest's summary of the normal build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)
bash scripts/format.sh --check
python3 scripts/check-layers.py
python3 scripts/check-translations.py

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKERBO_SANITIZE=ON -DKERBO_BUILD_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs")

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
bash scripts/tidy.sh build
FUZZ_JOBS=$jobs bash scripts/fuzz.sh
deb=$(bash scripts/package.sh | tail -n 1)
bash tests/install/check-package.sh "$deb"
KERBO_WINDOWS_JOBS=$jobs bash scripts/windows.sh
cd build
ctest --output-on-failure -j "$jobs"
