#pragma once

#include <qvEditor/graph/GraphElementUiData.h>
#include <qvEditor/graph/GraphUiListener.h>
#include <qvEditor/panels/ListenerList.h>

#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvEditor
{
    // The UI thread's owner of every graph element, by id, and the list of graph listeners. Made on first
    // use; UI thread only.
    class GraphElementUiDataTracker : public qvCommon::SingletonClass<GraphElementUiDataTracker>
    {
        friend class qvCommon::SingletonClass<GraphElementUiDataTracker>;

    public:
        ~GraphElementUiDataTracker() override = default;

        // The listeners hear of it first. An id already stored keeps its element: the new one is deleted
        // (ids are never reused, so only a faulty caller gets there).
        void add(std::unique_ptr<GraphElementUiData> element);
        GraphElementUiData* find(int32_t id) const;
        // Whether the pointer is one of the stored elements; it is compared, never read, so a pointer kept
        // past its element's removal can be checked.
        bool holds(const GraphElementUiData* element) const;
        void erase(int32_t id);
        // Listeners stay registered.
        void clear();

        // The new listener starts with every stored element, each parent before its children.
        void addListener(GraphUiListener* listener);
        void removeListener(GraphUiListener* listener) { m_listeners.remove(listener); }
        // For the reply handlers that tell of updates and selections.
        std::vector<GraphUiListener*> listeners() const { return m_listeners.snapshot(); }

        size_t getCount() const { return m_elements.size(); }

    private:
        GraphElementUiDataTracker() = default;

        std::unordered_map<int32_t, std::unique_ptr<GraphElementUiData>> m_elements;
        // The stored elements by address, for holds(): asked once per loaded node, so never a walk.
        std::unordered_set<const GraphElementUiData*> m_addresses;
        ListenerList<GraphUiListener> m_listeners;
    };
}
