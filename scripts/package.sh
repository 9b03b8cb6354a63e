#!/usr/bin/env bash
# Builds the Debian package kerbo_VERSION_ARCH.deb in build-deb/ from this tree and prints its
# path: scripts/package.sh [ninja options...]
# The program is built for /usr with Debian's hardening and optimisation flags, without tests
# or benchmarks, and without treating warnings as errors (a newer compiler's new warnings must
# not stop a package build); CPack strips it and computes its library dependencies
# (dpkg-shlibdeps).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
dir=build-deb
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
log=$root/$dir/package.log
mkdir -p "$dir"
if ! bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DKERBO_BUILD_TESTS=OFF -DKERBO_BUILD_BENCH=OFF -DKERBO_WERROR=OFF \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" -- "$@" >"$log" 2>&1 ||
    ! (cd "$dir" && cpack -G DEB >>"$log" 2>&1); then
    cat "$log" >&2
    exit 1
fi
ls "$root/$dir"/kerbo_*.deb
