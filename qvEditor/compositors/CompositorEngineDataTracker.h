#pragma once

#include <qvEditor/compositors/CompositorEngineListener.h>
#include <qvEditor/panels/ListenerList.h>

#include <QuenvarMemory/SingletonClass.h>

#include <unordered_set>

namespace qvEditor
{
    // The graphics thread's registry of the editor's compositors: which ones the editor's create request
    // made (a new project erases exactly those), and who must hear of edits. Graphics thread only, so no
    // lock. Non-owning: the renderer's compositor manager owns the compositors.
    class CompositorEngineDataTracker : public qvCommon::SingletonClass<CompositorEngineDataTracker>
    {
        friend class qvCommon::SingletonClass<CompositorEngineDataTracker>;

    public:
        using Compositors = std::unordered_set<qvGraphics::Compositor*>;

        ~CompositorEngineDataTracker() override = default;

        // A listener registered twice hears everything twice.
        void addListener(CompositorEngineListener* listener) { m_listeners.add(listener); }
        // The first matching registration only.
        void removeListener(CompositorEngineListener* listener) { m_listeners.remove(listener); }

        void addCompositor(qvGraphics::Compositor* compositor) { m_compositors.insert(compositor); }
        void eraseCompositor(qvGraphics::Compositor* compositor) { m_compositors.erase(compositor); }
        const Compositors& getCompositors() const { return m_compositors; }

        // Tracked or not: compositors loaded from files are edited too.
        void notifyUpdated(qvGraphics::Compositor* compositor);
        void notifyErased(qvGraphics::Compositor* compositor);
        void notifyCleared();

        // Listeners stay registered.
        void clear() { m_compositors.clear(); }

        size_t getListenerCount() const { return m_listeners.getCount(); }

    private:
        CompositorEngineDataTracker() = default;

        Compositors m_compositors;
        ListenerList<CompositorEngineListener> m_listeners;
    };
}
