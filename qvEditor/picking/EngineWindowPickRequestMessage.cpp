/*
 * Turns a click in a view, or an id chosen elsewhere, into a selection and a gizmo placement.
 * answer resolves the id, updates GraphManager and InteractionManager and returns the reply;
 * onReply then passes the result to the UI listeners. A click is resolved by copying one texel of
 * the view's pick buffer into a staging texture and reading it back. An id of 0 means nothing, the
 * low ids are gizmo handles, which start a drag instead of a selection, and the rest belong to the
 * scene.
 */
#include <qvEditor/picking/EngineWindowPickRequestMessage.h>

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/InteractionManager.h>
#include <qvEditor/picking/PickingCompositorTemplate.h>
#include <qvEditor/picking/PickingResources.h>

#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <cstring>

namespace qvEditor
{
    namespace
    {
        // A view called "Main" has its window looked up as "Main_ENGINE".
        constexpr const char* ENGINE_WINDOW_SUFFIX = "_ENGINE";

        // Excludes 0, which stands for an empty pixel.
        bool isHandle(uint32_t id) { return id >= 1 && id < EngineWindowPickRequestMessage::FIRST_SCENE_ID; }

        // A node chosen in the scene-graph panel stands for its first tracked entity; 0 when it has none the
        // registry knows.
        uint32_t entityIdFor(uint32_t id)
        {
            GraphManager* graph = GraphManager::getInstance();
            if (!GraphManager::isNodeId(id))
                return id;
            qvGraphics::Node* node = graph->getNode(id);
            qvGraphics::Entity* entity = node != nullptr ? node->getTrackedEntity(0) : nullptr;
            return entity != nullptr ? graph->getEntityId(entity) : 0;
        }

        // The view's window is its panel's, made in the process-wide UI system (not the renderer's own).
        qvGraphics::RenderContext* contextOfView(const qvMemory::StringView& viewName)
        {
            qvWinUi::MainSystem* ui = qvWinUi::MainSystem::getInstanceIfExisting();
            if (ui == nullptr || ui->getComponentManager() == nullptr)
                return nullptr;
            qvWinUi::Component* window = ui->getComponentManager()->get(qvMemory::String(viewName) + ENGINE_WINDOW_SUFFIX);
            // static_cast checks nothing, so the type must be tested before the cast below.
            if (window == nullptr || window->getComponentType() != qvWinUi::WINDOW)
                return nullptr;
            return qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(static_cast<qvWinUi::Window*>(window));
        }
    }

    std::unique_ptr<EngineWindowPickRequestMessage> EngineWindowPickRequestMessage::answer()
    {
        GraphManager* graph = GraphManager::getInstance();
        InteractionManager* interaction = InteractionManager::getInstance();
        uint32_t selected = m_id;
        // A click carries id 0 and a panel. Id 0 without a panel is a request to clear the
        // selection.
        if (m_id != 0 || m_panel == nullptr)
        {
            selected = entityIdFor(m_id);
            // The id was given but leads to no entity: the current selection stays and no reply is
            // sent.
            if (selected == 0 && m_id != 0)
                return nullptr;
            graph->selectById(selected);
            interaction->elementId = selected;
            applyPick(selected);
        }
        else
        {
            selected = readPickedId();
            // Applied before selecting, because a handle hit returns false and must leave the
            // selected entity as it is.
            if (applyPick(selected))
            {
                graph->selectById(selected);
                interaction->elementId = selected;
            }
        }
        // Grabbing a handle does not change what the UI shows as selected.
        if (isHandle(selected))
            return nullptr;
        return std::unique_ptr<EngineWindowPickRequestMessage>(new EngineWindowPickRequestMessage(selected, m_request));
    }

    // One counter for all views and panels, returned by reference so that it can be advanced
    // through this call.
    uint64_t& EngineWindowPickRequestMessage::newestRequest()
    {
        static uint64_t newest = 0;
        return newest;
    }

