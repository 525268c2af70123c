#include <qvEditor/viewport/ContextFrameReadBack.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvEditor
{
    qvImages::Image drawAndReadBackBuffer(qvGraphics::RenderContext* context)
    {
        qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstanceIfExisting();
        qvGraphics::Renderer* renderer = graphics != nullptr ? graphics->getRenderer() : nullptr;
        if (renderer == nullptr)
            return context->getBackBuffer()->convertToImage(0, 0);
        graphics->tickForNewFrame(context);
        renderer->preRenderRoutine();
        if (qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstanceRef().getActiveCompositor())
            compositor->renderChain();
        qvImages::Image image = context->getBackBuffer()->convertToImage(0, 0);
        renderer->postRenderRoutine();
        return image;
    }
}
