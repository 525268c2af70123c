#pragma once

#include <qvEditor/compositors/CompositorAddress.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvEditor
{
    // The object of one level of a resolved walk, on either side.
    template <COMPOSITOR_LEVEL Level, class Side>
    auto* levelOf(const ResolvedCompositor<Side>& found)
    {
        if constexpr (Level == COMPOSITOR_LEVEL_COMPOSITOR)
            return found.compositor;
        else if constexpr (Level == COMPOSITOR_LEVEL_NODE)
            return found.node;
        else if constexpr (Level == COMPOSITOR_LEVEL_OPERATIONS)
            return found.operations;
        else
            return found.pass;
    }

    // The position, in the address, of an entry of a list that a level owns: a node in the compositor, an
    // operations in the node, a colour target or a pass in the operations.
    template <COMPOSITOR_LEVEL Owner>
    uint32_t positionIn(const CompositorAddress& address)
    {
        if constexpr (Owner == COMPOSITOR_LEVEL_COMPOSITOR)
            return address.node;
        else if constexpr (Owner == COMPOSITOR_LEVEL_NODE)
            return address.operations;
        else
            return address.item;
    }

    // The description's lists follow the renderer's rule: a position outside the list changes nothing.
    template <class T>
    void eraseEntryAt(std::vector<T>& entries, uint32_t at)
    {
        if (at < entries.size())
            entries.erase(entries.begin() + at);
    }

    template <class T>
    void swapEntries(std::vector<T>& entries, uint32_t a, uint32_t b)
    {
        if (a < entries.size() && b < entries.size())
            std::swap(entries[a], entries[b]);
    }
}
