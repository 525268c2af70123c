#include <qvEditor/viewport/ContextFrameReadBack.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/WindowingLock.h>

#include <qvEditor/core/EngineHandler.h>

namespace qvEditor
{
    qvImages::Image drawAndReadBackBuffer(qvGraphics::RenderContext* context)
    {
        qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstanceIfExisting();
        qvGraphics::Renderer* renderer = graphics != nullptr ? graphics->getRenderer() : nullptr;
        if (renderer == nullptr)
            return context->getBackBuffer()->convertToImage(0, 0);
        // Drawn as the graphics loop draws its frames, while the UI loop waits for its messages: a request
        // comes while the UI thread may be making windows or running a dialog (the save dialog of an earlier
        // "Take screen" among them), and a frame drawn meanwhile deadlocks both threads under Wine.
        qvWinUi::MainSystem* ui = qvWinUi::MainSystem::getInstanceIfExisting();
        qvWinUi::WindowingLock* windowing = ui != nullptr ? &ui->getWindowingLock() : nullptr;
        EngineHandler* handler = EngineHandler::getInstanceIfExisting();
        if (windowing != nullptr &&
            !windowing->acquireForFrame([handler] { return handler != nullptr && handler->isQuitRequested(); }))
            return qvImages::Image();
        graphics->tickForNewFrame(context);
        renderer->preRenderRoutine();
        if (qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstanceRef().getActiveCompositor())
            compositor->renderChain();
        qvImages::Image image = context->getBackBuffer()->convertToImage(0, 0);
        renderer->postRenderRoutine();
        if (windowing != nullptr)
            windowing->releaseForFrame();
        return image;
    }
}
