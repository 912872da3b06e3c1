#!/usr/bin/env bash
# Installs the Debian packages Orblix needs to build, test and play.
# Only missing packages are installed, so a second run takes a moment.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libfreetype-dev rapidjson-dev libstb-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  openjdk-17-jdk-headless
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth sox libsox-fmt-mp3 lame librsvg2-bin libcairo2-dev
  python3
  libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql libsodium-dev libssl-dev openssl
)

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
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
