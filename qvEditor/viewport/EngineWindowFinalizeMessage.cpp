/*
 * Sets a view up in two halves. On the graphics thread, answer() creates the render context, then
 * the resources named after the view, then the engine record, and last registers the window with
 * the engine handler. What belongs to the UI travels back in a second message of the same type,
 * whose onReply() files the UI record and offers the picking data to the installed receiver. Data
 * that no receiver takes goes back to the graphics thread to be freed.
 */
#include <qvEditor/viewport/EngineWindowFinalizeMessage.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/WindowingTurn.h>
#include <qvEditor/picking/PickingResources.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowNames.h>
#include <qvEditor/viewport/EngineWindowTearDownMessages.h>
#include <qvEditor/viewport/EngineWindowUiData.h>
#include <qvEditor/viewport/ViewPickingTargets.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

namespace qvEditor
{
    namespace
    {
        // Built on first use, so the receiver can be installed at any point of start-up. It stays
        // empty until setPickingReceiver is called, which onReply() allows for.
        EngineWindowFinalizeMessage::PickingReceiver& pickingReceiver()
        {
            static EngineWindowFinalizeMessage::PickingReceiver receiver;
            return receiver;
        }

        void makeViewCamera(const qvMemory::StringView& viewName, qvGraphics::RenderContext* context)
        {
            qvGraphics::CameraManager& cameras = qvGraphics::CameraManager::getInstanceRef();
            qvGraphics::Camera* camera = cameras.createOrRetrieve(viewResourceName(viewName, VIEW_CAMERA_SUFFIX));
            if (camera == nullptr)
                return;
            camera->prepareForContext(context);
            camera->setHidden(true);
            // One camera serves culling, level of detail and rendering, so what is culled and
            // simplified always matches the viewpoint that is drawn.
            cameras.setContextCullingCam(context, camera);
            cameras.setContextLodCam(context, camera);
            cameras.setContextRenderCam(context, camera);
        }

        // Makes the view's targets at the size of its context, then the shader that blends the
        // selection. A target or shader that cannot be created is skipped without failing the
        // set-up.
        void makePickingTargets(const qvMemory::StringView& viewName, unsigned int width, unsigned int height)
        {
            qvGraphics::TextureManager& textures = qvGraphics::TextureManager::getInstanceRef();
            for (const ViewPickingTarget& row : VIEW_PICKING_TARGETS)
            {
                qvGraphics::Texture* target = textures.createOrRetrieve(viewResourceName(viewName, row.suffix));
                if (target == nullptr)
                    continue;
                target->setRenderFlag(row.renderFlag);
                target->setHidden(true);
                // createOrRetrieve may return a texture that is already loaded, so it is unloaded
                // before its size and format change and loaded again once they are all set.
                target->unload();
                target->setWidth(width);
                target->setHeight(height);
                target->setTextureFormat(row.format);
                // Gamma correction is only ever switched off here; other rows keep the setting the
                // texture already has.
                if (row.gammaOff)
                    target->setGammaCorrected(false);
                target->load();
            }
            // Comes after the loop because the shader's texture is looked up by name, among the
            // textures that exist by then.
            qvGraphics::Shader* blend = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(
                viewResourceName(viewName, VIEW_SELECT_BLEND_SUFFIX));
            if (blend == nullptr)
                return;
            blend->setHidden(true);
            blend->setProgram(qvGraphics::ProgramManager::getInstanceRef().get(SELECTION_BLEND_PROGRAM));
            blend->setTexture(textures.get(viewResourceName(viewName, "_SELECT_BUFFER")), 0, 0);
            blend->setSampler(qvGraphics::SamplerManager::getInstanceRef().get(SELECTION_BLEND_SAMPLER), 0, 0);
        }
    }

    void EngineWindowFinalizeMessage::setPickingReceiver(PickingReceiver receiver)
    {
        pickingReceiver() = std::move(receiver);
    }

