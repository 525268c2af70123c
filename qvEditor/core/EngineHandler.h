#pragma once

#include <QuenvarMemory/SingletonClass.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace qvScripts
{
    class Script;
}

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    struct EngineWindowPickingData;

    // The graphics thread's registry: the windows it renders with their update mode and picking records,
    // the rendering script, and the quit signal. All but the quit signal are graphics-thread state, changed
    // by engine-side message handlers between turns.
    class EngineHandler : public qvCommon::SingletonClass<EngineHandler>
    {
        friend class qvCommon::SingletonClass<EngineHandler>;

    public:
        using IdleWait = std::function<void(std::chrono::milliseconds)>;

        static constexpr std::chrono::milliseconds IDLE_WAIT{32};

        // Signals the quit, waits for the thread's end.
        ~EngineHandler() override;

        // Starts the graphics thread (the last step of the start-up). False when it already runs.
        bool startGraphicsThread();
        // UI thread: the quit signal. The graphics thread notices it at its next quit test (after the frames
        // of a turn, or after the idle wait), flushes the renderer and ends; waiting for the UI loop to give
        // the windowing system up for its frames, it draws none and ends.
        void requestQuit();
        bool isQuitRequested() const { return m_quitRequested.load(std::memory_order_acquire); }
        // UI thread, after requestQuit: waits without limit. The graphics thread waits for the UI only for its
        // frames' turn at the windowing system, which the quit ends.
        void waitForGraphicsThread();

        // A window already registered is not added again.
        void registerWindow(qvWinUi::Window* window);
        // Later entries move down by one with their bits and records; an unknown window changes nothing.
        void unregisterWindow(qvWinUi::Window* window);

        // -1 when not registered.
        int getWindowIndex(qvWinUi::Window* window) const;
        size_t getWindowCount() const { return m_renderWindows.size(); }
        qvWinUi::Window* getWindow(size_t index) const { return m_renderWindows[index]; }
        // Set: drawn every turn. Clear: only while its context is the input tracker's active one.
        bool getContinuousUpdate(size_t index) const { return m_continuousUpdate[index]; }
        void setContinuousUpdate(size_t index, bool continuous) { m_continuousUpdate[index] = continuous; }
        EngineWindowPickingData* getPickingData(size_t index) const { return m_pickingRecords[index]; }
        void setPickingData(size_t index, EngineWindowPickingData* data) { m_pickingRecords[index] = data; }

        // Run once per turn; null runs none. Not owned.
        qvScripts::Script* getRenderingScript() const { return m_renderingScript; }
        void setRenderingScript(qvScripts::Script* script) { m_renderingScript = script; }

        // The wait of a turn in which nothing was drawn: a steady-clock sleep by default.
        void idleWait() { m_idleWait(IDLE_WAIT); }
        // Set before the thread starts.
        void setIdleWait(IdleWait wait) { m_idleWait = std::move(wait); }
        static void sleepOnSteadyClock(std::chrono::milliseconds duration);

    private:
        EngineHandler();

        std::thread m_graphicsThread;
        std::vector<qvWinUi::Window*> m_renderWindows;
        std::vector<bool> m_continuousUpdate;
        std::vector<EngineWindowPickingData*> m_pickingRecords;
        qvScripts::Script* m_renderingScript = nullptr;
        std::atomic<bool> m_quitRequested{false};
        IdleWait m_idleWait;
    };

    // The graphics thread's procedure: engine drain, rendering script and frames, turn after turn, until
    // the quit signal. Returns 0.
    int graphicsThreadMain();
}
