/*
 * Builds, refreshes and zooms a material preview: a sphere drawn with the material's shader in
 * front of its environment. buildMaterialPreview makes or reuses the named engine objects and
 * replaces the compositor that ties them together. An update looks the objects up by name, builds
 * them when one is missing, sets the background's source and the sphere's shader, then renders one
 * frame. No engine pointer is kept between messages: names derived from the base name are the
 * link, so the messages of one panel must carry the same base name.
 */
#include <qvEditor/materials/MaterialPreviewMessages.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/materials/MaterialPreviewSphere.h>
#include <qvEditor/resourcePanels/PreviewCamera.h>
#include <qvEditor/resourcePanels/PreviewFrame.h>

#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/EntityRenderInfoSlot.h>
#include <QuenvarGraphics/scene/EntityRenderLodSlot.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

namespace qvEditor
{
    namespace
    {
        // Past the last pass: appended.
        constexpr unsigned int AT_END = ~0u;

        // The suffix follows the base name directly: "PANEL" with CAMERA gives "PANEL_CAMERA".
        // Building and looking up both go through here, which keeps the two in agreement.
        qvMemory::String materialPreviewName(const qvMemory::StringView& baseName, const char* suffix)
        {
            return qvMemory::String(baseName) + suffix;
        }

        // Everything one preview draws with, looked up by name; any may have been erased by a script or a
        // new project since the panel was built.
        struct PreviewObjects
        {
            qvGraphics::Camera* camera = nullptr;
            qvCalverin::ImageEnvironmentEffect* background = nullptr;
            qvGraphics::EntityRenderLodSlot* sphereSlot = nullptr;
            qvGraphics::Compositor* compositor = nullptr;

            // Looks up without creating, and leaves a member null wherever the chain to it breaks.
            // The pointers serve one message's execution, since a later erase or rebuild can make
            // them stale.
            explicit PreviewObjects(const qvMemory::StringView& baseName)
            {
                camera = qvGraphics::CameraManager::getInstance()->get(
                    materialPreviewName(baseName, MaterialPreviewNames::CAMERA));
                qvCalverin::Effect* effect = qvCalverin::EffectManager::getInstance()->get(
                    materialPreviewName(baseName, MaterialPreviewNames::BACKGROUND));
                // A name says nothing of the type, so the type is tested before the cast; another
                // kind of effect under this name counts as missing.
                if (effect != nullptr && effect->getType() == qvCalverin::IMAGE_ENVIRONMENT)
                    background = static_cast<qvCalverin::ImageEnvironmentEffect*>(effect);
                qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get(
                    materialPreviewName(baseName, MaterialPreviewNames::RENDER_QUEUE));
                // The sphere is the queue's first entity, as buildMaterialPreview sets it up. Each
                // step down to slot 0 and level of detail 0 hands a null on instead of reading
                // through it.
                qvGraphics::Entity* entity = queue != nullptr && queue->getEntityCount() != 0 ? queue->getEntity(0) : nullptr;
                qvGraphics::EntityRenderInfoSlot* slot = entity != nullptr ? entity->getRenderInfo().getSlot(0) : nullptr;
                sphereSlot = slot != nullptr ? slot->getLod(0) : nullptr;
                // A slot without mesh has nothing to draw. Treating it as absent makes complete()
                // fail, and the rebuild then sets the entity's render info again.
                if (sphereSlot != nullptr && sphereSlot->getMesh() == nullptr)
                    sphereSlot = nullptr;
                compositor = qvGraphics::CompositorManager::getInstance()->get(
                    materialPreviewName(baseName, MaterialPreviewNames::COMPOSITOR));
            }

            bool complete() const
            {
                // The shared sphere is looked up by name as well, so its erasure also leads to a
                // rebuild by the next update.
                return camera != nullptr && background != nullptr && sphereSlot != nullptr && compositor != nullptr &&
                       qvGraphics::MeshManager::getInstance()->get(MaterialPreviewSphere::MESH_NAME) != nullptr;
            }
        };

