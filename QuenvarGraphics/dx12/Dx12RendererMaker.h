#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Renderer;

    namespace dx12
    {
        // The back-end's renderer, for code that must not see the DirectX headers this back-end compiles with.
        QV_GRAPHICS_API Renderer* makeDx12Renderer();
    }
}
