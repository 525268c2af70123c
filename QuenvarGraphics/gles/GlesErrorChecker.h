#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/gles/GlTypes.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics::gles
{
    class QV_GRAPHICS_API GlesErrorChecker
    {
    public:
        // Reads one pending GL error; logs it with the operation's name and returns false when there is one.
        static bool checkErrors(const qvMemory::StringView& operation);
        static qvMemory::StringView getErrorName(GLenum error);
    };
}
