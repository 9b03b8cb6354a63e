#!/usr/bin/env bash
# Builds the Windows cross toolchain Kerbo's Windows build needs - Qt's qtbase (the same
# 6.4.2 as the installed Linux Qt, whose moc, rcc and uic it uses) and QCoro - from
# Debian's source packages with MinGW-w64, into a cache folder outside the clone.
# The sources come from the deb-src counterparts of this machine's own apt sources
# (scripts/apt-sources.sh). The folder's name is a hash of what makes the toolchain (see
# below), so a change to that builds afresh; otherwise the cache is reused.
#
# Prints the toolchain prefix as its only standard output; progress goes to stderr.
#   KERBO_WINDOWS_CACHE  where the caches live (default /var/cache/kerbo-windows)
#   KERBO_WINDOWS_JOBS   parallel compile jobs for the Qt build (default 8)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain_file=$root/cmake/windows-toolchain.cmake
package_list=$root/scripts/windows-packages.txt
cache_root=${KERBO_WINDOWS_CACHE:-/var/cache/kerbo-windows}
jobs=${KERBO_WINDOWS_JOBS:-8}
# QCoro comes from the next Debian release: its original tarball builds against Qt 6.4.
qcoro_suite=trixie

log() { echo "windows-toolchain: $*" >&2; }
source "$root/scripts/apt.sh"

# The cross Qt: host tools from the Linux Qt, Schannel for TLS, Qt's own copies of the
# image, font and regular-expression libraries, nothing Kerbo does not use on Windows: no
# printing, XML module, graphics view, TUIO input or Direct2D platform (nor the DirectWrite
# font database, which Qt Gui builds only with Direct2D, and which is chosen only on request),
# and of HarfBuzz only the shaping (Qt never calls its font subsetter).
# The tablet support stays off: Debian's repacked tarball lacks the wintab.h it includes.
build_qt() {
  local work=$1 out=$2
  (cd "$work" && "${private_apt[@]}" source "qt6-base=$qt_version" >&2)
  sed -i '/src\/hb-subset/d' "$work"/qt6-base-*/src/3rdparty/harfbuzz-ng/CMakeLists.txt
  cmake -S "$work"/qt6-base-*/ -B "$work/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$out" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_dbus=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_icu=OFF -DFEATURE_sql=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_graphicsview=OFF \
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_tuiotouch=OFF \
    -DFEATURE_tabletevent=OFF >&2
  ninja -C "$work/qt-build" -j "$jobs" >&2
  ninja -C "$work/qt-build" install >&2
}

# Only QCoro's original tarball is fetched: the archive no longer serves the .dsc it lists.
build_qcoro() {
  local work=$1 out=$2 uri name size hash
  read -r uri name size hash < <("${private_apt[@]}" source --print-uris "qcoro/$qcoro_suite" |
    grep "\.orig\.tar\.")
  log "fetching $name ($size bytes)"
  /usr/lib/apt/apt-helper download-file "${uri//\'/}" "$work/$name" "$hash" >&2
  mkdir "$work/qcoro"
  tar -xf "$work/$name" -C "$work/qcoro" --strip-components=1
  cmake -S "$work/qcoro" -B "$work/qcoro-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DKERBO_WINDOWS_PREFIX="$out" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DUSE_QT_VERSION=6 -DBUILD_TESTING=OFF -DQCORO_BUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF \
    -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTQUICK=OFF \
    -DQCORO_WITH_QTWEBSOCKETS=OFF -DQCORO_WITH_QTNETWORK=ON >&2
  ninja -C "$work/qcoro-build" -j "$jobs" install >&2
}

# The cache's key: the two recipes above, the versions they build, the CMake toolchain file
# and the package list; not how the sources are found.
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
key=$( (declare -f build_qt build_qcoro; echo "qt6-base $qt_version, qcoro of $qcoro_suite"
  cat "$toolchain_file" "$package_list") | sha256sum | cut -c1-16)
prefix=$cache_root/$key
if [[ -f $prefix/.complete ]]; then
  log "cache hit: $prefix"
  echo "$prefix"
  exit 0
fi

# apt with sources, lists and cache of its own, so that the system's apt configuration
# stays as it is.
private_apt=()
setup_private_apt() {
  local dir=$1 release
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  bash "$root/scripts/apt-sources.sh" "$dir/etc" "$release" "$qcoro_suite"
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  private_apt=(apt-get -q -o "Dir::Etc::sourcelist=$dir/etc/sources.list"
    -o "Dir::Etc::sourceparts=$dir/etc/sources.list.d" -o "Dir::State::Lists=$dir/lists"
    -o "Dir::Cache=$dir/cache" -o APT::Sandbox::User=root)
  "${private_apt[@]}" update >&2
}

install_missing "$package_list" >&2
log "cache miss: building into $prefix"
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/work-$key.XXXXXX")
trap 'rm -rf "$work"' EXIT
setup_private_apt "$work/apt"
# Each step marks its end, so that a run stopped in QCoro keeps the Qt it built.
if [[ ! -f $prefix/.qt-complete ]]; then
  rm -rf "$prefix"
  build_qt "$work" "$prefix"
  touch "$prefix/.qt-complete"
fi
build_qcoro "$work" "$prefix"
touch "$prefix/.complete"
# Older toolchains (other keys) are no longer used by this tree.
find "$cache_root" -mindepth 1 -maxdepth 1 -type d -not -name "$key" -not -name 'work-*' \
  -exec rm -rf {} +
log "done: $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
