#pragma once

#include <qvEditor/compositors/passes/PassUiData.h>

#include <QuenvarMemory/String.h>

#include <memory>
#include <vector>

namespace qvGraphics
{
    class Compositor;
    class CompositorNode;
    class TargetOperations;
}

namespace qvEditor
{
    // The UI thread's mirror of one compositor: a tree of plain records, each owning its children through
    // pointers, so that reordering a list moves pointers and a record keeps its address (the panel's list
    // items point at them). Filled on the graphics thread, then owned by the compositor tracker.
    struct TargetOperationsUiData
    {
        qvMemory::String name;
        std::vector<qvMemory::String> colorTargets;
        // "NULL" when filled from operations without one; empty in a record the UI side made.
        qvMemory::String depthTarget;
        std::vector<std::unique_ptr<PassUiData>> passes;
        // "DEFAULT" when filled from operations without one; empty in a record the UI side made.
        qvMemory::String viewport;

        // On a new record: appends the passes.
        void fillFromEngine(const qvGraphics::TargetOperations& operations);
    };

    struct CompositorNodeUiData
    {
        qvMemory::String name;
        std::vector<std::unique_ptr<TargetOperationsUiData>> operations;
        bool active = true;

        // On a new record: appends the operations.
        void fillFromEngine(const qvGraphics::CompositorNode& node);
    };

    struct CompositorUiData
    {
        qvMemory::String name;
        std::vector<std::unique_ptr<CompositorNodeUiData>> nodes;

        // Replaces every node record.
        void fillFromEngine(const qvGraphics::Compositor& compositor);
        void fillFromEngine(const qvGraphics::Compositor* compositor) { fillFromEngine(*compositor); }
    };
}
