/*
 * Draws a mesh into a panel's preview window on the graphics thread. An update finds the panel's
 * camera, queue and compositor by names built from its base name, creates them if needed, puts the
 * mesh into the queue's first entity and renders a frame. The messages keep no pointers to these
 * objects, so each one looks them up afresh. Zooming moves the same named camera, and registration
 * messages add or remove a window at the engine handler.
 */
#include <qvEditor/meshes/MeshPreviewMessages.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>
#include <qvEditor/resourcePanels/PreviewCamera.h>
#include <qvEditor/resourcePanels/PreviewFrame.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <cmath>

namespace qvEditor
{
    namespace
    {
        // Base name "A" with the camera suffix gives "A_EDITOR_MESH_PREVIEW_CAMERA". The queue and
        // compositor suffixes must match the names written in the compositor template, or the pass
        // and the lookups would miss their objects.
        qvMemory::String meshPreviewName(const qvMemory::StringView& baseName, const char* suffix)
        {
            return qvMemory::String(baseName) + suffix;
        }

        // Far enough to see a mesh of that depth whole; a flat, tiny or unmeasurable one from 1.
        float viewingDistance(const qvGraphics::BoundingBox& bounds)
        {
            // A depth of 10 gives 17; a depth of 0.5 gives 0.85, which is raised to 1. A NaN fails
            // the comparison and also gives 1.
            const float distance = 1.7f * bounds.getAxisAlignedSides().z;
            return distance > 1.f ? distance : 1.f;
        }

        void placeCameraFor(qvGraphics::Camera* camera, const qvGraphics::Mesh& mesh)
        {
            const qvGraphics::BoundingBox& bounds = mesh.getBounds();
            const qvMaths::Vector centre = bounds.getCenter();
            // The camera takes the height of the bounds' centre: with a centre at y 2 and a depth
            // of 4 it stands at (0, 2, 6.8).
            camera->setPositionAbsolute(qvMaths::Vector(0.f, centre.y, viewingDistance(bounds)));
            // A zero up vector: the camera takes its default up.
            camera->lookAt(centre, qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
        }
    }

    // The clear pass takes the keys of the renderer's compositor reader.
    const char* const MeshMessageInternals::PREVIEW_COMPOSITOR_TEMPLATE = R"({
    "name": "$basename$_EDITOR_MESH_PREVIEW_COMPOSITOR",
    "nodes": [
        {"name": "$basename$_EDITOR_MESH_PREVIEW_NODE", "operations": [
            {"colorTargets": "QUENVAR_BACK_BUFFER", "depthTarget": "QUENVAR_DEPTH_BUFFER", "passes": [
                {"type": "clearTargets", "shouldClearColor": true, "shouldClearDepth": true,
                 "clearColor": "0.05, 0.05, 0.07, 1"},
                {"type": "renderScene", "renderQueue": "$basename$_EDITOR_MESH_PREVIEW_RQ"}]}]}]
})";

    void MeshMessageInternals::createPreviewCompositor(const qvMemory::StringView& baseName)
    {
        // The string must stay alive through the load below, which receives only a view of it.
        const std::string text = expandPanelTemplate(
            PREVIEW_COMPOSITOR_TEMPLATE, {{"$basename$", std::string(baseName.getData(), baseName.getSize())}});
        qvGraphics::ContentLoadResult<qvGraphics::Compositor> loaded =
            qvGraphics::ContentLoader::processCompositorSources(qvMemory::StringView(text.data(), text.size()));
        // Text that yields no compositor leaves nothing to hide; the update finds out when it
        // looks the compositor up again.
        if (!loaded._objects.empty())
            loaded._objects.front()->setHidden(true);
    }

    void MeshMessageInternals::createPreviewResources(const qvMemory::StringView& baseName)
    {
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->createOrRetrieve(
            meshPreviewName(baseName, MeshPreviewNames::CAMERA));
        if (camera != nullptr)
        {
            camera->setHidden(true);
            // A starting position only: an update that resets the camera replaces it from the
            // mesh's bounds.
            camera->setPositionAbsolute(qvMaths::Vector(0.f, 1.f, -5.f));
            camera->setAutoUpdateOnContextSwitch(true);
        }
        if (qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve(
                meshPreviewName(baseName, MeshPreviewNames::RENDER_QUEUE)))
            queue->setHidden(true);
        // Made last because its renderScene pass names the queue created above.
        createPreviewCompositor(baseName);
    }

    void UpdateMeshPreviewMessage::executeForEngine()
    {
        // An unknown name gives null and still goes on, so the window is redrawn without a mesh;
        // an unloaded mesh stops here and leaves the window as it was.
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get(m_meshName);
        if ((mesh != nullptr && mesh->isUnloaded()) || m_window == nullptr)
            return;
        qvGraphics::CameraManager* cameras = qvGraphics::CameraManager::getInstance();
        qvGraphics::CompositorManager* compositors = qvGraphics::CompositorManager::getInstance();
        const qvMemory::String cameraName = meshPreviewName(m_baseName, MeshPreviewNames::CAMERA);
        const qvMemory::String compositorName = meshPreviewName(m_baseName, MeshPreviewNames::COMPOSITOR);
        // A script or a new project may have erased any of them.
        if (cameras->get(cameraName) == nullptr || compositors->get(compositorName) == nullptr)
            MeshMessageInternals::createPreviewResources(m_baseName);
        // Looked up again because the objects may just have been created. The compositor can still
        // be missing if its text did not load.
        qvGraphics::Camera* camera = cameras->get(cameraName);
        qvGraphics::Compositor* compositor = compositors->get(compositorName);
        // The queue is created on demand here, which is why the check above tests only the camera
        // and the compositor.
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve(
            meshPreviewName(m_baseName, MeshPreviewNames::RENDER_QUEUE));
        if (camera == nullptr || compositor == nullptr || queue == nullptr)
            return;
        // One entity serves every update: the first adds it and later ones reuse index 0, so
        // meshes shown one after another do not pile up in the queue.
        qvGraphics::Entity* entity = queue->getEntityCount() != 0 ? queue->getEntity(0) : queue->addEntity();
        if (entity == nullptr)
            return;
        // Set on each update, also with a null mesh, so the entity does not keep pointing at the
        // mesh shown before.
        entity->setRenderInfo(qvGraphics::EntityRenderInfo(mesh, nullptr));
        // Without a mesh there are no bounds to place the camera from: it stays.
        if (m_resetCamera && mesh != nullptr)
            placeCameraFor(camera, *mesh);
        // The third argument is true only for a mesh that is still loading.
        renderPreviewFrame(m_window, compositor, mesh != nullptr && mesh->getLoadState() == qvGraphics::LOADING, camera);
    }

    void ZoomMeshPreviewMessage::executeForEngine()
    {
        // The camera is looked up, not created. The zoomed position lasts through later updates
        // until one asks for a camera reset.
        zoomPreviewCamera(
            qvGraphics::CameraManager::getInstance()->get(meshPreviewName(m_baseName, MeshPreviewNames::CAMERA)),
            m_notches);
    }

    void PreviewWindowRegistrationMessage::executeForEngine()
    {
        // One message type serves both directions, so each registration needs a later message with
        // the flag false to end it.
        if (m_registered)
            EngineHandler::getInstance()->registerWindow(m_window);
        else
            EngineHandler::getInstance()->unregisterWindow(m_window);
    }
}
