#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics::gles
{
    // The three fixed texts passed before every stage's own defines and source, each with its length.
    QV_GRAPHICS_API extern const qvMemory::StringView GLSL_VERSION_HEADER;
    // Only when the program's cross-compiler-defines switch is on.
    QV_GRAPHICS_API extern const qvMemory::StringView GLSL_PORTABLE_MACROS;
    // Defines QV_GLSL and makes the matrix constructors read their arguments row by row.
    QV_GRAPHICS_API extern const qvMemory::StringView GLSL_BLOCK;
}
