/*
 * Dismantles an engine view in three messages, run in the order shutdown, unregister, free
 * compositor. The first two do their graphics work in answer() and leave the UI side to onReply();
 * the last has no reply and works in executeForEngine(). Resources are found either by a name
 * built from the view name and a suffix, or through the engine record keyed by the render context,
 * so the context and its record are looked up before anything is erased.
 */
#include <qvEditor/viewport/EngineWindowTearDownMessages.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/InputTracker.h>
#include <qvEditor/core/WindowingTurn.h>
#include <qvEditor/panels/ComponentTree.h>
#include <qvEditor/picking/PickingCompositorTemplate.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowNames.h>
#include <qvEditor/viewport/EngineWindowUiData.h>
#include <qvEditor/viewport/ViewPickingTargets.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>

namespace qvEditor
{
    namespace
    {
        // A button still held in the closing view must not leave the handlers stepping a camera that is gone.
        void releaseInputOf(qvGraphics::RenderContext* context)
        {
            InputTracker* input = InputTracker::getInstanceIfExisting();
            // Another view may hold the input by now, so the handlers are dropped only when they
            // serve the closing view's context.
            if (input == nullptr || context == nullptr || input->activeRenderContext != context)
                return;
            input->activeRenderContext = nullptr;
            input->mouseHandler = nullptr;
            input->keyboardHandler = nullptr;
        }
    }

    std::unique_ptr<EngineWindowShutdownMessage> EngineWindowShutdownMessage::answer()
    {
        qvGraphics::RenderContextManager& contexts = qvGraphics::RenderContextManager::getInstanceRef();
        qvGraphics::RenderContext* context = contexts.getRenderContextOf(m_window);
        releaseInputOf(context);
        EngineWindowEngineDataTracker* records = EngineWindowEngineDataTracker::getInstance();
        // Fetched while the context is still registered. Once eraseFor has run, the context
        // pointer serves only as the key that drops this record. Without a context there is no
        // record, and the erasures by name still run.
        EngineWindowEngineData* record = context != nullptr ? records->find(context) : nullptr;

        {
            // The swap chain or the drawable goes while the UI thread may be making windows; once the quit is
            // asked for, without the turn (the UI thread only waits for this one then).
            const WindowingTurn turn;
            contexts.eraseFor(m_window);
        }
        qvGraphics::CameraManager::getInstanceRef().erase(viewResourceName(m_viewName, VIEW_CAMERA_SUFFIX));
        qvGraphics::TextureManager& textures = qvGraphics::TextureManager::getInstanceRef();
        for (const ViewPickingTarget& row : VIEW_PICKING_TARGETS)
            textures.erase(viewResourceName(m_viewName, row.suffix));
        qvGraphics::ShaderManager::getInstanceRef().erase(viewResourceName(m_viewName, VIEW_SELECT_BLEND_SUFFIX));
        if (record != nullptr)
        {
            // Both erasures pass a String of their own, so the name does not depend on the object
            // being erased.
            if (record->viewCompositor != nullptr)
                qvGraphics::CompositorManager::getInstanceRef().erase(
                    qvMemory::String(record->viewCompositor->getResourceName()));
            // The copies are hidden: no new project would ever erase them.
            for (qvGraphics::Texture* copy : record->textureCopies)
                textures.erase(qvMemory::String(copy->getResourceName()));
            // The record goes last, because the compositor and the list of copies are read from it
            // above.
            records->erase(context);
        }
        return std::make_unique<EngineWindowShutdownMessage>(m_window, m_viewName);
    }

    void EngineWindowShutdownMessage::onReply() { EngineWindowUiDataTracker::getInstance()->erase(m_viewName); }

    std::unique_ptr<EngineWindowUnregisterMessage> EngineWindowUnregisterMessage::answer()
    {
        // Runs before the reply exists, so the loop has let go of the window by the time onReply()
        // erases the components.
        EngineHandler::getInstance()->unregisterWindow(m_window);
        return std::make_unique<EngineWindowUnregisterMessage>(m_root, m_window);
    }

    void EngineWindowUnregisterMessage::onReply() { eraseComponentTree(m_root); }

    EngineWindowFreeCompositorMessage::EngineWindowFreeCompositorMessage(std::unique_ptr<EngineWindowPickingData> picking)
        : m_picking(std::move(picking))
    {
    }

    // Defined here, where EngineWindowPickingData is a complete type: the header only declares it,
    // and unique_ptr cannot delete an incomplete type.
    EngineWindowFreeCompositorMessage::~EngineWindowFreeCompositorMessage() = default;

    void EngineWindowFreeCompositorMessage::executeForEngine()
    {
        if (m_picking == nullptr)
            return;
        // The graphics loop must not draw freed picking data of a window still registered.
        EngineHandler* handler = EngineHandler::getInstance();
        for (size_t i = 0; i < handler->getWindowCount(); ++i)
            if (handler->getPickingData(i) == m_picking.get())
                handler->setPickingData(i, nullptr);
        // The name comes from the picking data, so the compositor has to be erased before that
        // data is freed.
        qvGraphics::CompositorManager::getInstanceRef().erase(
            viewResourceName(m_picking->viewName, PICKING_COMPOSITOR_SUFFIX));
        // Frees the data during this step instead of leaving it to the message's destructor.
        m_picking.reset();
    }
}
