# shellcheck shell=bash
# What every CI script starts with. Sourced from the top of the tree, after
# `set -euo pipefail`:
#
#   . .ci/lib.sh NAME
#
# NAME begins the script's own lines. Then:
#
#   fail MESSAGE...           "NAME: FAIL: MESSAGE" on standard error; exit 1
#   step WHAT...              "NAME: WHAT (N s)", N the seconds since sourcing
#   need PACKAGE...           the Debian packages are to be installed
#   need_command COMMAND PACKAGE
#                             PACKAGE is to be installed unless COMMAND is found
#   need_package PACKAGE...   each is to be installed unless dpkg has it
#   install_needed            installs with apt-get what the needs named, if
#                             anything, in one go (no questions, no stdin)
#   need_emscripten           emscripten, the acorn its emcc runs with, and
#                             npm for the page's zip library are to be
#                             installed; call node_finds_acorn after
#                             install_needed
#   node_finds_acorn          makes sure emcc's node finds Debian's acorn
#   cut_names TOOL IMAGE      the names of the files TOOL cuts, one a line in
#                             the order it cuts them, from TOOL --list IMAGE
#                             (the image's first disk)
#
# It also exports D88CUT_SOURCE_CACHE (build-debian-sources/ unless set).

ci_name=${1:?". .ci/lib.sh NAME"}
# The cross builds (MinGW-w64, emscripten) build libarchive and its
# compressors from Debian's source packages; every CI build tree shares one
# fetch of them, and one build for each toolchain (cmake/libarchive_from_source.cmake).
export D88CUT_SOURCE_CACHE=${D88CUT_SOURCE_CACHE:-$PWD/build-debian-sources}
ci_started=$SECONDS
ci_needed=()

fail() {
  echo "$ci_name: FAIL: $*" >&2
  exit 1
}

step() {
  echo "$ci_name: $* ($((SECONDS - ci_started)) s)"
}

need() {
  ci_needed+=("$@")
}

need_command() {
  command -v "$1" >/dev/null || need "$2"
}

need_package() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || need "$package"
  done
}

install_needed() {
  [ ${#ci_needed[@]} -gt 0 ] || return 0
  step "installing ${ci_needed[*]}"
  # A machine that is still setting itself up may hold apt's lock a while.
  local apt=(apt-get -o DPkg::Lock::Timeout=300)
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" update </dev/null
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${ci_needed[@]}" </dev/null
  ci_needed=()
}

# The browser page is built with Debian's emscripten; its libarchive from
# Debian's source packages (apt-get source unpacks with dpkg-dev).
need_emscripten() {
  need_command emcc emscripten
  need_command emcmake emscripten
  need_command dpkg-source dpkg-dev
  [ -d /usr/share/nodejs/acorn ] || need node-acorn
  need_command npm npm
}

# Debian's emcc runs on node with Debian's acorn (node-acorn); a node from
# elsewhere on PATH finds it only through NODE_PATH, which this sets then.
node_finds_acorn() {
  node -e 'require("acorn")' >/dev/null 2>&1 && return 0
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  node -e 'require("acorn")' >/dev/null 2>&1 || fail "node finds no acorn, not even in /usr/share/nodejs (node-acorn)"
  echo "$ci_name: $(command -v node) is not Debian's: NODE_PATH=$NODE_PATH"
}

cut_names() {
  local names
  names=$("$1" --list "$2") || fail "$1 --list $2 failed"
  awk 'NR > 1 && $1 == 1 { print $2 }' <<<"$names"
}
