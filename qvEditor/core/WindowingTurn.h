#pragma once

namespace qvWinUi
{
    class WindowingLock;
}

namespace qvEditor
{
    // Graphics thread: one piece of work that talks to the windowing system (a frame drawn, a render context
    // and its presentation made), taken as the graphics loop takes its frames: it waits while the UI loop
    // works and goes on only while the loop waits for its messages. Under Wine both threads go through one
    // display connection, which deadlocks when one waits on it while the other makes a window's surface
    // (the UI loop does for every dialog, menu and panel it shows). Never within a turn already held.
    class WindowingTurn
    {
    public:
        // Waits for the turn; gives up once the editor's quit is asked for.
        WindowingTurn();
        ~WindowingTurn();
        WindowingTurn(const WindowingTurn&) = delete;
        WindowingTurn& operator=(const WindowingTurn&) = delete;

        // False when the quit came first: the work is not to be done. True without a UI system, where there
        // is nothing to wait for.
        bool isHeld() const { return m_held; }

    private:
        qvWinUi::WindowingLock* m_windowing = nullptr;
        bool m_held = true;
    };
}
