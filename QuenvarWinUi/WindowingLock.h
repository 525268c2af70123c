#pragma once

#include <QuenvarWinUi/WinUiApi.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace qvWinUi
{
    // Keeps a thread that draws into the toolkit's windows and the UI loop from talking to the windowing
    // system at the same time. Under Wine both go through one display connection, and its error handling
    // deadlocks when one thread waits for a reply while the other creates a window's surface (every shown
    // dialog, menu or resized frame does). The UI loop holds it except while it waits for its next message;
    // a drawing thread holds it for one frame and gives way to a loop that waits for it.
    class QV_WINUI_API WindowingLock
    {
    public:
        // The loop's thread, after a wait for a message: waits for the frame being drawn to end.
        void acquireForLoop();
        // Before the loop's next wait for a message.
        void releaseForLoop();

        // A drawing thread: waits until no loop holds the lock or waits for it. False, nothing taken, once
        // stop holds: whoever makes it true calls wakeWaiters after.
        bool acquireForFrame(const std::function<bool()>& stop);
        void releaseForFrame();
        // Has the waiting drawing threads test their stop again.
        void wakeWaiters();

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_held = false;
        int m_loopsWaiting = 0;
    };
}
