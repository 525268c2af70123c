#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    class Texture;

    class QV_GRAPHICS_API TextureSaver
    {
    public:
        TextureSaver() = delete;

        // Writes mip 0 of array entry 0 of a loaded R32G32B32A32_FLOAT or R32G32B32_FLOAT texture as a
        // Radiance HDR file; the path is relative to the working folder.
        static bool saveTextureToHdr(Texture* texture, const qvMemory::StringView& path);
    };
}
