#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: first under AddressSanitizer and
# UndefinedBehaviorSanitizer (with leak detection), then the normal build with clang-tidy over
# it and a bounded run of the fuzz targets (scripts/fuzz.sh, about two minutes on two cores),
# then the Debian package is built and checked (tests/install/check-package.sh), ending with
# CTest's summary of the normal build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)
bash scripts/format.sh --check
python3 scripts/check-layers.py

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKERBO_SANITIZE=ON -DKERBO_BUILD_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs")

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
bash scripts/tidy.sh build
bash scripts/fuzz.sh
deb=$(bash scripts/package.sh | tail -n 1)
bash tests/install/check-package.sh "$deb"
cd build
ctest --output-on-failure -j "$jobs"
