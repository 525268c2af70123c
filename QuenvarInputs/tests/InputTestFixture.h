#pragma once

#include <QuenvarInputs/LogManager.h>
#include <QuenvarInputs/MainSystem.h>
#include <QuenvarInputs/directInput/DirectInputHeaders.h>
#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qvInputsTest
{
    using Entry = qvTestSupport::CapturingLogger::Entry;

    inline std::vector<std::pair<std::string, std::string>> pairs(const std::vector<Entry>& entries)
    {
        std::vector<std::pair<std::string, std::string>> result;
        for (const Entry& entry : entries)
            result.emplace_back(entry.message, entry.source);
        return result;
    }

    // A shown, foreground window of the test's own, where the injected input lands.
    class TestWindow
    {
    public:
        TestWindow()
        {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = "QuenvarInputsTestWindow";
            RegisterClassA(&windowClass);
            m_window = CreateWindowExA(0, windowClass.lpszClassName, "Inputs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                       100, 800, 600, nullptr, nullptr, windowClass.hInstance, nullptr);
            SetForegroundWindow(m_window);
            SetFocus(m_window);
            pumpMessages();
        }
        ~TestWindow() { DestroyWindow(m_window); }
        TestWindow(const TestWindow&) = delete;
        TestWindow& operator=(const TestWindow&) = delete;

        HWND get() const { return m_window; }

        static void pumpMessages()
        {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }

    private:
        HWND m_window = nullptr;
    };

    // Wine's DirectInput sees an injected key only when the event carries its scan code.
    inline void sendKey(uint32_t scanCode, bool down)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(MapVirtualKeyA(scanCode, MAPVK_VSC_TO_VK));
        input.ki.wScan = static_cast<WORD>(scanCode);
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &input, sizeof(input));
    }

    inline void sendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = dx;
        input.mi.dy = dy;
        input.mi.mouseData = data;
        input.mi.dwFlags = flags;
        SendInput(1, &input, sizeof(input));
    }

    // An injected event reaches the device state a little later: update until the condition holds, a bounded
    // number of times. The result is the condition's last value.
    template <class Update, class Condition>
    bool updateUntil(Update update, Condition condition)
    {
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            update();
            if (condition())
                return true;
            TestWindow::pumpMessages();
            Sleep(5);
        }
        return false;
    }

    // Relative moves arrive unaccelerated while this lives; the player's settings come back afterwards.
    class ExactMouseMoves
    {
    public:
        ExactMouseMoves()
        {
            SystemParametersInfoA(SPI_GETMOUSE, 0, m_saved, 0);
            int exact[3] = {0, 0, 0};
            SystemParametersInfoA(SPI_SETMOUSE, 0, exact, 0);
        }
        ~ExactMouseMoves() { SystemParametersInfoA(SPI_SETMOUSE, 0, m_saved, 0); }
        ExactMouseMoves(const ExactMouseMoves&) = delete;
        ExactMouseMoves& operator=(const ExactMouseMoves&) = delete;

    private:
        int m_saved[3] = {};
    };

    // A DirectInput device whose next read fails with a chosen result, after scribbling over the state as a
    // broken read might.
    template <class Device>
    class FailingReads : public Device
    {
    public:
        void failNextRead(HRESULT result) { m_failure = result; }

    protected:
        HRESULT getDeviceState(DWORD size, void* state) override
        {
            if (m_failure == S_OK)
                return Device::getDeviceState(size, state);
            const HRESULT result = m_failure;
            m_failure = S_OK;
            std::memset(state, 0xFF, size);
            return result;
        }

    private:
        HRESULT m_failure = S_OK;
    };

    // The input library initialised, its messages captured, and a window of the test in front.
    class InputTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { s_window = new TestWindow(); }
        static void TearDownTestSuite()
        {
            delete s_window;
            s_window = nullptr;
        }

        // In the constructor, so that devices held by derived fixtures find the input system.
        InputTest()
        {
            qvInputs::LogManager::getInstance()->setReceiver(&logger);
            qvInputs::MainSystem::getInstance()->initialize();
        }

        void SetUp() override
        {
            ASSERT_TRUE(qvInputs::MainSystem::getInstance()->isInitialized());
            logger.entries.clear();
        }

        void TearDown() override
        {
            qvInputs::MainSystem::kill();
            qvInputs::LogManager::getInstance()->setReceiver(nullptr);
        }

        qvTestSupport::CapturingLogger logger;
        static TestWindow* s_window;
    };

    inline TestWindow* InputTest::s_window = nullptr;
}
