#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the client needs.
# Idempotent and quick when everything is already there.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config make
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-qpa-plugins
  libcurl4-openssl-dev libpcre2-dev libicu-dev libssl-dev openssl
  qtkeychain-qt6-dev libcpp-httplib-dev nlohmann-json3-dev libpng-dev zlib1g-dev libsqlite3-dev
  libdtl-dev libspdlog-dev libuchardet-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  tinyproxy curl
  xvfb xauth xdotool imagemagick
  gnome-keyring dbus dbus-x11 libsecret-1-0
  fonts-wqy-microhei librsvg2-bin procps
  dpkg-dev desktop-file-utils lintian qt6-translations-l10n
  wine wine64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  libz-mingw-w64-dev icu-devtools nsis zip unzip tcl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
echo "setup: all packages present"
