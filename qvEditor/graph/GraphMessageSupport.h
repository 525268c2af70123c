#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstdint>

namespace qvGraphics
{
    class Entity;
    class EntityRenderLodSlot;
    class Node;
}

namespace qvEditor
{
    struct GraphElementUiData;

    namespace GraphMessageSupport
    {
        // Graphics thread. The entity or node an id of a request names, or null after a log line: the object
        // was erased while the request waited, and nothing may reach it.
        qvGraphics::Entity* resolveEntity(int32_t id, const char* action);
        qvGraphics::Node* resolveNode(int32_t id, const char* action);

        // The first LOD of the first slot of the entity's render info, each made when missing.
        qvGraphics::EntityRenderLodSlot& firstLod(qvGraphics::Entity& entity);
        // Null when the render info has no slot 0 or that slot no LOD 0.
        qvGraphics::EntityRenderLodSlot* existingFirstLod(qvGraphics::Entity& entity);

        // UI thread: "Editor" log line.
        void logLine(const qvMemory::StringView& text);
        // UI thread: the element leaves its parent's children and its children lose it as their parent, then
        // the tracker erases it.
        void eraseElement(int32_t id);
    }
}
