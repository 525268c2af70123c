#include <qvEditor/resourcePanels/PreviewFrame.h>

#include <qvEditor/core/WindowingTurn.h>

#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/scene/CameraManager.h>

namespace qvEditor
{
    bool renderPreviewFrame(qvWinUi::Window* window, qvGraphics::Compositor* compositor, bool flushFirst,
                            qvGraphics::Camera* camera)
    {
        // Drawn and made as the graphics loop's frames are, while the UI loop waits: the preview's messages
        // come while the UI thread may be showing the panel's windows.
        const WindowingTurn turn;
        if (!turn.isHeld())
            return false;
        qvGraphics::RenderContextManager* contexts = qvGraphics::RenderContextManager::getInstance();
        qvGraphics::RenderContext* context = contexts->getRenderContextOf(window);
        if (context == nullptr)
            context = contexts->createRenderContext(qvGraphics::RenderContextDescriptor(window));
        if (context == nullptr)
            return false;
        context->setCompositor(compositor);
        if (camera != nullptr)
            qvGraphics::CameraManager::getInstance()->setContextRenderCam(context, camera);
        contexts->activateContext(context);
        qvGraphics::MainSystem* system = qvGraphics::MainSystem::getInstance();
        if (flushFirst && system->getRenderer() != nullptr)
            system->getRenderer()->flushRendering();
        return system->frame(context);
    }

    void resizePreviewContext(qvWinUi::Window* window)
    {
        qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window);
        if (context == nullptr)
            return;
        // As a view's resize (EngineWindowResizeMessage).
        const WindowingTurn turn;
        // 0 x 0: the back buffer takes the window's size.
        context->resize(0, 0);
        context->refreshViewportSize();
    }
}