    // Drops answers that have been overtaken: if request 5 is the newest, the reply to request 4
    // is ignored and cannot bring back an older selection. Id 0 reaches the listeners as a null
    // element.
    void EngineWindowPickRequestMessage::onReply()
    {
        if (m_request != newestRequest())
            return;
        GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstance();
        GraphElementUiData* element = m_id != 0 ? tracker->find(int32_t(m_id)) : nullptr;
        for (GraphUiListener* listener : tracker->listeners())
            listener->onSelected(element);
    }

    // All failures return 0, the same as an empty pixel, so a click outside the buffer clears the
    // selection.
    uint32_t EngineWindowPickRequestMessage::readPickedId() const
    {
        qvGraphics::TextureManager* textures = qvGraphics::TextureManager::getInstance();
        qvGraphics::Texture* pick = textures->get(qvMemory::String(m_viewName) + PICKING_PLACEHOLDERS[0].suffix);
        qvGraphics::Texture* staging = textures->get(PICKING_STAGING_TEXTURE);
        if (pick == nullptr || staging == nullptr)
            return 0;
        // The copy box must stay inside the pick buffer.
        if (m_x < 0 || m_y < 0 || uint32_t(m_x) >= pick->getWidth() || uint32_t(m_y) >= pick->getHeight())
            return 0;
        // OpenGL's render targets hold their rows bottom first.
        qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstanceIfExisting();
        const bool bottomUp = graphics != nullptr && graphics->getRenderer() != nullptr &&
                              graphics->getRenderer()->getRenderApi() == qvGraphics::GLES;
        // In a buffer 600 rows high, y = 0 reads row 599 and y = 599 reads row 0.
        const uint32_t row = bottomUp ? pick->getHeight() - 1 - uint32_t(m_y) : uint32_t(m_y);
        // A box of one texel; right, bottom and back are exclusive, so x = 10 copies from 10 to
        // 11.
        qvGraphics::ResourceGpuCopyDescriptor copy;
        copy._partialCopy = true;
        copy._srcLeft = uint32_t(m_x);
        copy._srcTop = row;
        copy._srcFront = 0;
        copy._srcRight = uint32_t(m_x) + 1;
        copy._srcBottom = row + 1;
        copy._srcBack = 1;
        staging->copyFrom(pick, copy);
        const qvGraphics::MapResult mapped = staging->map(qvGraphics::MapRequestDescriptor(qvGraphics::MAP_READ, 0));
        if (mapped._data == nullptr)
            return 0;
        uint32_t id = 0;
        // Four bytes, matching the single uint that PICKING_PIXEL writes to idBuffer.
        std::memcpy(&id, mapped._data, sizeof id);
        staging->unmap(qvGraphics::UnmapRequestDescriptor());
        return id;
    }

    // Returns whether the pick may change the selection: true for empty space and scene ids, false
    // for a handle.
    bool EngineWindowPickRequestMessage::applyPick(uint32_t id) const
    {
        InteractionManager* interaction = InteractionManager::getInstance();
        if (id == 0)
        {
            setGizmoNodesActive(false);
            return true;
        }
        if (isHandle(id))
        {
            qvGraphics::RenderContext* context = contextOfView(m_viewName);
            qvGraphics::Camera* camera =
                context != nullptr ? qvGraphics::CameraManager::getInstance()->getContextRenderCam(context) : nullptr;
            // The handle's id serves as the axis number: 1 X, 2 Y, 3 Z.
            interaction->beginDrag(int32_t(id), m_x, m_y, camera, context);
            return false;
        }
        interaction->activeAxis = 0;
        // An id without an entity leaves the gizmo where it was but still counts as a selection
        // change.
        if (qvGraphics::Entity* entity = GraphManager::getInstance()->getEntity(id))
        {
            interaction->gizmoNode = qvGraphics::NodeManager::getInstance()->get(AXIS_CONTROL_NAME);
            // The gizmo goes to the entity's parent node, so entities under the same node share
            // one gizmo position.
            interaction->placeGizmo(entity->getParentNode());
            setGizmoNodesActive(true);
        }
        return true;
    }
}
