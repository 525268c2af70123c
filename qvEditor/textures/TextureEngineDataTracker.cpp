/*
 * Keeps one flag for each tracked texture and passes texture events to listeners. Each
 * notification walks a snapshot of the listener list, and on erase or clear the entries go last,
 * so a listener can still read the flag.
 */
#include <qvEditor/textures/TextureEngineDataTracker.h>

namespace qvEditor
{
    bool* TextureEngineDataTracker::find(qvGraphics::Texture* texture) const
    {
        auto found = m_entries.find(texture);
        return found != m_entries.end() ? found->second.get() : nullptr;
    }

    void TextureEngineDataTracker::insert(qvGraphics::Texture* texture, bool followsBackBufferSize)
    {
        // Checked first: assigning over an entry would free the bool that an earlier find() handed
        // out.
        if (find(texture) == nullptr)
            m_entries[texture] = std::make_unique<bool>(followsBackBufferSize);
    }

    bool TextureEngineDataTracker::followsBackBufferSize(qvGraphics::Texture* texture) const
    {
        const bool* flag = find(texture);
        return flag != nullptr && *flag;
    }

    void TextureEngineDataTracker::notifyUpdated(qvGraphics::Texture* texture)
    {
        for (TextureEngineListener* listener : m_listeners.snapshot())
            listener->onUpdated(texture);
    }

    void TextureEngineDataTracker::notifyErased(qvGraphics::Texture* texture)
    {
        for (TextureEngineListener* listener : m_listeners.snapshot())
            listener->onErased(texture);
        m_entries.erase(texture);
    }

    void TextureEngineDataTracker::clear()
    {
        for (TextureEngineListener* listener : m_listeners.snapshot())
            listener->onCleared();
        m_entries.clear();
    }
}
