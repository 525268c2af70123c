#!/usr/bin/env bash
# Checks the renderer's layout from its includes (QuenvarGraphics/README.md has the picture):
#   - the portable parts and their tests include no back-end folder (dx11/, dx12/, gles/) and no platform header;
#   - an include runs down the layers or within one, never up, except the exceptions named below.
# And the editor's resource panels (qvEditor/README.md): a kind's folder includes the shared panel pattern
# (resourcePanels/) and its own files, never another kind's folder, and the pattern includes no kind, except
# the exceptions named below; and no folder of the editor holds more than 40 entries.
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

editor_status=0
cd "$root/qvEditor"
kinds=(states buffers cameras renderQueues shaders shaderPrograms textures materials meshes)

# Includes of another kind on purpose: "<file or folder> <kind folder it reaches>".
editor_exceptions=(
    # A shader is made from a program, and its slots bind textures, samplers and buffers by name.
    "shaders shaderPrograms" "shaders textures" "shaders buffers" "shaders states"
    "tests/shaders shaderPrograms" "tests/shaders textures" "tests/shaders buffers" "tests/shaders states"
    # A mesh's parts name the materials they are drawn with; a material is previewed on a mesh, with textures.
    "meshes/MeshInterface.cpp materials"
    "tests/materials meshes" "tests/materials textures"
    # The texture size a slot reads is the tracked texture's; the previews' shared drag and window release
    # serve the mesh and texture previews.
    "resourcePanels/EditorTextureSizeSlot.cpp textures"
    "resourcePanels/PreviewDrag.cpp meshes"
    "resourcePanels/PreviewWindowRelease.cpp meshes" "resourcePanels/PreviewWindowRelease.cpp textures"
    # The pattern's own tests run the simplest kinds through it.
    "tests/resourcePanels/KindPanelTestSupport.h buffers" "tests/resourcePanels/KindPanelTestSupport.h cameras"
    "tests/resourcePanels/KindPanelTestSupport.h renderQueues"
)

is_editor_exception() {
    local entry place
    for entry in "${editor_exceptions[@]}"; do
        place=${entry% *}
        [ "${entry##* }" = "$2" ] || continue
        [ "$1" = "$place" ] || [ "${1#"$place"/}" != "$1" ] && return 0
    done
    return 1
}

is_kind() {
    local kind
    for kind in "${kinds[@]}"; do [ "$kind" = "$1" ] && return 0; done
    return 1
}

for part in resourcePanels "${kinds[@]}"; do
    for dir in "$part" "tests/$part"; do
        [ -d "$dir" ] || continue
        while IFS=: read -r file _ reached; do
            [ -n "$file" ] || continue
            [ "$reached" != "$part" ] || continue
            is_kind "$reached" || continue
            if ! is_editor_exception "$file" "$reached"; then
                echo "layout: qvEditor/$file includes $reached/, the folder of a kind other than its own ($part/)"
                editor_status=1
            fi
        done < <(grep -rnoE '#include <qvEditor/[A-Za-z0-9]+/' "$dir" --include='*.h' --include='*.cpp' |
            sed -E 's#:[0-9]+:#:x:#; s#:x:\#include <qvEditor/([A-Za-z0-9]+)/#:x:\1#')
    done
done
if [ $editor_status -eq 0 ]; then echo "layout: the editor's kinds include the shared panel pattern, not each other"; fi
[ $editor_status -eq 0 ] || status=1

# No folder of the editor holds more than 40 entries: a larger one is split by part (qvEditor/README.md).
size_status=0
while IFS= read -r dir; do
    count=$(find "$dir" -mindepth 1 -maxdepth 1 | wc -l)
    if [ "$count" -gt 40 ]; then
        echo "layout: qvEditor/${dir#./} holds $count entries, more than 40"
        size_status=1
    fi
done < <(find . -type d)
if [ $size_status -eq 0 ]; then echo "layout: no folder of the editor holds more than 40 entries"; fi
[ $size_status -eq 0 ] || status=1
exit $status
