#include "WinApiTestFixture.h"

#include <QuenvarWinUi/CursorManager.h>
#include <QuenvarWinUi/winApi/WinApiCursor.h>
#include <QuenvarWinUi/WindowingLock.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <objidl.h>
#include <gdiplus.h>

#include <atomic>
#include <thread>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    bool classExists(const char* name)
    {
        WNDCLASSEXA description = {};
        description.cbSize = sizeof(description);
        return GetClassInfoExA(GetModuleHandleA(nullptr), name, &description) != FALSE;
    }

    bool gdiplusWorks()
    {
        HDC dc = CreateCompatibleDC(nullptr);
        Gdiplus::GpGraphics* graphics = nullptr;
        const bool works = Gdiplus::DllExports::GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok;
        if (graphics != nullptr)
            Gdiplus::DllExports::GdipDeleteGraphics(graphics);
        DeleteDC(dc);
        return works;
    }

    // A thread timer that ends a loop that would otherwise wait for ever.
    struct LoopGuard
    {
        LoopGuard() { timer = SetTimer(nullptr, 0, 10000, nullptr); }
        ~LoopGuard() { KillTimer(nullptr, timer); }
        UINT_PTR timer;
    };

    bool timedOut()
    {
        MSG message;
        return PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    }
}

TEST(WinApiBackEnd, LoadingTheLibraryRegistersTheWin32Back_End)
{
    ASSERT_EQ(&createWinApiWindowingSystem, MainSystem::getBackEndFactory());
    MainSystem* system = MainSystem::getInstance();
    ASSERT_TRUE(system->initialize());
    ASSERT_NE(nullptr, dynamic_cast<WinApiWindowingSystem*>(system->getWindowingSystem()));
    EXPECT_EQ(WIN_API, system->getWindowingSystem()->getSystemType());
    EXPECT_NE(nullptr, system->getClipboard());
    EXPECT_EQ(GetModuleHandleA(nullptr),
              static_cast<WinApiWindowingSystem*>(system->getWindowingSystem())->getInstanceHandle());
    EXPECT_EQ(1, WinApiWindowingSystem::getInstanceCount());
    // Rich edit, tree views and GDI+ are there for the controls.
    EXPECT_TRUE(classExists("RICHEDIT50W"));
    EXPECT_TRUE(classExists(WC_TREEVIEWA));
    EXPECT_TRUE(gdiplusWorks());
    MainSystem::kill();
    LogManager::kill();
    EXPECT_EQ(0, WinApiWindowingSystem::getInstanceCount());
}

TEST(WinApiBackEnd, StandardCursorsAreTheArrowAndTheIBeam)
{
    MainSystem* system = MainSystem::getInstance();
    ASSERT_TRUE(system->initialize());
    auto* standard = dynamic_cast<WinApiCursor*>(system->getCursorManager()->get("_STANDARD_CURSOR_WINAPI"));
    auto* text = dynamic_cast<WinApiCursor*>(system->getCursorManager()->get("_TEXT_INPUT_CURSOR_WINAPI"));
    ASSERT_NE(nullptr, standard);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)), standard->getCursorHandle());
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32513)), text->getCursorHandle());
    EXPECT_NE(standard->getCursorHandle(), text->getCursorHandle());
    MainSystem::kill();
    LogManager::kill();
}

TEST(WinApiBackEnd, SecondSystemKeepsTheLoopAndGdiplusOfTheFirst)
{
    MainSystem first;
    MainSystem second;
    ASSERT_TRUE(first.initialize());
    ASSERT_TRUE(second.initialize());
    EXPECT_EQ(2, WinApiWindowingSystem::getInstanceCount());

    LoopGuard guard;
    int calls = 0;
    bool guardFired = false;
    first.setRunCallback([&]() {
        ++calls;
        if (timedOut())
        {
            guardFired = true;
            return false;
        }
        if (calls == 1)
        {
            // With two systems alive, stopping one posts no quit message to the shared thread queue.
            second.prepareForShutdown();
            second.shutdown();
            first.notifyEvent();
            return true;
        }
        return false;
    });
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    first.run();
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(2, calls);
    EXPECT_EQ(1, WinApiWindowingSystem::getInstanceCount());
    EXPECT_TRUE(gdiplusWorks());
    first.shutdown();
    EXPECT_EQ(0, WinApiWindowingSystem::getInstanceCount());
}