    EngineWindowFinalizeMessage::EngineWindowFinalizeMessage(qvWinUi::Window* window, const qvMemory::StringView& viewName,
                                                             bool picking)
        : m_window(window), m_viewName(viewName), m_picking(picking)
    {
    }

    EngineWindowFinalizeMessage::~EngineWindowFinalizeMessage() = default;

    std::unique_ptr<EngineWindowFinalizeMessage> EngineWindowFinalizeMessage::answer()
    {
        qvGraphics::RenderContextManager& contexts = qvGraphics::RenderContextManager::getInstanceRef();
        // Tested before anything is created, so a repeated request leaves the existing view as it
        // is.
        if (m_window == nullptr || contexts.getRenderContextOf(m_window) != nullptr)
            return nullptr;
        // Declared outside the block so that the windowing turn is given back as soon as the
        // context exists, and is not held during the rest of the set-up.
        qvGraphics::RenderContext* context = nullptr;
        {
            // The context's presentation is tried out in windows of the graphics thread's own (the first view
            // of a back-end), while the UI loop may be building the editor's panels and menus.
            const WindowingTurn turn;
            // Without the turn the set-up is given up before anything was made, so nothing needs
            // undoing.
            if (!turn.isHeld())
                return nullptr;
            context = contexts.createRenderContext(qvGraphics::RenderContextDescriptor(m_window));
        }
        if (context == nullptr)
            return nullptr;
        makeViewCamera(m_viewName, context);

        // The reply is a new message with the same window and name; the request's own m_view and
        // m_pickingData stay null.
        auto reply = std::make_unique<EngineWindowFinalizeMessage>(m_window, m_viewName, m_picking);
        if (m_picking)
        {
            makePickingTargets(m_viewName, unsigned(context->getWidth()), unsigned(context->getHeight()));
            reply->m_pickingData = std::make_unique<EngineWindowPickingData>();
            reply->m_pickingData->viewName = m_viewName;
            reply->m_pickingData->fillPickingCompositor();
        }

        auto record = std::make_unique<EngineWindowEngineData>();
        record->viewCompositor = qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve(
            viewResourceName(m_viewName, VIEW_COMPOSITOR_SUFFIX));
        if (record->viewCompositor != nullptr)
            record->viewCompositor->setHidden(true);
        record->windowName = m_viewName;
        record->renderContext = context;
        record->renderWindow = m_window;
        // The record is filled in before this line because the move leaves the local pointer null.
        // From here on, a compositor change for this window has a record to work on.
        EngineWindowEngineDataTracker::getInstance()->insert(context, std::move(record));

        EngineHandler* handler = EngineHandler::getInstance();
        handler->registerWindow(m_window);
        const int index = handler->getWindowIndex(m_window);
        // The index is known only after registerWindow, and a negative one means there is no slot
        // to fill. The handler gets a plain pointer, null when picking is off, while the reply
        // keeps ownership; moving that ownership to the panel later does not change the address.
        if (index >= 0)
            handler->setPickingData(size_t(index), reply->m_pickingData.get());

        reply->m_view = std::make_unique<EngineWindowUiData>();
        reply->m_view->name = m_viewName;
        reply->m_view->compositorName = BASIC_COMPOSITOR_NAME;
        return reply;
    }

    void EngineWindowFinalizeMessage::onReply()
    {
        if (m_view != nullptr)
            EngineWindowUiDataTracker::getInstance()->add(std::move(m_view));
        if (m_pickingData == nullptr)
            return;
        const PickingReceiver& receiver = pickingReceiver();
        // The receiver gets the owning pointer by reference and empties it only when it returns
        // true. After a refusal, or with no receiver installed, m_pickingData still owns the data
        // and can be moved into the message below.
        if (receiver && receiver(m_viewName, m_pickingData))
            return;
        // The panel closed while its set-up was queued: its tear-down could not free what did not exist yet.
        MessageOrchestrator::getInstance()->postToEngine(new EngineWindowFreeCompositorMessage(std::move(m_pickingData)));
    }
}
