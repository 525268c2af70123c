/*
 * Gives a scene pass its queue and saves, restores and drops the objects it refers to. The queue
 * registered under the default name steps in at construction, when null is set and when an import
 * names no queue. References travel through the declaration tree as members that the import
 * resolves with the manager of each kind.
 */
#include <QuenvarGraphics/RenderScenePass.h>

#include <QuenvarGraphics/BlendStateManager.h>
#include <QuenvarGraphics/CameraManager.h>
#include <QuenvarGraphics/DepthStencilStateManager.h>
#include <QuenvarGraphics/RasterStateManager.h>
#include <QuenvarGraphics/ReferenceMembers.h>
#include <QuenvarGraphics/RenderQueueManager.h>

namespace qvGraphics
{
    namespace
    {
        RenderQueue* defaultQueue()
        {
            // Looked up at each call and not kept, so a queue registered later under that name is
            // found by the next call.
            return RenderQueueManager::getInstance()->get(RenderQueueManager::DEFAULT_RENDER_QUEUE);
        }
    }

    RenderScenePass::RenderScenePass(PASS_TYPE type) : Pass(type), m_renderQueue(defaultQueue())
    {
    }

    void RenderScenePass::setRenderQueue(RenderQueue* queue)
    {
        m_renderQueue = queue != nullptr ? queue : defaultQueue();
    }

    void RenderScenePass::exportClassToTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::exportClassToTree(tree);
        tree->addMember("transparent")->setAsBool(m_transparent);
        writeReference(tree, "renderQueue", m_renderQueue);
        writeReference(tree, "renderCam", m_renderCam);
        writeReference(tree, "cullingCam", m_cullingCam);
        writeReference(tree, "lodCam", m_lodCam);
        // The render camera goes out under a second key as well; the import reads it back from
        // renderCam alone.
        writeReference(tree, "viewCam", m_renderCam);
        writeReference(tree, "blendState", m_blendState);
        writeReference(tree, "rasterState", m_rasterState);
        writeReference(tree, "depthState", m_depthStencilState);
    }

    void RenderScenePass::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::importClassFromTree(tree);
        // Without this member the flag keeps its value, whereas a missing queue name below resets
        // the queue to the default.
        if (qvExport::Node* value = boolMember(tree, "transparent"))
            m_transparent = value->getValueAsBool();
        if (qvExport::Node* name = stringMember(tree, "renderQueue"))
            m_renderQueue = RenderQueueManager::getInstance()->createOrRetrieve(name->getValueAsString());
        else
            m_renderQueue = defaultQueue();
        readReference<CameraManager>(tree, "renderCam", m_renderCam);
        readReference<CameraManager>(tree, "cullingCam", m_cullingCam);
        readReference<CameraManager>(tree, "lodCam", m_lodCam);
        readReference<BlendStateManager>(tree, "blendState", m_blendState);
        readReference<RasterStateManager>(tree, "rasterState", m_rasterState);
        readReference<DepthStencilStateManager>(tree, "depthState", m_depthStencilState);
    }

    void RenderScenePass::forgetObject(const void* object)
    {
        using declaration::forget;
        forget(m_renderQueue, object);
        forget(m_renderCam, object);
        forget(m_cullingCam, object);
        forget(m_lodCam, object);
        // The states are cleared through their virtual setters, so that a derived pass that
        // overrides one learns of the change. The camera setters are not virtual and need no such
        // detour.
        if (m_blendState == object)
            setBlendState(nullptr);
        if (m_rasterState == object)
            setRasterState(nullptr);
        if (m_depthStencilState == object)
            setDepthStencilState(nullptr);
    }
}
