#!/usr/bin/env bash
# Builds the client's libraries for 64-bit Windows with the MinGW-w64 cross compiler, from
# Debian's own sources, and prints the folders they are installed in, separated by ';' (a
# CMAKE_PREFIX_PATH). Each component is a recipe in tools/windows-deps/:
#   core     OpenSSL's libcrypto, libcurl on Schannel, PCRE2, GoogleTest
#   qtbase   Qt Core, Gui, Widgets and Test (static)
#   support  SQLite, ICU (trimmed data), libpng
#   uchardet the text encoding detector of the batch
#   tools/windows-deps.sh [COMPONENT...]     (default: all of them)
# Each is cached outside the checkout, in
#   ${XDG_CACHE_HOME:-~/.cache}/rewrite-client/mingw-deps/<component>-<key>
# where the key changes with the recipe, the shared helpers, the toolchain and the source
# versions: a second run prints the folders at once. Static libraries only, so programs run
# under Wine without DLL hunting.
set -euo pipefail
shopt -s inherit_errexit  # the components are built inside command substitutions
root="$(cd "$(dirname "$0")/.." && pwd)"
recipes="$root/tools/windows-deps"
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-toolchain.cmake"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/rewrite-client/mingw-deps"
components=("$@")
((${#components[@]})) || components=(core qtbase support uchardet)

log() { printf 'windows-deps: %s\n' "$*" >&2; }
# shellcheck source=windows-deps/common.sh
source "$recipes/common.sh"

enable_source_entries() {  # the archive's source entries, next to its binary ones, once
  grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && return 0
  grep -qs '^deb-src' /etc/apt/sources.list && return 0
  log "enabling the Debian source entries"
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
}

component_key() {  # component → key (recipes define source_packages and may define key_extra)
  (
    source "$recipes/$1.sh"
    cat "$recipes/common.sh" "$recipes/$1.sh" "$toolchain"
    for package in "${source_packages[@]}"; do source_versions "$package"; done
    if declare -F key_extra >/dev/null; then key_extra; fi
  ) | sha256sum | cut -c1-16
}

build() {  # component → installs it unless cached, prints its folder
  local component=$1 key prefix work
  key=$(component_key "$component")
  prefix="$cache/$component-$key"
  if [ ! -f "$prefix/.complete" ]; then
    (
      flock 9  # several checkouts share the cache: one builder at a time
      [ -f "$prefix/.complete" ] && exit 0
      for old in "$cache/$component"-*/; do  # half-built folders of failed runs go
        [ -d "$old" ] && [ ! -f "$old/.complete" ] && rm -rf "$old"
      done
      work=$(mktemp -d "$cache/build.XXXXXX")
      trap 'rm -rf "$work"' EXIT
      mkdir -p "$prefix"
      cd "$work"
      log "building $component"
      source "$recipes/$component.sh"
      build_component
      touch "$prefix/.complete"
      log "$component done"
    ) 9>"$cache/.lock-$component"
  fi
  printf '%s' "$prefix"
}

mkdir -p "$cache"
[ -n "$(apt-cache showsrc zlib 2>/dev/null)" ] || enable_source_entries
folders=()
for component in "${components[@]}"; do
  folder=$(build "$component")  # a plain assignment, so a failed build stops the script
  folders+=("$folder")
done
(IFS=';'; echo "${folders[*]}")
