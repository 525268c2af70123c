#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/CursorManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiComponentUtils.h>
#include <QuenvarWinUi/winApi/WinApiCursor.h>
#include <QuenvarWinUi/winApi/WinApiDataAllocator.h>
#include <QuenvarWinUi/winApi/WinApiInputProcessor.h>
#include <QuenvarWinUi/winApi/GdiPlus.h>

#include <atomic>
#include <string>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            std::atomic<int> s_instanceCount{0};
            // The lock of the loop running on this thread, which its nested loops give up while they wait.
            thread_local WindowingLock* t_loopWindowingLock = nullptr;
            ULONG_PTR s_gdiplusToken = 0;

            void startProcessServices()
            {
                INITCOMMONCONTROLSEX controls = {};
                controls.dwSize = sizeof(INITCOMMONCONTROLSEX);
                controls.dwICC = ICC_TREEVIEW_CLASSES;
                InitCommonControlsEx(&controls);
                // Registers the rich-edit class; the module stays loaded for the process.
                LoadLibraryA("Msftedit.dll");
                gdiplus::startup(s_gdiplusToken);
            }

            void loadSystemCursor(MainSystem* system, const char* name, LPCSTR code)
            {
                Cursor* cursor = system->getCursorManager()->createOrRetrieve(name);
                if (WinApiCursor* native = dynamic_cast<WinApiCursor*>(cursor))
                {
                    native->setSystemCursor(code);
                    native->load();
                }
            }
        }

        WinApiWindowingSystem::WinApiWindowingSystem(MainSystem* parentSystem) : WindowingSystem(parentSystem)
        {
            _dataAllocator = new WinApiDataAllocator(parentSystem);
            _componentUtils = new WinApiComponentUtils();
            _inputProcessor = new WinApiInputProcessor();
            _systemType = WIN_API;
        }

        bool WinApiWindowingSystem::initialize()
        {
            _instanceHandle = GetModuleHandleA(nullptr);
            // The loop's thread is the initialising one: a post from another thread before the loop starts
            // must find it, or that wake-up is lost.
            _loopThreadId = GetCurrentThreadId();
            if (++s_instanceCount == 1)
                startProcessServices();
            loadSystemCursor(_parentSystem, "_STANDARD_CURSOR_WINAPI", MAKEINTRESOURCEA(32512));
            loadSystemCursor(_parentSystem, "_TEXT_INPUT_CURSOR_WINAPI", MAKEINTRESOURCEA(32513));
            return true;
        }

        void WinApiWindowingSystem::drainQueue()
        {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }

        BOOL WinApiWindowingSystem::waitForMessage(MSG& message)
        {
            WindowingLock* windowing = t_loopWindowingLock;
            if (windowing == nullptr)
                return GetMessageA(&message, nullptr, 0, 0);
            // A message already queued is taken without giving the windowing system up: given up between two
            // queued messages, it let a frame in each time, and every message waited for a whole frame. With
            // frames of seconds (a large scene on a software rasterizer), a pop-up took a frame per paint and
            // per click, and fell behind for good while clicks kept coming.
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                return message.message == WM_QUIT ? FALSE : TRUE;
            windowing->releaseForLoop();
            const BOOL got = GetMessageA(&message, nullptr, 0, 0);
            windowing->acquireForLoop();
            return got;
        }

        void WinApiWindowingSystem::run()
        {
            _loopThreadId = GetCurrentThreadId();
            // Held while the loop works, and given up only while it waits: see waitForMessage.
            WindowingLock& windowing = _parentSystem->getWindowingLock();
            // A loop run inside this system's own loop already holds it.
            WindowingLock* outerLoopLock = t_loopWindowingLock;
            if (outerLoopLock != &windowing)
                windowing.acquireForLoop();
            t_loopWindowingLock = &windowing;
            while (_running)
            {
                MSG message;
                const BOOL got = waitForMessage(message);
                if (got == -1)
                {
                    // An error is no message: dispatching it would read an unfilled record.
                    const std::string text = "Failed to retrieve a message. Error code returned by system : " +
                                             std::to_string(GetLastError()) + ". Leaving the message loop.";
                    _parentSystem->log(text.c_str(), "WinApiWindowingSystem");
                    _running = false;
                    break;
                }
                if (got != 0)
                {
                    TranslateMessage(&message);
                    DispatchMessageA(&message);
                    drainQueue();
                }
                const std::function<bool()> callback = _parentSystem->getRunCallback();
                if (callback && !callback())
                    stop();
            }
            t_loopWindowingLock = outerLoopLock;
            if (outerLoopLock != &windowing)
                windowing.releaseForLoop();
        }

        void WinApiWindowingSystem::tick() { drainQueue(); }

        void WinApiWindowingSystem::stop()
        {
            _running = false;
            if (s_instanceCount.load() == 1)
            {
                PostQuitMessage(0);
                drainQueue();
            }
        }

        void WinApiWindowingSystem::prepareForShutdown() { stop(); }

        void WinApiWindowingSystem::shutdown()
        {
            if (--s_instanceCount == 0)
            {
                ShowCursor(TRUE);
                gdiplus::shutdown(s_gdiplusToken);
                drainQueue();
            }
            _instanceHandle = nullptr;
        }

        void WinApiWindowingSystem::notifyEvent() { PostThreadMessageA(_loopThreadId, WM_NULL, 0, 0); }

        int WinApiWindowingSystem::getInstanceCount() { return s_instanceCount.load(); }

        HINSTANCE WinApiWindowingSystem::instanceOf(Component* component)
        {
            MainSystem* system = component != nullptr ? component->getParentSystem() : nullptr;
            auto* windowing = system != nullptr ? dynamic_cast<WinApiWindowingSystem*>(system->getWindowingSystem())
                                                : nullptr;
            return windowing != nullptr && windowing->_instanceHandle != nullptr ? windowing->_instanceHandle
                                                                                 : GetModuleHandleA(nullptr);
        }

        WindowingSystem* createWinApiWindowingSystem(MainSystem* system) { return new WinApiWindowingSystem(system); }
    }
}
