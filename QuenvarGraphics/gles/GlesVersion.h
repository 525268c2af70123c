#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics::gles
{
    enum GLES_VERSION : unsigned int
    {
        GL_VERSION_1_X = 1,
        GL_VERSION_2_X = 2,
        GL_VERSION_3_0 = 3,
        GL_VERSION_3_1 = 4,
        GL_VERSION_3_2 = 5,
        GL_VERSION_3_3 = 6,
        GL_VERSION_4_0 = 7,
        GL_VERSION_4_1 = 8,
        GL_VERSION_4_2 = 9,
        GL_VERSION_4_3 = 10,
        GL_VERSION_4_4 = 11,
        GL_VERSION_4_5 = 12,
        GL_VERSION_4_6 = 13,
        WEBGL_VERSION_1_0 = 14,
        WEBGL_VERSION_2_0 = 15
    };

    QV_GRAPHICS_API qvMemory::StringView glVersionToString(GLES_VERSION version);
    // Reads the current context's GL_VERSION string and logs what it found.
    QV_GRAPHICS_API GLES_VERSION detectGlVersion();
    // The rule of detectGlVersion on a given version string (null counts as empty).
    QV_GRAPHICS_API GLES_VERSION parseGlVersion(const char* versionString);
}
