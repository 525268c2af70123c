#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics::gles
{
    // Fills the entry-point table from the current WGL context. Returns false, after logging the first
    // name, when a required entry point cannot be found; a missing swap-interval entry is allowed.
    QV_GRAPHICS_API bool loadGlFunctions();
}
