#pragma once

#include <algorithm>
#include <vector>

namespace qvEditor
{
    // The observers of a tracker, in registration order; not owned. Used on the tracker's one thread only.
    template <class Listener>
    class ListenerList
    {
    public:
        void add(Listener* listener) { m_listeners.push_back(listener); }

        // The first matching registration only; the order of the others stays.
        void remove(Listener* listener)
        {
            auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
            if (found != m_listeners.end())
                m_listeners.erase(found);
        }

        // A listener may unregister from its own notification: callers walk this copy.
        std::vector<Listener*> snapshot() const { return m_listeners; }

        size_t getCount() const { return m_listeners.size(); }

    private:
        std::vector<Listener*> m_listeners;
    };
}
