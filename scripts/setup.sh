#!/usr/bin/env bash
# Installs every Debian package the two builds and their tests need, and unpacks the benchmark library's
# sources for the Windows benchmarks (QV_WINDOWS_BENCHMARKS), which no MinGW package provides.
# Idempotent: when everything is present it does nothing.
set -euo pipefail

packages=(
  # build tools and tests
  cmake ninja-build curl g++ googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev libxml2-utils lld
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
  # a second HLSL compiler, independent of the platform's, for the check of every generated program
  glslang-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The benchmark library's sources, the version of the native package, built by the Windows build itself.
# Downloaded code is unpacked only when its SHA-256 is the pinned one. Without a network the Windows
# benchmarks are left out; nothing else needs these sources.
benchmark_version=1.7.1
benchmark_sha256=6430e4092653380d9dc4ccb45a1e2dc9259d581f4866dc0759713126056bc1d7
benchmark_url=http://deb.debian.org/debian/pool/main/b/benchmark/benchmark_${benchmark_version}.orig.tar.gz
sources=${QV_SOURCES_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/sources}
if [ ! -f "$sources/benchmark-$benchmark_version/CMakeLists.txt" ]; then
  mkdir -p "$sources"
  archive=$(mktemp "$sources/benchmark.XXXXXX")
  trap 'rm -f "$archive"' EXIT
  if ! curl -fsSL --retry 2 -o "$archive" "$benchmark_url"; then
    echo "setup: warning: could not download $benchmark_url; the Windows benchmarks cannot be built"
  elif ! echo "$benchmark_sha256  $archive" | sha256sum --check --status; then
    echo "setup: $benchmark_url does not have the pinned SHA-256 $benchmark_sha256; refusing to unpack it" >&2
    exit 1
  else
    tar -xzf "$archive" -C "$sources"
    echo "setup: benchmark $benchmark_version sources unpacked under $sources"
  fi
fi
