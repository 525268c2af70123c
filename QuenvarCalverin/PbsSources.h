#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvCalverin
{
    // The physically based material's two stage texts in the portable dialect; every optional feature is
    // switched by the material's defines.
    class QV_CALVERIN_API PbsSources
    {
    public:
        PbsSources() = delete;

        // Each stage text begins with the values the vertex stage hands the pixel stage.
        static qvMemory::StringView vertex();
        // Then the declarations, the shadow-map function (compiled only with SHADOW_TEXTURE), then the lighting.
        static qvMemory::StringView pixel();
    };
}
