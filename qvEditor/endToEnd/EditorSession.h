#pragma once

#include <QuenvarImages/Image.h>

#include <QuenvarWinUi/winApi/WinApiHeaders.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qvEditorEndToEnd
{
    // One run of the editor program seen from outside, as a user sees it: its main window, the controls in
    // it, what they show and what input does to them. Every wait polls a condition against a deadline; none
    // sleeps a fixed time.
    class EditorSession
    {
    public:
        static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{20000};
        static constexpr const char* MAIN_WINDOW_TITLE = "Quenvar Editor";

        EditorSession() = default;
        // A session still running is ended by force: a test that failed must not leave it behind.
        ~EditorSession();
        EditorSession(const EditorSession&) = delete;
        EditorSession& operator=(const EditorSession&) = delete;

        // Starts the program in the folder (made when missing) with the arguments. False when it could not, the
        // system's error printed.
        bool start(const std::string& program, const std::string& folder, const std::string& arguments);
        // The process's visible top-level window of the editor's title, within the timeout.
        HWND waitForMainWindow(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
        HWND getMainWindow() const { return m_mainWindow; }

        // Polls the condition until it holds or the timeout passes; a last check at the deadline.
        static bool waitUntil(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

        // Visible descendants of the main window of the class (exact, case-insensitive), the label when
        // not empty, in the order Windows lists them.
        std::vector<HWND> findChildren(const std::string& className, const std::string& label = "") const;
        // Visible windows of the process at any level, top-level ones (pop-ups, dialogs) included; an empty
        // class name takes any class.
        std::vector<HWND> findInProcess(const std::string& className, const std::string& label = "") const;
        static std::string getText(HWND window);
        static bool hasStyle(HWND window, LONG style);

        // Real input through the system queue: a left click at the middle of the window, typed text,
        // one key with its scan code.
        static void click(HWND window);
        static void clickAt(HWND window, int x, int y);
        static void typeText(const std::string& text);
        // Whether the window, or a window inside it, has the keyboard focus of the foreground thread: where
        // typed input goes. Input is sent to the focus of the moment it is sent, so text typed before the
        // editor has taken the click that moves the focus reaches the window that had it until then.
        static bool hasFocus(HWND window);
        // Clicks the window's middle, or the point, until the condition holds, within the default timeout:
        // again a second later while it does not (so never as a double click). A click may come while the
        // window is still being laid out, or reach the editor before it takes input there. Only for clicks
        // that a second one does not undo.
        static bool clickUntil(HWND window, const std::function<bool()>& condition);
        static bool clickUntil(HWND window, int x, int y, const std::function<bool()>& condition);
        // Clicked until it has the keyboard focus. For edits: a second click only moves the caret.
        static bool clickToFocus(HWND window);
        // Wheel notches at the pointer's place; negative ones scroll down.
        static void turnWheel(int notches);
        static void pressKey(WORD virtualKey);
        // One half of a key press or of a right click, for input held over time: the key by its scan code
        // (what DirectInput reads; Wine's keyboard mapping may give no scan code for a virtual key), the
        // right button where the pointer is.
        static void sendKey(WORD scanCode, bool down);
        static void sendRightButton(bool down);
        // The left button's half, for a drag, and a relative move of the pointer (as a mouse moves it).
        static void sendLeftButton(bool down);
        static void sendMove(int dx, int dy);

        // What the screen shows over the main window's area on the screen, as BGRA8; empty without a main
        // window.
        qvImages::Image captureImage() const;
        // Through the image library's encoder. False when nothing could be written.
        static bool saveBmp(const qvImages::Image& image, const std::string& path);
        // Where the client area starts in the main window's picture.
        POINT getClientOffset() const;
        // The part of the main window on the screen, in screen coordinates.
        bool getCaptureArea(RECT& area) const;

        // WM_CLOSE to the main window, then waits for the process; asked about unsaved changes, it answers
        // "Discard". The exit code, or -1 when it did not end in time (it is then ended by force).
        int close(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
        // Waits for an end the program reached by itself.
        int waitForExit(std::chrono::milliseconds timeout);
        bool isRunning() const;

    private:
        PROCESS_INFORMATION m_process = {};
        HWND m_mainWindow = nullptr;
    };
}
