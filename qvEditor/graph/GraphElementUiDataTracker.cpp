#include <qvEditor/graph/GraphElementUiDataTracker.h>

namespace qvEditor
{
    void GraphElementUiDataTracker::add(std::unique_ptr<GraphElementUiData> element)
    {
        if (element == nullptr)
            return;
        for (GraphUiListener* listener : listeners())
            listener->onAdded(element.get());
        const int32_t id = element->id;
        m_elements.emplace(id, std::move(element));
    }

    GraphElementUiData* GraphElementUiDataTracker::find(int32_t id) const
    {
        auto found = m_elements.find(id);
        return found != m_elements.end() ? found->second.get() : nullptr;
    }

    bool GraphElementUiDataTracker::holds(const GraphElementUiData* element) const
    {
        for (const auto& entry : m_elements)
            if (entry.second.get() == element)
                return true;
        return false;
    }

    void GraphElementUiDataTracker::erase(int32_t id)
    {
        auto found = m_elements.find(id);
        if (found == m_elements.end())
            return;
        for (GraphUiListener* listener : listeners())
            listener->onErased(found->second.get());
        m_elements.erase(found);
    }

    void GraphElementUiDataTracker::clear()
    {
        for (GraphUiListener* listener : listeners())
            listener->onCleared();
        m_elements.clear();
    }

    void GraphElementUiDataTracker::addListener(GraphUiListener* listener)
    {
        m_listeners.add(listener);
        for (const auto& entry : m_elements)
            listener->onAdded(entry.second.get());
    }
}
