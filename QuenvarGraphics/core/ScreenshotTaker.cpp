/*
 * Reads a render context's back buffer back into an image; a null context stands for the active
 * one, and a missing buffer gives a logged, empty image.
 */
#include <QuenvarGraphics/core/ScreenshotTaker.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvGraphics
{
    qvImages::Image ScreenshotTaker::getScreenPixels(RenderContext* context)
    {
        // Before start-up or after shut-down there is no context manager; making one would need a renderer.
        if (context == nullptr)
            if (RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting())
                context = contexts->getActiveRenderContext();
        // Still null when the caller gave no context and there is no manager or no active context,
        // so it is tested again here.
        Texture* backBuffer = context != nullptr ? context->getBackBuffer() : nullptr;
        if (backBuffer == nullptr)
        {
            LogManager::getInstanceRef().log("No render context back buffer to read the screen pixels from.", "ScreenshotTaker");
            return qvImages::Image();
        }
        return backBuffer->convertToImage(0, 0);
    }
}
