#include <QuenvarWinUi/WindowingLock.h>

namespace qvWinUi
{
    void WindowingLock::acquireForLoop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_loopsWaiting;
        m_changed.wait(lock, [this] { return !m_held; });
        --m_loopsWaiting;
        m_held = true;
    }

    void WindowingLock::releaseForLoop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }

    bool WindowingLock::acquireForFrame(const std::function<bool()>& stop)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The loop goes first: a frame after a frame would otherwise keep a waiting loop out for as long as
        // frames are drawn.
        bool stopped = false;
        m_changed.wait(lock, [&] { return (stopped = stop()) || (!m_held && m_loopsWaiting == 0); });
        if (stopped)
            return false;
        m_held = true;
        return true;
    }

    void WindowingLock::releaseForFrame() { releaseForLoop(); }

    void WindowingLock::wakeWaiters()
    {
        // Taken once so that a waiter between its test of stop and its wait cannot miss this call.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
        }
        m_changed.notify_all();
    }
}
