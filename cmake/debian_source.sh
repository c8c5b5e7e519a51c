#!/bin/sh
# Fetches Debian's source packages into a cache folder, once:
#
#   sh cmake/debian_source.sh CACHE PACKAGE[=VERSION]...
#
# Each PACKAGE is unpacked (Debian's patches applied) by `apt-get source`
# into CACHE/PACKAGE/, and CACHE/PACKAGE.version names the version there; a
# package whose folder is already there at that version is left as it is.
# apt-get source needs deb-src entries: when apt has none, this adds
# /etc/apt/sources.list.d/d88cut-deb-src.sources, a deb-src twin of every
# deb.debian.org entry in /etc/apt/sources.list.d/debian.sources (or of the
# one-line ones in /etc/apt/sources.list), and updates apt's lists. That,
# and installing dpkg-dev (which unpacks source packages) when it is missing,
# needs root.
set -eu
cache=${1:?"usage: debian_source.sh CACHE PACKAGE[=VERSION]..."}
shift
say() { echo "debian_source: $*" >&2; }
die() { say "$*"; exit 1; }
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo -n "$@"; else
    die "$* needs root"; fi
}
# apt-get, patient with a lock another holds and with a flaky mirror.
apt_get() {
  env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -o Acquire::Retries=3 "$@" </dev/null
}
root_apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -o Acquire::Retries=3 "$@" </dev/null
}

# True when every PACKAGE asked for is already in the cache at its version.
all_fetched() {
  for wanted in "$@"; do
    name=${wanted%%=*}
    [ -d "$cache/$name" ] && [ -f "$cache/$name.version" ] || return 1
    case $wanted in *=*) [ "$(cat "$cache/$name.version")" = "${wanted#*=}" ] || return 1 ;; esac
  done
}

has_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}

# The deb-src twin of the deb.debian.org entries apt already uses.
add_deb_src() {
  file=/etc/apt/sources.list.d/d88cut-deb-src.sources
  twin=$(mktemp)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # deb822 paragraphs: keep those with a deb.debian.org URI, as deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /URIs:[^\n]*deb\.debian\.org/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      /etc/apt/sources.list.d/debian.sources >"$twin"
  fi
  if [ ! -s "$twin" ] && [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\(\[[^]]*\][[:space:]]\+\)\?[a-z]*:\/\/deb\.debian\.org\/.*\)/deb-src \1/p' \
      /etc/apt/sources.list >"$twin"
    file=/etc/apt/sources.list.d/d88cut-deb-src.list
  fi
  [ -s "$twin" ] || { rm -f "$twin"; die "no deb.debian.org entry in apt's sources to add a deb-src entry for"; }
  say "adding $file (deb-src entries for apt-get source)"
  as_root cp "$twin" "$file"
  as_root chmod 644 "$file"
  rm -f "$twin"
}

# apt-get source WANTED in folder DIR, its words in DIR/log: fetch DIR WANTED
fetch() {
  rm -rf "${1:?}"/* 2>/dev/null || true
  (cd "$1" && apt_get source -q "$2" >log 2>&1)
}

all_fetched "$@" && exit 0

# One fetch at a time in a cache that several build trees share.
exec 9>"$cache/.lock"
if command -v flock >/dev/null; then flock 9; fi
all_fetched "$@" && exit 0

if ! command -v dpkg-source >/dev/null; then
  say "installing dpkg-dev (apt-get source unpacks with it)"
  root_apt_get install -y --no-install-recommends dpkg-dev >&2
fi
if ! has_deb_src; then
  add_deb_src
  root_apt_get update >&2
fi

for wanted in "$@"; do
  name=${wanted%%=*}
  case $wanted in *=*) version=${wanted#*=} ;; *) version= ;; esac
  if [ -d "$cache/$name" ] && [ -f "$cache/$name.version" ] &&
     { [ -z "$version" ] || [ "$(cat "$cache/$name.version")" = "$version" ]; }; then
    continue
  fi
  work=$(mktemp -d "$cache/.fetch-$name.XXXXXX")
  say "apt-get source $wanted"
  if ! fetch "$work" "$wanted"; then
    # Lists older than the mirror name files it no longer has.
    root_apt_get update >&2
    fetched=
    if fetch "$work" "$wanted"; then
      fetched=yes
    elif [ -z "$version" ]; then
      # A mirror may lack the newest version (a security update) of a
      # package asked for by name: the other versions apt knows, newest first.
      for other in $(apt-cache showsrc --only-source "$name" | sed -n 's/^Version: //p' | sort -rV); do
        say "apt-get source $name=$other"
        if fetch "$work" "$name=$other"; then fetched=yes; break; fi
      done
    fi
    [ -n "$fetched" ] || { cat "$work/log" >&2; rm -rf "$work"; die "apt-get source $wanted failed"; }
  fi
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  dsc=$(find "$work" -maxdepth 1 -name '*.dsc' | head -n 1)
  if [ -z "$unpacked" ] || [ -z "$dsc" ]; then
    cat "$work/log" >&2
    rm -rf "$work"
    die "apt-get source $wanted unpacked nothing"
  fi
  got=$(sed -n 's/^Version: //p' "$dsc")
  rm -rf "${cache:?}/$name" "$cache/$name.version"
  mv "$unpacked" "$cache/$name"
  printf '%s\n' "${version:-$got}" >"$cache/$name.version"
  rm -rf "$work"
  say "$name $got in $cache/$name"
done
