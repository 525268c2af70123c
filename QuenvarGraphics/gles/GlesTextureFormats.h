#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Format.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/gles/GlTypes.h>

namespace qvGraphics::gles
{
    // How a FORMAT is stored and transferred: internal format, pixel format and pixel type. Uncompressed
    // formats transfer exactly their byte size per texel; compressed ones read back as RGBA8.
    struct GlTextureFormat
    {
        GLenum internalFormat;
        GLenum pixelFormat;
        GLenum pixelType;
    };

    QV_GRAPHICS_API GlTextureFormat getGlTextureFormat(FORMAT format);
}
