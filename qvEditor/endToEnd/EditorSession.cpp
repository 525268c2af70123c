/*
 * Starts the editor as a child process and drives it from outside: it finds windows by process,
 * class and text, injects mouse and keyboard input, captures the window's picture and ends the
 * process. start() comes first, then waitForMainWindow(), which stores the handle that
 * findChildren(), captureImage(), getClientOffset() and close() work with. Waiting for the editor
 * to reach a state goes through waitUntil(), which polls a condition. Most input is injected
 * system-wide with SendInput, so it depends on the pointer and the focus; only close() posts its
 * messages straight to a window.
 */
#include <qvEditor/endToEnd/EditorSession.h>

#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarMemory/Buffer.h>
#include <testSupport/ScreenCapture.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qvEditorEndToEnd
{
    namespace
    {
        // The poll period: short against the timeouts, long enough to leave the editor the processor.
        constexpr std::chrono::milliseconds POLL_PERIOD{25};
        // How long a window's text may take to come back: far longer than a busy editor takes.
        constexpr UINT TEXT_ANSWER_WAIT_MS = 60000;
        // Longer than a double click's time.
        constexpr std::chrono::milliseconds REPEATED_CLICK_PERIOD{1000};

        // EnumWindows hands its callback a single LPARAM, so the process to look for and the
        // window found travel together in one struct. found stays null when nothing matches.
        struct WindowSearch
        {
            DWORD processId;
            HWND found;
        };

        // Returns TRUE to go on and FALSE to stop at the first match. The process and the
        // visibility are tested before the title because getText() sends messages to the window
        // and may wait long for an answer: only the editor's own visible windows are asked.
        BOOL CALLBACK findMainWindow(HWND window, LPARAM data)
        {
            auto* search = reinterpret_cast<WindowSearch*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != search->processId || !IsWindowVisible(window))
                return TRUE;
            if (EditorSession::getText(window) != EditorSession::MAIN_WINDOW_TITLE)
                return TRUE;
            search->found = window;
            return FALSE;
        }

        struct ChildSearch
        {
            std::string className;
            std::string label;
            std::vector<HWND> found;
        };

        // An empty class name or label matches everything. Class names are compared without regard
        // to case, so "BUTTON" also finds "Button", while labels must match exactly. The text is
        // asked for last, and only when a label is given, since that needs an answer from the
        // window. TRUE in every case keeps the enumeration going, so all matches are collected.
        BOOL CALLBACK collectChild(HWND window, LPARAM data)
        {
            auto* search = reinterpret_cast<ChildSearch*>(data);
            char name[256] = {};
            GetClassNameA(window, name, sizeof(name));
            if (IsWindowVisible(window) && (search->className.empty() || lstrcmpiA(name, search->className.c_str()) == 0) &&
                (search->label.empty() || EditorSession::getText(window) == search->label))
                search->found.push_back(window);
            return TRUE;
        }

        struct ProcessSearch
        {
            DWORD processId;
            ChildSearch* children;
        };

        // Tests the top-level window itself and then its descendants; EnumChildWindows goes down
        // through nested children by itself. Dialogs are top-level windows, which a search below
        // the main window alone would miss.
        BOOL CALLBACK collectInProcess(HWND window, LPARAM data)
        {
            auto* search = reinterpret_cast<ProcessSearch*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != search->processId || !IsWindowVisible(window))
                return TRUE;
            collectChild(window, LPARAM(search->children));
            EnumChildWindows(window, &collectChild, LPARAM(search->children));
            return TRUE;
        }

        void send(INPUT* inputs, UINT count) { SendInput(count, inputs, sizeof(INPUT)); }

        INPUT keyInput(WORD virtualKey, WORD scan, DWORD flags)
        {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = virtualKey;
            input.ki.wScan = scan;
            input.ki.dwFlags = flags;
            return input;
        }
    }

    EditorSession::~EditorSession()
    {
        if (m_process.hProcess == nullptr)
            return;
        // An editor still running at this point is ended, so that it does not outlive the session
        // and disturb the next one. The process handle is needed for the wait, hence it is closed
        // last.
        if (isRunning())
        {
            TerminateProcess(m_process.hProcess, 99);
            WaitForSingleObject(m_process.hProcess, 5000);
        }
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }

    bool EditorSession::start(const std::string& program, const std::string& folder, const std::string& arguments)
    {
        std::error_code ignored;
        // The folder becomes the editor's working directory, and CreateProcess fails when that
        // does not exist. An error here is ignored because it shows up as that failure.
        std::filesystem::create_directories(folder, ignored);
        // The quotes keep a program path with spaces in one piece. The arguments are appended as
        // they are, so the caller quotes those that hold spaces.
        std::string commandLine = "\"" + program + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                           &startup, &m_process) != FALSE)
            return true;
        std::fprintf(stderr, "EditorSession: CreateProcess of %s failed, error %lu\n", program.c_str(),
                     static_cast<unsigned long>(GetLastError()));
        return false;
    }

    HWND EditorSession::waitForMainWindow(std::chrono::milliseconds timeout)
    {
        waitUntil(
            [this] {
                WindowSearch search = {m_process.dwProcessId, nullptr};
                EnumWindows(&findMainWindow, LPARAM(&search));
                m_mainWindow = search.found;
                // The wait also ends when the process does, so an editor that dies at start-up
                // does not cost the whole timeout; the result is then null.
                return m_mainWindow != nullptr || !isRunning();
            },
            timeout);
        return m_mainWindow;
    }

    // The timeout bounds when a new check may begin, not how long a check takes: a slow condition
    // can overrun it.
    bool EditorSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(POLL_PERIOD);
        }
        // One last check after the deadline: a condition that came true during the final sleep
        // still counts, and a zero timeout still tests once.
        return condition();
    }

    // Gives an empty list until waitForMainWindow() has found the window.
    std::vector<HWND> EditorSession::findChildren(const std::string& className, const std::string& label) const
    {
        ChildSearch search = {className, label, {}};
        if (m_mainWindow != nullptr)
            EnumChildWindows(m_mainWindow, &collectChild, LPARAM(&search));
        return search.found;
    }

    // Searches all the visible top-level windows of the editor's process, so it also reaches
    // dialogs and does not need the main window's handle.
    std::vector<HWND> EditorSession::findInProcess(const std::string& className, const std::string& label) const
    {
        ChildSearch children = {className, label, {}};
        ProcessSearch search = {m_process.dwProcessId, &children};
        EnumWindows(&collectInProcess, LPARAM(&search));
        return children.found;
    }

    std::string EditorSession::getText(HWND window)
    {
        // The editor's windows are Unicode ones: the wide messages cross the process boundary intact. An
        // editor that stops answering gives an empty text after a long wait, so that the test fails on what
        // it waited for instead of hanging with it; a busy one answers within it.
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, TEXT_ANSWER_WAIT_MS, &length))
            return std::string();
        // One character more than the length, for the terminating null that WM_GETTEXT writes. For
        // "Log" the length is 3, the buffer 4 and the copied count 3, so the resize below drops
        // the null again.
        std::wstring text(size_t(length) + 1, L'\0');
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()), SMTO_NORMAL,
                                 TEXT_ANSWER_WAIT_MS, &copied))
            return std::string();
        // The text may change between the two messages, so the count actually copied decides, not
        // the length asked for before.
        text.resize(std::min(size_t(copied), text.size()));
        if (text.empty())
            return std::string();
        // The first call only measures, because UTF-8 may need more bytes than there are wide
        // characters: "é" is one wide character but two bytes. An empty text has returned already,
        // as the conversion treats a length of zero as an error.
        const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        std::string converted(size_t(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), converted.data(), size, nullptr, nullptr);
        return converted;
    }

    // With several bits in style, a single one that is set is enough for true.
    bool EditorSession::hasStyle(HWND window, LONG style) { return (GetWindowLongA(window, GWL_STYLE) & style) != 0; }

    void EditorSession::click(HWND window)
    {
        RECT area = {};
        GetClientRect(window, &area);
        // A client rectangle starts at (0, 0), so half its size is the centre in the client
        // coordinates that clickAt() takes.
        clickAt(window, (area.right - area.left) / 2, (area.bottom - area.top) / 2);
    }

    void EditorSession::clickAt(HWND window, int x, int y)
    {
        POINT point = {x, y};
        ClientToScreen(window, &point);
        SetCursorPos(point.x, point.y);
        // A move first: the custom-drawn menus and lists choose the item under the pointer as it moves. It moves
        // by nothing: the editor reads relative moves through DirectInput, and a jump read with the press is
        // a drag. The press and the release carry the point: under Wine a motion the X server reports late may
        // still put the pointer back where it was before SetCursorPos, and a press and release without a place
        // of their own then land there (on the window clicked before).
        const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        // Absolute mouse coordinates divide the primary screen into 65536 steps each way. Rounding
        // up makes the way back land on the same pixel: for x = 1 on a width of 1920, 67455 / 1920
        // gives 35, and 35 * 1920 / 65536 is 1.03, pixel 1. Rounding down would give 34, which
        // comes back as 0.996, pixel 0.
        const LONG dx = LONG((LONGLONG(point.x) * 65536 + width - 1) / width);
        const LONG dy = LONG((LONGLONG(point.y) * 65536 + height - 1) / height);
        INPUT inputs[3] = {};
        inputs[0].type = inputs[1].type = inputs[2].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
        const DWORD buttons[2] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
        for (int i = 1; i < 3; ++i)
        {
            inputs[i].mi.dx = dx;
            inputs[i].mi.dy = dy;
            inputs[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons[i - 1];
        }
        // Sent in one call, the three events enter the input stream together, with no other input
        // between the press and its release.
        send(inputs, 3);
    }

    void EditorSession::typeText(const std::string& text)
    {
        // As characters, not keys: the shift state of a key sequence does not reach the window under every
        // keyboard layout, and the text is what is meant.
        std::vector<INPUT> inputs;
        for (char c : text)
        {
            // With KEYEVENTF_UNICODE the virtual key must be 0 and the scan field holds the
            // character. Going through unsigned char stops sign extension: the byte 0xE9 is sent
            // as 0x00E9, not 0xFFE9.
            inputs.push_back(keyInput(0, WORD((unsigned char)c), KEYEVENTF_UNICODE));
            inputs.push_back(keyInput(0, WORD((unsigned char)c), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
        }
        send(inputs.data(), UINT(inputs.size()));
    }

    bool EditorSession::hasFocus(HWND window)
    {
        // GetFocus would only answer for the calling thread, so the state of the window's own
        // thread is queried. That thread must also own the foreground window, because a focus
        // window in the background gets no keyboard input.
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        HWND foreground = GetForegroundWindow();
        if (thread == 0 || foreground == nullptr || GetWindowThreadProcessId(foreground, nullptr) != thread)
            return false;
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(thread, &info) || info.hwndFocus == nullptr)
            return false;
        // Focus on a descendant counts too, such as an edit field inside a combo box.
        return info.hwndFocus == window || IsChild(window, info.hwndFocus);
    }

    bool EditorSession::clickUntil(HWND window, const std::function<bool()>& condition)
    {
        RECT area = {};
        GetClientRect(window, &area);
        return clickUntil(window, (area.right - area.left) / 2, (area.bottom - area.top) / 2, condition);
    }

    // Each round clicks and then polls the condition for REPEATED_CLICK_PERIOD before clicking
    // again, so two rounds do not add up to a double click. The condition is first tested after a
    // click: at least one click is made even if it held before, and the target must bear being
    // clicked more than once.
    bool EditorSession::clickUntil(HWND window, int x, int y, const std::function<bool()>& condition)
    {
        return waitUntil([&] {
            clickAt(window, x, y);
            return waitUntil(condition, REPEATED_CLICK_PERIOD);
        });
    }

    bool EditorSession::clickToFocus(HWND window)
    {
        return clickUntil(window, [&] { return hasFocus(window); });
    }

    void EditorSession::turnWheel(int notches)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        // A positive count turns the wheel forward, away from the user. A negative one survives
        // the cast as its two's complement bits: -2 notches become -240, which the receiver reads
        // back as signed.
        input.mi.mouseData = DWORD(notches * WHEEL_DELTA);
        send(&input, 1);
    }

    void EditorSession::pressKey(WORD virtualKey)
    {
        // The scan code is filled in as well, for readers of the keyboard that go by it and not by
        // the virtual key.
        const WORD scan = WORD(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
        INPUT inputs[2] = {keyInput(virtualKey, scan, 0), keyInput(virtualKey, scan, KEYEVENTF_KEYUP)};
        send(inputs, 2);
    }

    // Starts from the scan code, the reverse of pressKey(), and sends only one half of a key
    // stroke. The key counts as held until the call with down = false, so every press needs its
    // release.
    void EditorSession::sendKey(WORD scanCode, bool down)
    {
        INPUT input = keyInput(WORD(MapVirtualKeyA(scanCode, MAPVK_VSC_TO_VK)), scanCode, down ? 0 : KEYEVENTF_KEYUP);
        send(&input, 1);
    }

    // Press and release are separate calls so that sendMove() can run between them as a drag. The
    // button stays down for the whole system until it is released.
    void EditorSession::sendRightButton(bool down)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
        send(&input, 1);
    }

    void EditorSession::sendLeftButton(bool down)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        send(&input, 1);
    }

    void EditorSession::sendMove(int dx, int dy)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = dx;
        input.mi.dy = dy;
        // Without MOUSEEVENTF_ABSOLUTE the values are relative motion, to which the system applies
        // its pointer speed and acceleration: the pointer need not move by exactly dx and dy
        // pixels.
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
        send(&input, 1);
    }

    bool EditorSession::getCaptureArea(RECT& area) const
    {
        RECT window = {};
        if (m_mainWindow == nullptr || !GetWindowRect(m_mainWindow, &window))
            return false;
        // A maximised window's frame lies outside the screen, where there is nothing to read.
        const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // On a 1920 x 1080 screen, a window from (-8, -8) to (1928, 1048) gives the area (0, 0) to
        // (1920, 1048). False means that no part of the window lies on the primary screen.
        return IntersectRect(&area, &window, &screen) != FALSE;
    }

    // An empty image means that there was nothing to capture; saveBmp() answers false for it.
    qvImages::Image EditorSession::captureImage() const
    {
        RECT area = {};
        if (!getCaptureArea(area))
            return qvImages::Image();
        if (area.right <= area.left || area.bottom <= area.top)
            return qvImages::Image();
        return qvTestSupport::captureScreen(area);
    }

    bool EditorSession::saveBmp(const qvImages::Image& image, const std::string& path)
    {
        if (image.getDataByteSize() == 0)
            return false;
        const qvMemory::Buffer encoded = qvImages::BmpEncoder::encode(qvImages::ImageView(image));
        if (encoded.getSize() == 0)
            return false;
        std::error_code ignored;
        // The error is ignored: a folder that could not be made shows up as a failed write below,
        // and a bare file name has no folder to make.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        // Binary mode keeps the bytes as encoded; text mode would put a carriage return before
        // each 0x0A in the pixels.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(encoded.getData()), std::streamsize(encoded.getSize()));
        return file.good();
    }

    POINT EditorSession::getClientOffset() const
    {
        RECT area = {};
        POINT origin = {0, 0};
        if (!getCaptureArea(area) || !ClientToScreen(m_mainWindow, &origin))
            return POINT{0, 0};
        // Measured from the corner of the clipped area, since that is where the picture of
        // captureImage() begins. With the window at (-8, -8) and its client area at (0, 23) on the
        // screen, the offset is (0, 23), not the (8, 31) counted from the window's own corner.
        return POINT{origin.x - area.left, origin.y - area.top};
    }

    int EditorSession::close(std::chrono::milliseconds timeout)
    {
        // Posted, not sent: the call returns at once even if the editor answers the message with a
        // modal question.
        if (m_mainWindow != nullptr)
            PostMessageA(m_mainWindow, WM_CLOSE, 0, 0);
        // The test is done with what it made: asked about unsaved changes, the session discards them. A
        // press the editor did not take is given again a second later.
        auto lastClick = std::chrono::steady_clock::time_point();
        waitUntil(
            [&] {
                if (!isRunning())
                    return true;
                const auto now = std::chrono::steady_clock::now();
                if (now - lastClick < std::chrono::seconds(1))
                    return false;
                // Posted to the button itself: the pointer may be held by what the test did last.
                for (HWND discard : findInProcess("BUTTON", "Discard"))
                {
                    RECT area = {};
                    GetClientRect(discard, &area);
                    // The point is in the button's client coordinates. It must lie inside the
                    // button, because a release outside it does not count as a click.
                    const LPARAM middle = MAKELPARAM(area.right / 2, area.bottom / 2);
                    PostMessageA(discard, WM_LBUTTONDOWN, MK_LBUTTON, middle);
                    PostMessageA(discard, WM_LBUTTONUP, 0, middle);
                    lastClick = now;
                }
                return false;
            },
            timeout);
        // An editor that has not ended by now gets one more second, then waitForExit() terminates
        // it and the result is -1.
        return waitForExit(std::chrono::milliseconds(1000));
    }

    // Gives the editor's own exit code, or -1 when it was not started or had to be terminated
    // here. This is therefore no mere query: an editor that outlasts the timeout is ended.
    int EditorSession::waitForExit(std::chrono::milliseconds timeout)
    {
        if (m_process.hProcess == nullptr)
            return -1;
        if (WaitForSingleObject(m_process.hProcess, DWORD(timeout.count())) != WAIT_OBJECT_0)
        {
            TerminateProcess(m_process.hProcess, 99);
            // TerminateProcess only begins the end of the process, so its completion is waited
            // for.
            WaitForSingleObject(m_process.hProcess, 5000);
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return int(code);
    }

    bool EditorSession::isRunning() const
    {
        // A wait of zero returns at once, and WAIT_TIMEOUT means that the process has not ended.
        // Comparing the exit code with STILL_ACTIVE would be ambiguous, as a program can return
        // that number itself.
        return m_process.hProcess != nullptr && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
    }
}
