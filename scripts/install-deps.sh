#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run the game, when they are missing.
# `install-deps.sh web` adds what the browser build and its test need: emscripten, Chromium and
# the source packages' index (a deb-src entry), from which the web libraries are built.
set -euo pipefail

web=0
if [ "${1:-}" = "web" ]; then
  web=1
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  nlohmann-json3-dev libtweeny-dev libcli11-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  clang libclang-rt-dev
)
if [ "$web" -eq 1 ]; then
  packages+=(emscripten node-acorn dpkg-dev chromium)
  # The browser test's Playwright comes from npm (a Node.js from elsewhere may bring its own npm).
  if ! command -v npm >/dev/null; then
    packages+=(npm)
  fi
fi

# apt-get source needs the source index: mirror each binary entry as a deb-src one.
if [ "$web" -eq 1 ] && ! apt-cache showsrc --only-source libsdl2 2>/dev/null | grep -q '^Version:'; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/tinyband-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/tinyband-src.list >/dev/null
  fi
  $sudo apt-get update -q
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
