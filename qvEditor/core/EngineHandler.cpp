/*
 * Starts and ends the graphics thread and keeps the list of windows it renders. The renderer's
 * per-thread state is passed along: the starting thread lets go of it, the new thread takes it,
 * and the thread that joins gets it back. A quit is a flag plus a wake-up for a thread waiting on
 * the windowing lock. Windows are held in three parallel vectors, where one index means the same
 * window in each.
 */
#include <qvEditor/core/EngineHandler.h>

#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarWinUi/MainSystem.h>

#include <algorithm>

namespace qvEditor
{
    EngineHandler::EngineHandler() : m_idleWait(&EngineHandler::sleepOnSteadyClock) {}

    EngineHandler::~EngineHandler()
    {
        // Destroying a std::thread that is still joinable ends the process, so the join must
        // happen here at the latest. Both calls can be repeated after an explicit shut-down.
        requestQuit();
        waitForGraphicsThread();
    }

    namespace
    {
        qvGraphics::Renderer* runningRenderer()
        {
            qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstanceIfExisting();
            return graphics != nullptr ? graphics->getRenderer() : nullptr;
        }
    }

    // The renderer was initialised on the starting thread: its per-thread state (the OpenGL context) moves to
    // the graphics thread for the thread's life and back afterwards, for the shut-down; otherwise every call
    // the graphics thread makes on OpenGL finds no context of its own.
    bool EngineHandler::startGraphicsThread()
    {
        // A thread that has finished but was not joined is still joinable, so a restart needs
        // waitForGraphicsThread first.
        if (m_graphicsThread.joinable())
            return false;
        // Must come before the thread is made: an OpenGL context can be current on only one thread
        // at a time.
        if (qvGraphics::Renderer* renderer = runningRenderer())
            renderer->detachFromCallingThread();
        m_graphicsThread = std::thread([] {
            if (qvGraphics::Renderer* renderer = runningRenderer())
                renderer->attachToCallingThread();
            graphicsThreadMain();
            if (qvGraphics::Renderer* renderer = runningRenderer())
                renderer->detachFromCallingThread();
        });
        return true;
    }

    void EngineHandler::requestQuit()
    {
        // Stored before the wake-up, so that a woken waiter finds the flag set.
        m_quitRequested.store(true, std::memory_order_release);
        if (qvWinUi::MainSystem* ui = qvWinUi::MainSystem::getInstanceIfExisting())
            ui->getWindowingLock().wakeWaiters();
    }

    void EngineHandler::waitForGraphicsThread()
    {
        if (!m_graphicsThread.joinable())
            return;
        m_graphicsThread.join();
        // Only after the join is it certain that the thread has detached the renderer.
        if (qvGraphics::Renderer* renderer = runningRenderer())
            renderer->attachToCallingThread();
    }

    void EngineHandler::registerWindow(qvWinUi::Window* window)
    {
        if (window == nullptr || getWindowIndex(window) >= 0)
            return;
        // The three vectors must grow together. A new window starts as drawn every turn and
        // without a picking record.
        m_renderWindows.push_back(window);
        m_continuousUpdate.push_back(true);
        m_pickingRecords.push_back(nullptr);
    }

    void EngineHandler::unregisterWindow(qvWinUi::Window* window)
    {
        const int index = getWindowIndex(window);
        if (index < 0)
            return;
        // Same index in all three, or the entries behind it would get another window's mode and
        // record. Removing index 1 of three turns index 2 into 1, so indices kept from before are
        // stale.
        m_renderWindows.erase(m_renderWindows.begin() + index);
        m_continuousUpdate.erase(m_continuousUpdate.begin() + index);
        m_pickingRecords.erase(m_pickingRecords.begin() + index);
    }

    int EngineHandler::getWindowIndex(qvWinUi::Window* window) const
    {
        auto found = std::find(m_renderWindows.begin(), m_renderWindows.end(), window);
        return found != m_renderWindows.end() ? int(found - m_renderWindows.begin()) : -1;
    }

    void EngineHandler::sleepOnSteadyClock(std::chrono::milliseconds duration)
    {
        // Whole milliseconds, never less than what remains, until the clock reaches the deadline.
        const auto deadline = std::chrono::steady_clock::now() + duration;
        // With 0.4 ms left it sleeps 1 ms; rounded down to 0, the loop would spin until the
        // deadline.
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now())
            std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    }
}
