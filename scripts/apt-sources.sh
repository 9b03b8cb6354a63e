#!/usr/bin/env bash
# Writes apt sources for fetching Debian source packages, taken from this machine's own apt
# configuration (sources.list in one-line form, sources.list.d/*.list and *.sources in
# deb822 form, wherever apt-config says they are), so that a mirror or a local proxy is used
# as it is for the binary packages:
#   apt-sources.sh DIR RELEASE NEXT_RELEASE
# Every deb entry of RELEASE or its suites (RELEASE-updates, RELEASE-security, ...) becomes
# a deb-src entry, with its options (Signed-By and the like) as they stand; the entry that
# serves RELEASE itself also serves NEXT_RELEASE's main component. The entries go to
# DIR/sources.list and DIR/sources.list.d/, for apt's Dir::Etc::sourcelist and sourceparts.
set -euo pipefail
dir=$1
release=$2
next_release=$3

eval "$(apt-config shell system_list Dir::Etc::sourcelist/f system_parts Dir::Etc::sourceparts/d)"
one_line=()
deb822=()
[[ -f ${system_list:-} ]] && one_line+=("$system_list")
for file in "${system_parts:-/nonexistent}"/*; do
  case $file in
    *.list) one_line+=("$file") ;;
    *.sources) deb822+=("$file") ;;
  esac
done

mkdir -p "$dir/sources.list.d"
: >"$dir/sources.list"
: >"$dir/sources.list.d/system.sources"
if ((${#one_line[@]})); then
  # deb [options] URI SUITE COMPONENT...
  awk -v release="$release" -v next_release="$next_release" '
    { sub(/#.*/, "") }
    $1 != "deb" { next }
    {
      entry = $0
      sub(/^[ \t]*deb[ \t]+/, "", entry)
      options = ""
      if (entry ~ /^\[/) {
        options = substr(entry, 1, index(entry, "]")) " "
        entry = substr(entry, index(entry, "]") + 1)
      }
      count = split(entry, field)
      entry = field[1]
      for (i = 2; i <= count; i++) entry = entry " " field[i]
      if (field[2] == release || index(field[2], release "-") == 1)
        print "deb-src " options entry
      if (field[2] == release && !next_done) {
        print "deb-src " options field[1] " " next_release " main"
        next_done = 1
      }
    }' "${one_line[@]}" >>"$dir/sources.list"
fi
if ((${#deb822[@]})); then
  next_done=$(grep -c " $next_release main\$" "$dir/sources.list" || true)
  # Stanzas of "Field: value" lines (continued on lines that start with a blank), apart
  # from one another by empty lines.
  awk -v release="$release" -v next_release="$next_release" -v next_done="$next_done" '
    function flush(   i, name, types, suites, count, kept, serves_release) {
      if (fields == 0) return
      types = " " value["types"] " "
      if (types ~ /[ \t]deb[ \t]/ && tolower(value["enabled"]) != "no") {
        count = split(value["suites"], suites)
        kept = ""
        for (i = 1; i <= count; i++) {
          if (suites[i] == release || index(suites[i], release "-") == 1)
            kept = kept " " suites[i]
          if (suites[i] == release) serves_release = 1
        }
        if (kept != "") stanza("Suites:" kept, "")
        if (serves_release && !next_done) {
          stanza("Suites: " next_release, "Components: main")
          next_done = 1
        }
      }
      fields = 0
      split("", value)
      split("", line)
    }
    function stanza(suites, components,   i, name) {
      print "Types: deb-src"
      print suites
      if (components != "") print components
      for (i = 1; i <= fields; i++) {
        name = order[i]
        if (name == "types" || name == "suites" || name == "enabled") continue
        if (name == "components" && components != "") continue
        print line[name]
      }
      print ""
    }
    FNR == 1 { flush() }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { line[last] = line[last] "\n" $0; next }
    {
      last = tolower(substr($0, 1, index($0, ":") - 1))
      order[++fields] = last
      line[last] = $0
      value[last] = substr($0, index($0, ":") + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", value[last])
    }
    END { flush() }' "${deb822[@]}" >>"$dir/sources.list.d/system.sources"
fi
if ! grep -qs . "$dir/sources.list" "$dir/sources.list.d/system.sources"; then
  echo "apt-sources: no apt source of Debian $release in ${system_list:-} or ${system_parts:-}" >&2
  exit 1
fi