TEST(WinApiBackEnd, NotifyEventFromAnotherThreadWakesTheLoop)
{
    MainSystem system;
    ASSERT_TRUE(system.initialize());
    LoopGuard guard;
    std::thread waker;
    std::atomic<bool> notified{false};
    int calls = 0;
    bool guardFired = false;
    system.setRunCallback([&]() {
        ++calls;
        if (timedOut())
        {
            guardFired = true;
            return false;
        }
        if (calls == 1)
        {
            waker = std::thread([&]() {
                system.notifyEvent();
                notified = true;
            });
            return true;
        }
        return !notified.load();
    });
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    system.run();
    if (waker.joinable())
        waker.join();
    EXPECT_FALSE(guardFired);
    EXPECT_TRUE(notified.load());
    EXPECT_GE(calls, 2);
    system.shutdown();
}

TEST(WinApiBackEnd, CallbackReturningFalseEndsRunAfterOneBatchAndLaterRunsReturnAtOnce)
{
    MainSystem system;
    ASSERT_TRUE(system.initialize());
    int calls = 0;
    system.setRunCallback([&]() {
        ++calls;
        return false;
    });
    // Three messages wait: one wake-up handles them all before the callback runs once.
    for (int i = 0; i < 3; ++i)
        PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    system.run();
    EXPECT_EQ(1, calls);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));

    system.run();
    EXPECT_EQ(1, calls);
    system.shutdown();
}

// A thread drawing into the loop's windows takes the windowing system whenever the loop gives it up: while the
// loop waits for a message, never between two messages already queued (a frame between each would make every
// message of a pop-up or a menu wait for a whole frame).
TEST(WinApiBackEnd, TheLoopGivesTheWindowingSystemUpOnlyWhileItWaits)
{
    MainSystem system;
    ASSERT_TRUE(system.initialize());
    LoopGuard guard;
    WindowingLock& windowing = system.getWindowingLock();
    std::atomic<bool> done{false}, wakeOnFrame{false};
    std::atomic<int> frames{0};
    const DWORD loopThread = GetCurrentThreadId();
    std::thread drawing([&]() {
        while (windowing.acquireForFrame([&] { return done.load(); }))
        {
            ++frames;
            // Once asked, a frame wakes the waiting loop, as a view's new picture does.
            if (wakeOnFrame.exchange(false))
                PostThreadMessageA(loopThread, WM_NULL, 0, 0);
            windowing.releaseForFrame();
        }
    });
    constexpr int QUEUED_ROUNDS = 200;
    int calls = 0, framesAtFirstCall = -1, framesAfterQueuedRounds = -1;
    bool guardFired = false;
    system.setRunCallback([&]() {
        if (timedOut())
        {
            guardFired = true;
            return false;
        }
        if (++calls == 1)
            framesAtFirstCall = frames.load();
        if (calls <= QUEUED_ROUNDS)
        {
            // The loop finds the next message queued when it looks for one.
            PostThreadMessageA(loopThread, WM_NULL, 0, 0);
            return true;
        }
        if (calls == QUEUED_ROUNDS + 1)
        {
            framesAfterQueuedRounds = frames.load();
            // Nothing queued: the loop waits, and the frame that comes then wakes it.
            wakeOnFrame = true;
            return true;
        }
        return frames.load() == framesAfterQueuedRounds;
    });
    PostThreadMessageA(loopThread, WM_NULL, 0, 0);
    system.run();
    done = true;
    windowing.wakeWaiters();
    drawing.join();
    MSG left;
    while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE))
    {
    }
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(framesAfterQueuedRounds, framesAtFirstCall) << "frames drawn between messages already queued";
    EXPECT_GT(frames.load(), framesAfterQueuedRounds) << "no frame while the loop waited";
    system.shutdown();
}

TEST(WinApiBackEnd, PrepareForShutdownEndsALoopWithoutCallback)
{
    MainSystem system;
    ASSERT_TRUE(system.initialize());
    system.prepareForShutdown();
    // The loop was stopped before it started: run returns without waiting.
    system.run();
    system.shutdown();
    EXPECT_EQ(0, WinApiWindowingSystem::getInstanceCount());
}
