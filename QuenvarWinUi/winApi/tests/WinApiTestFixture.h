/*
 * Gives the window tests a running system, a message pump and pixel access. WinApiTest brings up
 * the process-wide MainSystem before a test and kills it afterwards, with the log going to a
 * receiver that the test can search; HostedControlTest adds a loaded top-level window to put
 * controls into. The pump helpers dispatch messages of the calling thread, so posted work takes
 * effect when they run on the thread that owns the windows. Pictures are read as packed BGRA
 * values, and opaque brings an expected colour into the same form.
 */
#pragma once

#include <testSupport/ScreenCapture.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarMemory/Buffer.h>
#include <testSupport/ArtifactImages.h>
#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qvWinApiTests
{
    // Dispatches the thread's messages until the condition holds; waits for new messages in between, and
    // gives up after the bound.
    inline bool pumpUntil(const std::function<bool()>& condition, DWORD boundMs = 10000)
    {
        const ULONGLONG deadline = GetTickCount64() + boundMs;
        for (;;)
        {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            // Tested after the queue is drained and before the deadline, so the condition is read
            // at least once even with a bound of 0.
            if (condition())
                return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline)
                return false;
            // Sleeps 50 ms at the longest, so a condition that turns true without any message is
            // still noticed; near the deadline the wait shrinks to the time left.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(deadline - now, 50)),
                                      QS_ALLINPUT);
        }
    }

    // Every message that is pending now.
    inline void pumpPending()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // The picture of what the back-end drew, for a person to look at.
    inline void saveArtifact(const qvImages::Image& image, const std::string& name)
    {
        ASSERT_TRUE(qvTestSupport::saveArtifact(image, name)) << "could not write " << name;
    }

    // Blue, green, red, alpha of a BGRA8 picture.
    inline uint32_t pixelAt(const qvImages::Image& image, unsigned int x, unsigned int y)
    {
        // Rows are stepped by the image's own row size, which may be larger than four bytes times
        // the width.
        const unsigned char* p = image.getDataPtr() + size_t(y) * image.getRowByteSize(0) + size_t(x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    // A COLORREF keeps red in its low byte, a BGRA8 pixel keeps blue there, so the channels are
    // swapped and alpha is set to 255. RGB(20, 120, 60) becomes 0xFF14783C, directly comparable
    // with pixelAt.
    inline uint32_t opaque(COLORREF color)
    {
        return uint32_t(GetBValue(color)) | uint32_t(GetGValue(color)) << 8 | uint32_t(GetRValue(color)) << 16 |
               0xFF000000u;
    }

    // The process-wide system on the Win32 back-end that the library registered, with a capturing logger.
    class WinApiTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            system = qvWinUi::MainSystem::getInstance();
            ASSERT_TRUE(system->initialize());
            system->getLogManager()->setReceiver(&logger);
        }

        void TearDown() override
        {
            // Messages still queued are dispatched while the components they are meant for exist.
            // The receiver is detached next, because the logger belongs to this fixture and ends
            // with it.
            pumpPending();
            if (qvWinUi::LogManager* logManager = qvWinUi::LogManager::getInstanceIfExisting())
                logManager->setReceiver(nullptr);
            qvWinUi::MainSystem::kill();
            qvWinUi::LogManager::kill();
        }

        // The cast is unchecked: T has to be the class that the manager creates for the type. A
        // name already in use gives back the existing component.
        template <class T>
        T* create(const char* name, qvWinUi::COMPONENT_TYPE type)
        {
            return static_cast<T*>(system->getComponentManager()->createOrRetrieve(name, type));
        }

        bool logged(const std::string& message, const std::string& source) const
        {
            return std::any_of(logger.entries.begin(), logger.entries.end(), [&](const auto& entry) {
                return entry.message == message && entry.source == source;
            });
        }

        qvTestSupport::CapturingLogger logger;
        qvWinUi::MainSystem* system = nullptr;
    };
}

namespace qvWinApiTests
{
    inline bool samePoint(const qvMaths::Point& point, float x, float y) { return point.x == x && point.y == y; }
}

namespace qvWinApiTests
{
    using qvTestSupport::captureScreen;

    // Posts a message to a window and dispatches until the queue of that window is empty again.
    inline bool postAndPump(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The condition peeks without removing, so a message that arrives after the drain stays
        // queued for the next round.
        PostMessageA(hwnd, message, wParam, lParam);
        return pumpUntil([&]() {
            MSG pending;
            return !PeekMessageA(&pending, hwnd, 0, 0, PM_NOREMOVE);
        });
    }

    // Going through int16_t keeps negative coordinates: -10 is packed as 0xFFF6, which a receiver
    // reads back as a signed word.
    inline LPARAM clientPoint(int x, int y) { return MAKELPARAM(WORD(int16_t(x)), WORD(int16_t(y))); }
}

#include <QuenvarWinUi/winApi/WinApiWindow.h>

namespace qvWinApiTests
{
    // Controls placed in one shown top-level window.
    class HostedControlTest : public WinApiTest
    {
    protected:
        void SetUp() override
        {
            WinApiTest::SetUp();
            host = create<qvWinUi::winApi::WinApiWindow>("controlHost", qvWinUi::WINDOW);
            // This is the client area, so a child at (10, 20) in the host appears at (210, 170) on
            // the screen.
            host->setAreaInScreen(qvMaths::Rectangle(200, 150, 500, 400));
            host->load();
        }

        template <class T>
        T* child(const char* name, qvWinUi::COMPONENT_TYPE type, const qvMaths::Rectangle& area)
        {
            T* control = create<T>(name, type);
            // The parent and the area are set before load, so that the native window is created in
            // the host and at its place.
            host->addChild(control, false);
            control->setAreaInParent(area);
            control->load();
            pumpPending();
            return control;
        }

        static std::string label(qvWinUi::Component* component)
        {
            // Copied by pointer and size, so the view needs no terminator.
            const qvMemory::StringView text = component->getLabel();
            return std::string(text.getData(), text.getSize());
        }

        qvWinUi::winApi::WinApiWindow* host = nullptr;
    };
}
