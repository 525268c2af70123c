#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Format.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

#include <deque>
#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        // One input element of a mesh attribute, in the terms both Direct3D back-ends declare it with: vertex
        // buffer n is read from input slot n + 1, slot 0 being the instance data.
        struct MeshInputElement
        {
            // Points into the semantics list the element was listed with.
            const char* semantic = nullptr;
            unsigned int semanticIndex = 0;
            FORMAT format = UNKNOWN_FORMAT;
            unsigned int inputSlot = 0;
            // Directly after the previous element of the slot; offset is then unused.
            bool appendOffset = false;
            unsigned int offset = 0;
            bool perInstance = false;
            // 0 for per-vertex data.
            unsigned int stepRate = 0;
        };

        // The attribute's own name, or with built-in names the semantic the built-in programs read for the role
        // the layout gives it: POSITION, NORMAL or TEXCOORD.
        QV_GRAPHICS_API std::string inputSemanticOf(const MeshInputLayout& layout, const qvMemory::StringView& name,
                                                    bool builtInNames);

        // One element per declaration slot of each attribute, in layout order, appended to elements. Each
        // attribute's semantic base is appended to semantics, which never moves its texts, so the elements
        // stay valid as long as the list does.
        QV_GRAPHICS_API void appendMeshInputElements(const MeshInputLayout& layout, bool builtInNames,
                                                     std::deque<std::string>& semantics,
                                                     std::vector<MeshInputElement>& elements);
    }
}
