#!/usr/bin/env bash
# Renders one frame of a resource set with the engine and writes it as an image:
#   scripts/render.sh [--api d3d11|d3d12|gles] [set file] [image]
# Defaults: the Direct3D 11 back-end, the test scene (QuenvarGraphics/tests/fixtures/firstFrame) and
# build/windows/artifacts/first-frame.bmp. The image is BMP or JPEG by its extension. Builds the Windows
# program when needed (windows preset, that target only) and runs it under Wine and Xvfb. Exits non-zero
# when the build or the frame fails. Leaves no process behind.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${QV_BUILD_ROOT:-$root/build}
build="$build_root/windows"

api=d3d11
if [ "${1:-}" = "--api" ]; then
    api=${2:-}
    shift 2 || { echo "render: --api needs d3d11, d3d12 or gles"; exit 2; }
fi
case "$api" in
    d3d11 | d3d12 | gles) ;;
    *) echo "render: unknown back-end '$api' (d3d11, d3d12 or gles)"; exit 2 ;;
esac
set_file=${1:-$root/QuenvarGraphics/tests/fixtures/firstFrame/firstFrame.qvs}
image=${2:-$build/artifacts/first-frame.bmp}
# The program runs in its own folder: relative paths are the caller's.
set_file=$(realpath -m -- "$set_file")
image=$(realpath -m -- "$image")
[ -f "$set_file" ] || { echo "render: no resource-set file at $set_file"; exit 2; }
mkdir -p "$(dirname "$image")"

cd "$root"
if [ ! -f "$build/build.ninja" ]; then
    cmake --preset windows -B "$build" ${QV_CMAKE_ARGS:-} > "$build_root/render-configure.log" 2>&1 ||
        { tail -30 "$build_root/render-configure.log"; echo "render: configure failed"; exit 1; }
fi
cmake --build "$build" -j "${QV_JOBS:-4}" --target qvRender > "$build_root/render-build.log" 2>&1 ||
    { grep -E 'error|FAILED' "$build_root/render-build.log" | head -30; echo "render: build failed"; exit 1; }

source "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT
# A display of its own, away from the test run's range.
start_wine_session ":$((500 + RANDOM % 400))" "$build/wineprefix"

cd "$build/bin"
wine ./qvRender.exe --api "$api" "$set_file" "$image"
status=$?
if [ $status -eq 0 ] && [ ! -s "$image" ]; then
    echo "render: the program wrote no image at $image"
    status=1
fi
exit $status
