/*
 * Reads a render context's back buffer into an image; a null context stands for the active one,
 * and without a back buffer the image is default-constructed.
 */
#include <QuenvarGraphics/ScreenshotTaker.h>

#include <QuenvarGraphics/RenderContext.h>
#include <QuenvarGraphics/RenderContextManager.h>
#include <QuenvarGraphics/Texture.h>

namespace qvGraphics
{
    qvImages::Image ScreenshotTaker::getScreenPixels(RenderContext* context)
    {
        if (context == nullptr)
            context = RenderContextManager::getInstanceRef().getActiveRenderContext();
        Texture* backBuffer = context->getBackBuffer();
        return backBuffer != nullptr ? backBuffer->convertToImage(0, 0) : qvImages::Image();
    }
}
