#include <qvEditor/viewport/EngineWindowViewMessages.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/WindowingTurn.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowNames.h>
#include <qvEditor/viewport/ViewPickingTargets.h>

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

namespace qvEditor
{
    std::atomic<int> EngineWindowResizeMessage::s_inFlight{0};

    void EngineWindowChangeUpdateMessage::executeForEngine()
    {
        EngineHandler* handler = EngineHandler::getInstance();
        const int index = handler->getWindowIndex(m_window);
        if (index >= 0)
            handler->setContinuousUpdate(size_t(index), m_continuous != 0);
    }

    void EngineWindowResizeMessage::executeForEngine()
    {
        // A later resize of the burst is queued: it does the work once, for the final size.
        if (s_inFlight.load() > 1)
            return;
        qvGraphics::RenderContextManager* contexts = qvGraphics::RenderContextManager::getInstanceIfExisting();
        qvGraphics::RenderContext* context = contexts != nullptr ? contexts->getRenderContextOf(m_window) : nullptr;
        if (context == nullptr)
            return;
        {
            // The swap chain or the drawable follows the window the UI thread is resizing. Once the quit is
            // asked for the UI thread only waits for this one: the work goes on without the turn.
            const WindowingTurn turn;
            // Zero takes the window's own size.
            context->resize(0, 0);
            context->refreshViewportSize();
        }
        if (qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(
                viewResourceName(m_viewName, VIEW_CAMERA_SUFFIX)))
            camera->prepareForContext(context);

        const unsigned int width = unsigned(context->getWidth());
        const unsigned int height = unsigned(context->getHeight());
        if (m_picking)
            for (const ViewPickingTarget& row : VIEW_PICKING_TARGETS)
            {
                qvGraphics::Texture* target = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(
                    viewResourceName(m_viewName, row.suffix));
                if (target == nullptr || (target->getWidth() == width && target->getHeight() == height))
                    continue;
                target->unload();
                target->setWidth(width);
                target->setHeight(height);
                target->load();
            }
        if (EngineWindowEngineDataTracker* records = EngineWindowEngineDataTracker::getInstanceIfExisting())
            if (EngineWindowEngineData* record = records->find(context))
                record->resizeTextureCopies();
    }
}
