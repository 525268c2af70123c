#pragma once

#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/compositors/CompositorUiData.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/TargetOperations.h>

#include <cstdint>

namespace qvEditor
{
    // How deep a compositor message reaches: the last level it needs to exist.
    enum COMPOSITOR_LEVEL
    {
        COMPOSITOR_LEVEL_COMPOSITOR,
        COMPOSITOR_LEVEL_NODE,
        COMPOSITOR_LEVEL_OPERATIONS,
        COMPOSITOR_LEVEL_PASS,
        // Everything is there.
        COMPOSITOR_LEVEL_NONE_MISSING
    };

    // Positions in the lists as they stand, counted from 0. `item` is a colour target or a pass position.
    struct CompositorAddress
    {
        uint32_t node = 0;
        uint32_t operations = 0;
        uint32_t item = 0;
    };

    // The renderer's side of a compositor tree, reached by name without creating anything.
    struct EngineCompositorSide
    {
        using Compositor = qvGraphics::Compositor;
        using Node = qvGraphics::CompositorNode;
        using Operations = qvGraphics::TargetOperations;
        using Pass = qvGraphics::Pass;

        static Compositor* compositor(const qvMemory::StringView& name)
        {
            return qvGraphics::CompositorManager::getInstance()->get(name);
        }
        static Node* node(Compositor& compositor, uint32_t at) { return compositor.getNode(at); }
        static Operations* operations(Node& node, uint32_t at) { return node.getOperations(at); }
        static Pass* pass(Operations& operations, uint32_t at) { return operations.getPass(at); }
    };

    // The description's side, in the compositor tracker.
    struct UiCompositorSide
    {
        using Compositor = CompositorUiData;
        using Node = CompositorNodeUiData;
        using Operations = TargetOperationsUiData;
        using Pass = PassUiData;

        static Compositor* compositor(const qvMemory::StringView& name)
        {
            return CompositorUiDataTracker::getInstance()->find(name);
        }
        static Node* node(Compositor& compositor, uint32_t at) { return recordAt(compositor.nodes, at); }
        static Operations* operations(Node& node, uint32_t at) { return recordAt(node.operations, at); }
        static Pass* pass(Operations& operations, uint32_t at) { return recordAt(operations.passes, at); }

        template <class Record>
        static Record* recordAt(const std::vector<std::unique_ptr<Record>>& records, uint32_t at)
        {
            return at < records.size() ? records[at].get() : nullptr;
        }
    };

    // One walk down (compositor, node, operations, pass) on either side, as deep as asked; `missing` is the
    // first level that is not there.
    template <class Side>
    struct ResolvedCompositor
    {
        typename Side::Compositor* compositor = nullptr;
        typename Side::Node* node = nullptr;
        typename Side::Operations* operations = nullptr;
        typename Side::Pass* pass = nullptr;
        COMPOSITOR_LEVEL missing = COMPOSITOR_LEVEL_COMPOSITOR;

        bool reaches(COMPOSITOR_LEVEL level) const { return missing > level; }
    };

    template <class Side>
    ResolvedCompositor<Side> resolveCompositor(const qvMemory::StringView& name, const CompositorAddress& address,
                                               COMPOSITOR_LEVEL depth)
    {
        ResolvedCompositor<Side> found;
        found.compositor = Side::compositor(name);
        if (found.compositor == nullptr)
            return found;
        found.missing = COMPOSITOR_LEVEL_NODE;
        if (depth >= COMPOSITOR_LEVEL_NODE && (found.node = Side::node(*found.compositor, address.node)) == nullptr)
            return found;
        found.missing = COMPOSITOR_LEVEL_OPERATIONS;
        if (depth >= COMPOSITOR_LEVEL_OPERATIONS &&
            (found.operations = Side::operations(*found.node, address.operations)) == nullptr)
            return found;
        found.missing = COMPOSITOR_LEVEL_PASS;
        if (depth >= COMPOSITOR_LEVEL_PASS && (found.pass = Side::pass(*found.operations, address.item)) == nullptr)
            return found;
        found.missing = COMPOSITOR_LEVEL_NONE_MISSING;
        return found;
    }
}
