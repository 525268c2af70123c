/*
 * Keeps the queue, cameras and states of a scene drawing pass and moves them to and from a
 * declaration tree. Cameras and states are delegated to PassCameras and PassStates; the queue is
 * handled here, because no queue given means the default one.
 */
#include <QuenvarGraphics/composition/RenderScenePass.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/composition/ReferenceMembers.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

namespace qvGraphics
{
    namespace
    {
        RenderQueue* defaultQueue()
        {
            return RenderQueueManager::getInstance()->get(RenderQueueManager::DEFAULT_RENDER_QUEUE);
        }
    }

    // The default queue is looked up at once, so one registered later under the default name is
    // not picked up by itself.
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
        m_cameras.exportToTree(tree);
        writeReference(tree, "viewCam", m_cameras.render);
        m_states.exportToTree(tree);
    }

    void RenderScenePass::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        Pass::importClassFromTree(tree);
        if (qvExport::Node* value = boolMember(tree, "transparent"))
            m_transparent = value->getValueAsBool();
        // Unlike the other members, a missing queue does not keep the current value but puts the
        // pass back on the default queue, which is why readReference is not used.
        if (qvExport::Node* name = stringMember(tree, "renderQueue"))
            m_renderQueue = RenderQueueManager::getInstance()->createOrRetrieve(name->getValueAsString());
        else
            m_renderQueue = defaultQueue();
        m_cameras.importFromTree(tree);
        m_states.importFromTree(tree);
    }

    void RenderScenePass::forgetObject(const void* object)
    {
        declaration::forget(m_renderQueue, object);
        m_cameras.forgetObject(object);
        // Goes through this pass's virtual setters, so overrides see the states being cleared.
        forgetStates(*this, m_states, object);
    }
}
