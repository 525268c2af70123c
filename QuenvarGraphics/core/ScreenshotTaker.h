#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarImages/Image.h>

namespace qvGraphics
{
    class RenderContext;

    class QV_GRAPHICS_API ScreenshotTaker
    {
    public:
        ScreenshotTaker() = delete;

        // Mip 0 of the context's back buffer read back; null reads the active context. Empty, and logged,
        // when there is no context or no back buffer.
        static qvImages::Image getScreenPixels(RenderContext* context);
    };
}
