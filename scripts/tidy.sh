#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the product code of a build tree: scripts/tidy.sh BUILD_DIR
# (TIDY_JOBS files at once, as many as there are cores by default).
# Any finding fails. A file whose source, project headers and checks are unchanged since it
# last passed is not checked again (the cache lives outside the clone).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/kerbo-tidy
mkdir -p "$cache"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root"

# The product's folders. clang-tidy sees every header by its absolute path (the sources are
# compiled with -I of the checkout's root), so the header filter names the root too: the
# product's headers and their subfolders' are checked, those of Qt, the system and the build
# tree's generated files are not.
folders=(about app config engine imap notify oauth options platform res sound)
header_filter="^$(printf '%s' "$root" | sed 's/[][\\.^$*+?(){}|]/\\&/g')/($(IFS='|'; echo "${folders[*]}"))/"

# clang does not know g++'s switch for coroutines; C++20 has them anyway. Nor can it read
# g++'s precompiled header: each file is checked with the headers it includes itself.
sed -e 's/ -fcoroutines//g' -e 's/ -Winvalid-pch -include [^ ]*cmake_pch\.hxx//g' \
  "$build/compile_commands.json" > "$work/compile_commands.json"
common=$( (cat .clang-tidy scripts/tidy.sh; git ls-files -z '*.h' | xargs -0 cat) | sha256sum | cut -c1-64)

# The product's sources that this build compiles (the Win32 ones are not among them here).
mapfile -t sources < <(git ls-files "${folders[@]/%//*.cpp}" |
  while read -r source; do
    grep -q "\"file\": \"$root/$source\"" "$work/compile_commands.json" && echo "$source"
  done)
pending=()
for source in "${sources[@]}"; do
  key=$( (echo "$common"; cat "$source") | sha256sum | cut -c1-64)
  [[ -e $cache/$key ]] || pending+=("$source:$key")
done
echo "tidy: ${#pending[@]} of ${#sources[@]} files to check"
((${#pending[@]})) || exit 0

check() {
  local source=${1%%:*} key=${1##*:}
  if clang-tidy -p "$2" --quiet --header-filter="$4" "$source" > "$2/${key}.log" 2>&1; then
    touch "$3/$key"
  else
    grep -E 'warning:|error:' "$2/${key}.log" || cat "$2/${key}.log"
    return 1
  fi
}
export -f check
printf '%s\n' "${pending[@]}" | xargs -P "${TIDY_JOBS:-$(nproc)}" -I{} bash -c 'check "$@"' _ {} "$work" "$cache" "$header_filter"
