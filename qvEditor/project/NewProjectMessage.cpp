/*
 * Empties the editor for a new project in two halves. The engine half flushes rendering, erases
 * the managers' objects along with the editor's records about them, and then posts a second
 * message of the same class. That message's UI half clears the records the panels show. The order
 * in the engine half matters: users go before what they use, views leave a compositor before it is
 * erased, and records keyed by address are cleared with their objects.
 */
#include <qvEditor/project/NewProjectMessage.h>

#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/picking/InteractionManager.h>
#include <qvEditor/states/BlendStateKind.h>
#include <qvEditor/buffers/BufferKind.h>
#include <qvEditor/cameras/CameraKind.h>
#include <qvEditor/states/DepthStencilStateKind.h>
#include <qvEditor/materials/MaterialKind.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/states/RasterStateKind.h>
#include <qvEditor/renderQueues/RenderQueueKind.h>
#include <qvEditor/states/SamplerKind.h>
#include <qvEditor/shaders/ShaderKind.h>
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/scripts/ScriptKind.h>
#include <qvEditor/scripts/ScriptMessages.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/project/UnsavedChanges.h>

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarScripts/ScriptManager.h>

#include <vector>

namespace qvEditor
{
    namespace
    {
        // No id, element or selection may outlive the scene, and the gizmo stays on nothing.
        void forgetScene()
        {
            // Runs before the nodes are erased, so the scene graph lets go of them while they
            // still exist.
            GraphManager::getInstance()->clearScene();
            InteractionManager::getInstance()->elementId = 0;
            setGizmoNodesActive(false);
        }

        // The default queue is not left to the erasure of the others: if it is still there, it
        // stays as an object and only its contents go. Without one there is nothing to do.
        void emptyDefaultRenderQueue()
        {
            qvGraphics::RenderQueue* queue =
                qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
            if (queue != nullptr)
                queue->clearQueue();
        }
    }

    namespace ProjectNewInternals
    {
        // Works in three steps: every view is moved to the basic compositor, the other tracked
        // compositors are erased, and the tracker is emptied. Erasing first would leave views
        // holding compositors that no longer exist.
        void resetCompositors()
        {
            qvGraphics::CompositorManager* compositors = qvGraphics::CompositorManager::getInstance();
            qvGraphics::Compositor* basic = compositors->get(BASIC_COMPOSITOR_NAME);
            for (const auto& entry : EngineWindowEngineDataTracker::getInstance()->getRecords())
            {
                EngineWindowEngineData& record = *entry.second;
                // A record may have no render context yet; its source compositor is still reset,
                // so it does not keep a pointer to an erased one.
                if (record.renderContext != nullptr)
                    record.renderContext->setCompositor(basic);
                record.sourceCompositor = basic;
            }
            CompositorEngineDataTracker* tracker = CompositorEngineDataTracker::getInstance();
            // The names are copied into strings of their own before anything is erased, because a
            // compositor's name goes with it and the tracker's list should not be walked during
            // the erasure. With the basic compositor, A and B tracked, the list holds A and B, and
            // the basic one stays in the manager for the views.
            std::vector<qvMemory::String> names;
            for (qvGraphics::Compositor* compositor : tracker->getCompositors())
                if (compositor != basic)
                    names.push_back(qvMemory::String(compositor->getResourceName()));
            for (const qvMemory::String& name : names)
                compositors->erase(name);
            // The tracker's pointers are to compositors just erased, so it must not keep them.
            tracker->notifyCleared();
            tracker->clear();
        }
    }

    void NewProjectMessage::executeForEngine()
    {
        // Rendering still under way could use the objects erased below, so it is flushed before
        // the first of them goes. Without a renderer there is nothing to flush.
        if (qvGraphics::Renderer* renderer = qvGraphics::MainSystem::getInstanceRef().getRenderer())
            renderer->flushRendering();
        // Materials go first, as they refer to textures and other resources erased further down.
        ProjectNewInternals::eraseListed(qvCalverin::MaterialManager::getInstance());
        // Compositors use resources as well, so they go before the textures, and the views are on
        // the basic one from here on.
        ProjectNewInternals::resetCompositors();
        forgetScene();
        ProjectNewInternals::eraseListed(qvGraphics::NodeManager::getInstance());
        ProjectNewInternals::eraseListed(qvGraphics::ShaderManager::getInstance());
        ProjectNewInternals::eraseListed(qvGraphics::ProgramManager::getInstance());
        ProjectNewInternals::eraseListed(qvGraphics::SamplerManager::getInstance());
        ProjectNewInternals::eraseListed(qvGraphics::TextureManager::getInstance());
        // These entries are looked up by texture address, so they must go with the textures: a new
        // texture at a reused address would otherwise be taken for one that follows the back
        // buffer.
        TextureEngineDataTracker::getInstance()->clear();
        ProjectNewInternals::eraseListed(qvGraphics::CameraManager::getInstance());
        ProjectNewInternals::eraseListed(qvGraphics::RenderQueueManager::getInstance());
        emptyDefaultRenderQueue();
        ProjectNewInternals::eraseListed(qvGraphics::MeshManager::getInstance());
        // A mesh made later at a freed address must not take another's settings.
        MeshEngineDataTracker::getInstance()->clear();
        ProjectNewInternals::eraseListed(qvGraphics::BufferManager::getInstance());
        ProjectNewInternals::eraseListed(qvGraphics::BlendStateManager::getInstance());
        ProjectNewInternals::eraseListed(qvGraphics::DepthStencilStateManager::getInstance());
        ProjectNewInternals::eraseListed(qvGraphics::RasterStateManager::getInstance());
        ProjectNewInternals::eraseListed(qvScripts::ScriptManager::getInstance());
        // Every script is gone, the rendering one with them.
        EngineHandler::getInstance()->setRenderingScript(nullptr);
        // "-" is the name the UI is given for no script, as when a project's specs name one that
        // is not loaded.
        MessageOrchestrator::getInstance()->postToUi(new SetRenderingScriptMessage("-"));
        // Posted last, so the UI's records are cleared only after the engine has given up the
        // objects they describe. It is a new message, and it is its executeForUi that runs there.
        MessageOrchestrator::getInstance()->postToUi(new NewProjectMessage());
    }

    // Touches the UI's own records and no engine object. Each kind has a tracker of its own, so a
    // kind added to the editor needs a line here as well as its erasure in the engine half, or its
    // panel would go on listing objects that are gone.
    void NewProjectMessage::executeForUi()
    {
        MaterialUiDataTracker::getInstance()->clear();
        CompositorUiDataTracker::getInstance()->clear();
        GraphElementUiDataTracker::getInstance()->clear();
        ShaderUiDataTracker::getInstance()->clear();
        ShaderProgramUiDataTracker::getInstance()->clear();
        SamplerUiDataTracker::getInstance()->clear();
        TextureUiDataTracker::getInstance()->clear();
        CameraUiDataTracker::getInstance()->clear();
        RenderQueueUiDataTracker::getInstance()->clear();
        MeshUiDataTracker::getInstance()->clear();
        BufferUiDataTracker::getInstance()->clear();
        BlendStateUiDataTracker::getInstance()->clear();
        DepthStencilStateUiDataTracker::getInstance()->clear();
        RasterStateUiDataTracker::getInstance()->clear();
        ScriptUiDataTracker::getInstance()->clear();
        // Comes after the clearing, so that the emptied editor starts with nothing waiting to be
        // saved.
        UnsavedChanges::markSettled();
        EditorLogger::getInstance()->log("Environment cleared.", "Editor");
    }
}