        void buildCompositor(const qvMemory::StringView& baseName, qvGraphics::Camera* camera, qvGraphics::RenderQueue* queue,
                             qvCalverin::Effect* background)
        {
            qvGraphics::CompositorManager* compositors = qvGraphics::CompositorManager::getInstance();
            const qvMemory::String name = materialPreviewName(baseName, MaterialPreviewNames::COMPOSITOR);
            // Erased first, because createOrRetrieve would otherwise hand back the existing
            // compositor and the node and passes below would be added to it a second time.
            compositors->erase(name);
            qvGraphics::Compositor* compositor = compositors->createOrRetrieve(name);
            if (compositor == nullptr)
                return;
            compositor->setHidden(true);
            qvGraphics::TargetOperations* operations = compositor->addNode()->addOperations();
            operations->setToBackBuffer(true, 0);
            operations->setToChainDepthBuffer(true);
            // Passes are appended in the order of these calls: clear, sphere, environment.
            qvGraphics::ClearTargetsPass* clear = operations->addClearTargetsPass(AT_END);
            clear->setShouldClearColor(true);
            clear->setShouldClearDepth(true);
            const float* color = MaterialPreviewNames::CLEAR_COLOR;
            clear->setClearColor(qvMaths::Vector(color[0], color[1], color[2], color[3]));
            qvGraphics::RenderScenePass* scene = operations->addRenderScenePass(AT_END);
            scene->setRenderQueue(queue);
            scene->setRenderCam(camera);
            // The environment drawn behind the sphere.
            qvGraphics::PostProcessPass* back = operations->addPostProcessPass(AT_END);
            back->setBackProcess(true);
            // The pass is given the shader here, which is why buildMaterialPreview loads the
            // background before it calls this function.
            back->setShader(background != nullptr ? background->getShader() : nullptr);
            back->setCamera(camera);
        }
    }

    void buildMaterialPreview(const qvMemory::StringView& baseName)
    {
        qvGraphics::Mesh* sphere = MaterialPreviewSphere::ensureMesh();
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->createOrRetrieve(
            materialPreviewName(baseName, MaterialPreviewNames::CAMERA));
        if (camera != nullptr)
        {
            // This also runs on a rebuild, so a zoomed camera goes back to 5 units from the
            // sphere's centre.
            camera->setPositionAbsolute(qvMaths::Vector(0.f, 0.f, -5.f));
            camera->setAutoUpdateOnContextSwitch(true);
            camera->setHidden(true);
        }
        qvCalverin::Effect* background = qvCalverin::EffectManager::getInstance()->createOrRetrieve(
            materialPreviewName(baseName, MaterialPreviewNames::BACKGROUND), qvCalverin::IMAGE_ENVIRONMENT);
        if (background != nullptr)
            background->load();
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve(
            materialPreviewName(baseName, MaterialPreviewNames::RENDER_QUEUE));
        if (queue != nullptr)
        {
            queue->setHidden(true);
            // An entity from an earlier build is reused; adding one each time would pile spheres
            // up in the queue.
            qvGraphics::Entity* entity = queue->getEntityCount() != 0 ? queue->getEntity(0) : queue->addEntity();
            // The sphere starts without shader, and an update sets one before it draws. If
            // ensureMesh returned null, the slot has no mesh and complete() stays false.
            if (entity != nullptr)
                entity->setRenderInfo(qvGraphics::EntityRenderInfo(sphere, nullptr));
        }
        // Comes last, since the passes take the queue, camera and background obtained above.
        buildCompositor(baseName, camera, queue, background);
    }

    // Running this again for the same base name is allowed: it keeps the named camera, effect and
    // queue, but resets the camera's position and replaces the compositor.
    void FinalizeMaterialPreviewWindowMessage::executeForEngine() { buildMaterialPreview(m_baseName); }

    void UpdateMaterialPreviewMessage::executeForEngine()
    {
        qvCalverin::Material* material = qvCalverin::MaterialManager::getInstance()->get(m_materialName);
        if (material == nullptr || m_window == nullptr)
            return;
        // This first lookup is a throwaway test. A rebuild replaces the compositor, so the objects
        // are looked up afresh below instead of reusing pointers from before it.
        if (!PreviewObjects(m_baseName).complete())
            buildMaterialPreview(m_baseName);
        const PreviewObjects preview(m_baseName);
        // Something could still not be made: nothing is drawn and the material is left as it was.
        if (!preview.complete())
            return;
        // Only a PBS material has an environment to show; for another type the background's source
        // is set to null, which also drops the one a previous material left there.
        qvGraphics::Texture* environment = material->getType() == qvCalverin::PBS
                                               ? static_cast<qvCalverin::PbsMaterial*>(material)->getEnvironmentTexture()
                                               : nullptr;
        preview.background->setSourceTexture(environment);
        preview.background->load();
        // Set on each update, so the same sphere entity serves whichever material the message
        // names.
        preview.sphereSlot->setShader(material->getShader());
        // A window the graphics thread draws every turn flushes there; a lone update flushes here.
        renderPreviewFrame(m_window, preview.compositor, EngineHandler::getInstance()->getWindowCount() == 0,
                           preview.camera);
    }

    // Looks up the camera alone, without the completeness test or rebuild of an update. The new
    // position lasts until buildMaterialPreview next places the camera.
    void ZoomMaterialPreviewMessage::executeForEngine()
    {
        zoomPreviewCamera(qvGraphics::CameraManager::getInstance()->get(
                              materialPreviewName(m_baseName, MaterialPreviewNames::CAMERA)),
                          m_notches);
    }
}
