/*
 * Shared helpers for the graph messages: they turn request ids into engine objects, reach an
 * entity's first LOD, and remove elements on the UI side. The resolve functions report a stale id
 * through postLogLine() and return null, which the caller must test before going on. logLine()
 * writes to the editor's logger directly and is meant for reply handlers.
 */
#include <qvEditor/graph/GraphMessageSupport.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/log/EditorLogger.h>

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>

#include <string>

namespace qvEditor::GraphMessageSupport
{
    namespace
    {
        void logStale(const char* action, const char* kind, int32_t id)
        {
            // The action has to be a verb phrase that fits the sentence: "create the entity" with
            // node 7 reads "Can't create the entity because node 7 no longer exists. Ignored."
            postLogLine(qvMemory::String("Can't ") + action + " because " + kind + " " +
                        std::to_string(id).c_str() + " no longer exists. Ignored.");
        }
    }

    qvGraphics::Entity* resolveEntity(int32_t id, const char* action)
    {
        qvGraphics::Entity* entity = GraphManager::getInstance()->getEntity(uint32_t(id));
        if (entity == nullptr)
            logStale(action, "entity", id);
        return entity;
    }

    qvGraphics::Node* resolveNode(int32_t id, const char* action)
    {
        // Node ids are negative as int32_t: 0xFFFF0001 arrives as -65535, and the cast restores
        // it.
        qvGraphics::Node* node = GraphManager::getInstance()->getNode(uint32_t(id));
        if (node == nullptr)
            logStale(action, "node", id);
        return node;
    }

    qvGraphics::EntityRenderLodSlot& firstLod(qvGraphics::Entity& entity)
    {
        qvGraphics::EntityRenderInfo& info = entity.getRenderInfo();
        qvGraphics::EntityRenderInfoSlot* slot = info.getSlot(0);
        // An entity with empty render info gains a slot and then a LOD, so this call can change
        // the entity.
        if (slot == nullptr)
            slot = info.addSlot(qvGraphics::EntityRenderInfoSlot());
        qvGraphics::EntityRenderLodSlot* lod = slot->getLod(0);
        if (lod == nullptr)
            lod = slot->addLod(qvGraphics::EntityRenderLodSlot());
        return *lod;
    }

    qvGraphics::EntityRenderLodSlot* existingFirstLod(qvGraphics::Entity& entity)
    {
        qvGraphics::EntityRenderInfoSlot* slot = entity.getRenderInfo().getSlot(0);
        // Reads only, for callers that must not add slots or LODs.
        return slot != nullptr ? slot->getLod(0) : nullptr;
    }

    void logLine(const qvMemory::StringView& text) { EditorLogger::getInstance()->log(text, "Editor"); }

    void eraseElement(int32_t id)
    {
        GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstance();
        GraphElementUiData* element = tracker->find(id);
        if (element == nullptr)
            return;
        // Links are cut while the element still exists, since the tracker's erase deletes it.
        if (element->parent != nullptr)
            element->parent->removeChild(element);
        // The children are not erased but become roots. One whose parent already points elsewhere
        // keeps that parent.
        for (GraphElementUiData* child : element->children)
            if (child->parent == element)
                child->parent = nullptr;
        tracker->erase(id);
    }
}
