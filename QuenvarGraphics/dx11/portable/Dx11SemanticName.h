#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    namespace dx11
    {
        // A vertex-input semantic as the input assembler takes it: the name, and the index its trailing digits
        // give (TEXCOORD1 is TEXCOORD at index 1). A text of digits only is a name of index 0.
        struct SemanticName
        {
            qvMemory::StringView base;
            unsigned int index = 0;
        };

        // The base views the given text.
        QV_GRAPHICS_API SemanticName splitSemanticName(const qvMemory::StringView& text);
    }
}
