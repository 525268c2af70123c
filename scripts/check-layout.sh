#!/usr/bin/env bash
# Checks the renderer's layout from its includes (QuenvarGraphics/README.md has the picture):
#   - the portable parts and their tests include no back-end folder (dx11/, dx12/, gles/) and no platform header;
#   - an include runs down the layers or within one, never up, except the exceptions named below.
# Exits non-zero and lists the offending lines otherwise.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/QuenvarGraphics"

# Layers, lowest first: a part may include its own layer and those below it.
declare -A layer=([core]=0 [resources]=0 [scene]=1 [composition]=1 [declarations]=2 [meshes]=2)

# Includes that run up a layer on purpose: "<file> <part it reaches>".
exceptions=(
    # The main system owns every manager: it makes them, fills the defaults and destroys them in order at
    # shut-down, stopping the asynchronous loader first.
    "core/MainSystem.cpp scene"
    "core/MainSystem.cpp composition"
    "core/MainSystem.cpp declarations"
    # A render context draws its viewports through the active compositor.
    "core/RenderContext.cpp scene"
    "core/RenderContextManager.cpp scene"
    "core/RenderContextManager.cpp composition"
    # Every named manager answers resource-set queries with the objects of its kind.
    "resources/ResourceManager.h declarations"
    # State managers release the compositor objects that still use a state they destroy.
    "resources/StateManager.h composition"
    "resources/MeshManager.cpp composition"
    # Shader memory slots fill their data from what is being drawn: the pass, its camera and the entity.
    "resources/Shader.cpp scene"
    "resources/ShaderManager.cpp scene"
    "resources/ShaderManager.cpp composition"
    "resources/ShaderInstanceMemorySlot.cpp scene"
    "resources/ShaderPassMemorySlot.cpp scene"
    # A mesh keeps its bounds, tells the level-of-detail slots that use it when its data changes, and decodes
    # its own file through the mesh part.
    "resources/Mesh.h scene"
    "resources/MeshDataLinkTracker.cpp scene"
    "resources/Mesh.cpp meshes"
)

portable=(core resources scene composition declarations meshes)
status=0

# Back-end folders and platform headers.
platform='#include *[<"]((QuenvarGraphics/)?(dx11|dx12|gles)/|windows\.h|winuser\.h|wingdi\.h|d3d1[12][^>"]*\.h|dxgi[^>"]*\.h|d3dcompiler\.h|GL/|dxguids)'
for part in "${portable[@]}" LogManager.h LogManager.cpp; do
    for dir in "$part" "tests/$part"; do
        [ -e "$dir" ] || continue
        found=$(grep -rnE -i "$platform" "$dir" --include='*.h' --include='*.cpp' || true)
        if [ -n "$found" ]; then
            echo "layout: a portable file includes a back-end or platform header:"
            echo "$found"
            status=1
        fi
    done
done

is_exception() {
    local entry
    for entry in "${exceptions[@]}"; do
        [ "$entry" = "$1 $2" ] && return 0
    done
    return 1
}

for part in "${portable[@]}"; do
    while IFS=: read -r file _ reached; do
        [ -n "$file" ] || continue
        [ -n "${layer[$reached]:-}" ] || continue
        if [ "${layer[$reached]}" -gt "${layer[$part]}" ] && ! is_exception "$file" "$reached"; then
            echo "layout: $file includes $reached/, a part above its own ($part/)"
            status=1
        fi
    done < <(grep -rnoE '#include <QuenvarGraphics/[a-z0-9]+/' "$part" --include='*.h' --include='*.cpp' |
        sed -E 's#:[0-9]+:#:x:#; s#:x:\#include <QuenvarGraphics/([a-z0-9]+)/#:x:\1#')
done

if [ $status -eq 0 ]; then echo "layout: the renderer's parts include one way"; fi
exit $status
