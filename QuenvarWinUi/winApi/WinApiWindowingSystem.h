#pragma once

#include <QuenvarWinUi/BackEnd.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

#include <atomic>

namespace qvWinUi
{
    namespace winApi
    {
        // The Win32 windowing system: process-wide services (common controls, rich edit, GDI+), the UI
        // thread's message loop and its wake-up from other threads.
        class QV_WINUI_API WinApiWindowingSystem : public WindowingSystem
        {
        public:
            // Builds its factory, component utilities and input processor.
            explicit WinApiWindowingSystem(MainSystem* parentSystem);
            ~WinApiWindowingSystem() override = default;

            bool initialize() override;
            void run() override;
            void tick() override;
            void prepareForShutdown() override;
            void shutdown() override;
            void notifyEvent() override;

            HINSTANCE getInstanceHandle() const { return _instanceHandle; }
            // Initialised windowing systems of the process.
            static int getInstanceCount();
            // The module every window of a component's system is created with.
            static HINSTANCE instanceOf(Component* component);
            // GetMessage for the UI thread's loops (the main one, nested ones): the running loop's windowing
            // lock is given up while it waits, so that the threads drawing into its windows draw only then; a
            // message already queued is taken at once, the lock kept.
            static BOOL waitForMessage(MSG& message);

        private:
            static void drainQueue();
            // Stops the loop; only a lone system quits the thread's queue.
            void stop();

            HINSTANCE _instanceHandle = nullptr;
            // Read by the threads that wake the loop up.
            std::atomic<DWORD> _loopThreadId{0};
            bool _running = true;
        };

        // The back-end's entry for MainSystem::setBackEndFactory.
        QV_WINUI_API WindowingSystem* createWinApiWindowingSystem(MainSystem* system);
    }
}
