/*
 * Stores the UI's graph elements by id and tells the listeners as elements come and go. A second
 * set, of addresses, changes along with the map so that a bare pointer can be checked without
 * reading it. Links between parents and children are not repaired here, so a caller has to cut
 * them before erasing an element.
 */
#include <qvEditor/graph/GraphElementUiDataTracker.h>

#include <qvEditor/project/UnsavedChanges.h>

#include <algorithm>
#include <unordered_set>

namespace qvEditor
{
    void GraphElementUiDataTracker::add(std::unique_ptr<GraphElementUiData> element)
    {
        if (element == nullptr)
            return;
        UnsavedChanges::markChanged();
        for (GraphUiListener* listener : listeners())
            listener->onAdded(element.get());
        // Read before the move below, after which the local pointer can no longer be relied on.
        const int32_t id = element->id;
        const GraphElementUiData* address = element.get();
        // Only an element that was really stored gets its address recorded; for a taken id emplace
        // returns false.
        if (m_elements.emplace(id, std::move(element)).second)
            m_addresses.insert(address);
    }

    GraphElementUiData* GraphElementUiDataTracker::find(int32_t id) const
    {
        auto found = m_elements.find(id);
        return found != m_elements.end() ? found->second.get() : nullptr;
    }

    bool GraphElementUiDataTracker::holds(const GraphElementUiData* element) const
    {
        // False for null too, because add() turns null away.
        return m_addresses.count(element) != 0;
    }

    void GraphElementUiDataTracker::erase(int32_t id)
    {
        auto found = m_elements.find(id);
        // An unknown id returns before the change mark and the listeners.
        if (found == m_elements.end())
            return;
        UnsavedChanges::markChanged();
        for (GraphUiListener* listener : listeners())
            listener->onErased(found->second.get());
        // The address is taken from the map entry, so it has to go before the entry does.
        m_addresses.erase(found->second.get());
        m_elements.erase(found);
    }

    void GraphElementUiDataTracker::clear()
    {
        for (GraphUiListener* listener : listeners())
            listener->onCleared();
        m_elements.clear();
        m_addresses.clear();
    }

    // Parents before their children, so that a listener that places an element under its parent finds the
    // parent already placed: the roots in the map's order, each followed by its subtree, then whatever a
    // broken parent link left unreached.
    void GraphElementUiDataTracker::addListener(GraphUiListener* listener)
    {
        m_listeners.add(listener);
        std::unordered_set<const GraphElementUiData*> replayed;
        std::vector<GraphElementUiData*> pending;
        for (const auto& entry : m_elements)
            if (entry.second->parent == nullptr)
                pending.push_back(entry.second.get());
        // Depth first with an explicit stack. Roots and children are pushed in reverse to come off
        // in order: roots A and B, with C and D under A, replay as A, C, D, B. The listener must
        // not add or erase elements meanwhile, since the stack and the map walk rely on them.
        auto replay = [&](std::vector<GraphElementUiData*>& stack) {
            while (!stack.empty())
            {
                GraphElementUiData* element = stack.back();
                stack.pop_back();
                // Stops an element listed twice, or a loop of children, from being replayed again.
                if (!replayed.insert(element).second)
                    continue;
                listener->onAdded(element);
                for (auto child = element->children.rbegin(); child != element->children.rend(); ++child)
                    if (find((*child)->id) == *child)
                        stack.push_back(*child);
            }
        };
        std::reverse(pending.begin(), pending.end());
        replay(pending);
        for (const auto& entry : m_elements)
            if (replayed.count(entry.second.get()) == 0)
            {
                pending.push_back(entry.second.get());
                replay(pending);
            }
    }
}
