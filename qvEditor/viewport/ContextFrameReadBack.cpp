/*
 * Draws a frame for one context outside the usual presentation and returns its back buffer as an
 * image. Control runs from the frame tick through the pre-render routine and the active
 * compositor's chain to the read, and the post-render routine closes the frame. With no renderer
 * nothing is drawn and the buffer is read as it stands.
 */
#include <qvEditor/viewport/ContextFrameReadBack.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/Texture.h>

#include <qvEditor/core/WindowingTurn.h>

namespace qvEditor
{
    qvImages::Image drawAndReadBackBuffer(qvGraphics::RenderContext* context)
    {
        qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstanceIfExisting();
        qvGraphics::Renderer* renderer = graphics != nullptr ? graphics->getRenderer() : nullptr;
        if (renderer == nullptr)
            return context->getBackBuffer()->convertToImage(0, 0);
        // A request comes while the UI thread may be making windows or running a dialog (the save dialog of
        // an earlier "Take screen" among them).
        const WindowingTurn turn;
        // Without the turn no drawing is started and the caller gets a default-constructed image,
        // so it must be ready for one without a picture.
        if (!turn.isHeld())
            return qvImages::Image();
        graphics->tickForNewFrame(context);
        renderer->preRenderRoutine();
        if (qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstanceRef().getActiveCompositor())
            compositor->renderChain();
        qvImages::Image image = context->getBackBuffer()->convertToImage(0, 0);
        renderer->postRenderRoutine();
        return image;
    }
}
