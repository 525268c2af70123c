#pragma once

#include <qvEditor/panels/ListenerList.h>
#include <qvEditor/textures/TextureEngineListener.h>

#include <QuenvarMemory/SingletonClass.h>

#include <memory>
#include <unordered_map>

namespace qvEditor
{
    // The graphics thread's editor settings of the renderer's textures, keyed by the texture object (a rename
    // keeps its entry): whether it follows the back buffer's size, which the engine windows give it. A
    // texture without an entry does not follow it. Graphics thread only, so no lock.
    class TextureEngineDataTracker : public qvCommon::SingletonClass<TextureEngineDataTracker>
    {
        friend class qvCommon::SingletonClass<TextureEngineDataTracker>;

    public:
        ~TextureEngineDataTracker() override = default;

        // Null without an entry.
        bool* find(qvGraphics::Texture* texture) const;
        // An existing entry stays as it is.
        void insert(qvGraphics::Texture* texture, bool followsBackBufferSize);
        // True when the texture has an entry that is set.
        bool followsBackBufferSize(qvGraphics::Texture* texture) const;

        void notifyUpdated(qvGraphics::Texture* texture);
        // The listeners hear it first, then the entry goes.
        void notifyErased(qvGraphics::Texture* texture);
        // A new project: the listeners hear it, then every entry goes. Listeners stay registered.
        void clear();

        void addListener(TextureEngineListener* listener) { m_listeners.add(listener); }
        // The first matching registration only.
        void removeListener(TextureEngineListener* listener) { m_listeners.remove(listener); }

        size_t getCount() const { return m_entries.size(); }
        size_t getListenerCount() const { return m_listeners.getCount(); }

    private:
        TextureEngineDataTracker() = default;

        std::unordered_map<qvGraphics::Texture*, std::unique_ptr<bool>> m_entries;
        ListenerList<TextureEngineListener> m_listeners;
    };
}
