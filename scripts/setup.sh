#!/usr/bin/env bash
# Installs every Debian package the project needs; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  nlohmann-json3-dev libglm-dev
  libbullet-dev librecast-dev
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libstb-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri mesa-utils
  python3-jsonschema
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
