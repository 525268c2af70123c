#!/usr/bin/env bash
# Installs every Debian package the two builds and their tests need.
# Idempotent: when everything is present it does nothing.
set -euo pipefail

packages=(
  # build tools and tests
  cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev libxml2-utils
  # cross compiler
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  # Windows runtime
  wine wine64 xvfb xauth mesa-vulkan-drivers libvulkan1 libgl1-mesa-dri
  # Direct3D 12 declarations
  directx-headers-dev
  # dependencies
  rapidjson-dev libluajit-5.1-dev librust-lua52-sys-dev
  # comparison peers for benchmarks
  libturbojpeg0-dev libstb-dev nlohmann-json3-dev libtinyobjloader-dev libtinygltf-dev libglm-dev libtbb-dev libjpeg-turbo-progs
  # makes the image fixtures of the codec tests
  imagemagick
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

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
