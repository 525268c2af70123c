#pragma once

#include <QuenvarMemory/StringView.h>

namespace qvEditor
{
    struct GraphElementUiData;

    // What the scene-graph panel hears from the graph tracker: the data-tracker listener's shape, plus the
    // selection. Elements stay owned by the tracker.
    class GraphUiListener
    {
    public:
        virtual ~GraphUiListener() = default;
        // Before the tracker stores it, and replayed on registration.
        virtual void onAdded(GraphElementUiData* element) = 0;
        // Before it is deleted; still valid during the call.
        virtual void onErased(GraphElementUiData* element) = 0;
        // Graph elements are never renamed; kept for the listener's shape.
        virtual void onRenamed(const qvMemory::StringView& oldName, GraphElementUiData* element) = 0;
        // The transform shown for it changed (its own, or its parent node's for an entity).
        virtual void onUpdated(GraphElementUiData* element) = 0;
        // Null: nothing is selected.
        virtual void onSelected(GraphElementUiData* element) = 0;
        // Before every element is deleted.
        virtual void onCleared() = 0;

    protected:
        GraphUiListener() = default;
        GraphUiListener(const GraphUiListener&) = default;
        GraphUiListener& operator=(const GraphUiListener&) = default;
    };
}
