#!/usr/bin/env bash
# Installs the Debian packages Kerbo needs, only those that are missing, waiting for the
# package manager where another apt or dpkg is busy (scripts/apt.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/apt.sh"
install_missing "$here/packages.txt"
