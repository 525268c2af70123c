/*
 * Decides whether a back-end's frames for a child window must be handed to the window because its
 * presents do not show on the screen. Top-level windows and an explicitly set mode are answered at
 * once; otherwise runProbe lets the back-end present a known colour into a small child window and
 * reads the screen's pixel there. The answer is kept per back-end name under a lock, so the
 * windows of the probe show once for each name.
 */
#include <QuenvarGraphics/winApi/ChildPresentation.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarMemory/String.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace qvGraphics
{
    namespace
    {
        constexpr const char* PROBE_CLASS = "QuenvarPresentationProbe";
        // The child is inset by the offset on each side: 24 - 2 * 4 leaves 16 pixels, so its
        // middle lies at (12, 12) in the top window.
        constexpr int PROBE_SIZE = 24;
        constexpr int CHILD_OFFSET = 4;
        // A compositing desktop may show a present a few frames late: the screen is read again until then.
        constexpr int PROBE_ATTEMPTS = 12;
        // Twelve failed attempts sleep 12 * 16 = 192 ms or somewhat more before the probe gives
        // up.
        constexpr DWORD PROBE_WAIT_MS = 16;
        // Allowed difference per channel: red and blue pass from 247 to 255, green from 0 to 8.
        constexpr int TOLERANCE = 8;
        constexpr unsigned char PROBE_COLOUR[3] = {255, 0, 255};

        std::atomic<CHILD_PRESENTATION> s_presentation{CHILD_PRESENTATION::PROBED};
        // Guards s_results and also serialises the probes, which share one window class name.
        std::mutex s_resultsLock;
        std::map<std::string, bool> s_results;

        LRESULT CALLBACK probeProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            // Nothing of its own is painted: whatever the screen shows there came from the present.
            if (message == WM_ERASEBKGND)
                return 1;
            if (message == WM_PAINT)
            {
                // The pair marks the window as painted. Without it Windows would keep giving out
                // WM_PAINT and the loop in pumpMessages would not end.
                PAINTSTRUCT paint;
                BeginPaint(hwnd, &paint);
                EndPaint(hwnd, &paint);
                return 0;
            }
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }

        void pumpMessages(HWND window)
        {
            MSG message;
            // Takes only messages of this window and its children, so the application's other
            // messages stay queued, and returns as soon as there are none.
            while (PeekMessageA(&message, window, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }

        bool screenShowsColour(HWND child)
        {
            RECT client = {};
            GetClientRect(child, &client);
            POINT middle = {client.right / 2, client.bottom / 2};
            ClientToScreen(child, &middle);
            // The device context of the whole screen is read, not the child's own, since the
            // question is what became visible.
            HDC screen = GetDC(nullptr);
            const COLORREF shown = GetPixel(screen, middle.x, middle.y);
            ReleaseDC(nullptr, screen);
            if (shown == CLR_INVALID)
                return false;
            return std::abs(int(GetRValue(shown)) - PROBE_COLOUR[0]) <= TOLERANCE &&
                   std::abs(int(GetGValue(shown)) - PROBE_COLOUR[1]) <= TOLERANCE &&
                   std::abs(int(GetBValue(shown)) - PROBE_COLOUR[2]) <= TOLERANCE;
        }

        // True when the presented colour reached the screen.
        bool runProbe(const ChildPresentProbe& probe)
        {
            HINSTANCE instance = GetModuleHandleA(nullptr);
            WNDCLASSA description = {};
            description.style = CS_OWNDC;
            description.lpfnWndProc = &probeProcedure;
            description.hInstance = instance;
            description.lpszClassName = PROBE_CLASS;
            RegisterClassA(&description);
            // Topmost keeps ordinary windows from covering the pixel that is read; the no-activate
            // styles leave the user's focus where it is.
            HWND top = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, PROBE_CLASS, PROBE_CLASS,
                                       WS_POPUP | WS_CLIPCHILDREN, 0, 0, PROBE_SIZE, PROBE_SIZE, nullptr, nullptr,
                                       instance, nullptr);
            HWND child = top != nullptr ? CreateWindowExA(0, PROBE_CLASS, PROBE_CLASS, WS_CHILD | WS_VISIBLE, CHILD_OFFSET,
                                                          CHILD_OFFSET, PROBE_SIZE - 2 * CHILD_OFFSET,
                                                          PROBE_SIZE - 2 * CHILD_OFFSET, top, nullptr, instance, nullptr)
                                          : nullptr;
            bool reached = false;
            if (child != nullptr)
            {
                ShowWindow(top, SW_SHOWNOACTIVATE);
                pumpMessages(top);
                pumpMessages(child);
                // A back-end that could not present skips the loop and counts as not reaching the
                // screen, as does a failed window creation.
                const bool presented = probe(child, PROBE_COLOUR);
                for (int attempt = 0; presented && attempt < PROBE_ATTEMPTS && !reached; ++attempt)
                {
                    pumpMessages(top);
                    pumpMessages(child);
                    GdiFlush();
                    reached = screenShowsColour(child);
                    if (!reached)
                        Sleep(PROBE_WAIT_MS);
                }
            }
            // Destroying the top window destroys its child too. Both must be gone before the class
            // can be unregistered.
            if (top != nullptr)
                DestroyWindow(top);
            UnregisterClassA(PROBE_CLASS, instance);
            return reached;
        }
    }

    void setChildPresentation(CHILD_PRESENTATION presentation) { s_presentation = presentation; }
    CHILD_PRESENTATION getChildPresentation() { return s_presentation; }

    bool presentsThroughWindow(HWND__* window, const char* backEnd, const ChildPresentProbe& probe)
    {
        // This comes before the mode, so even THROUGH_WINDOW does not affect a top-level window.
        if (window == nullptr || (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0)
            return false;
        const CHILD_PRESENTATION presentation = s_presentation;
        if (presentation != CHILD_PRESENTATION::PROBED)
            return presentation == CHILD_PRESENTATION::THROUGH_WINDOW;
        // Held while the probe runs, so a second thread waits for the result instead of probing
        // too. The lock is not recursive: the probe must not call this function for a child window
        // while the mode is PROBED.
        std::lock_guard<std::mutex> guard(s_resultsLock);
        auto known = s_results.find(backEnd);
        if (known != s_results.end())
            return known->second;
        const bool through = !runProbe(probe);
        s_results[backEnd] = through;
        if (through)
            LogManager::getInstanceRef().log(
                qvMemory::String("What ") + backEnd +
                    " presents into a child window does not reach the screen here: its frames are read back and "
                    "painted by their windows.",
                "ChildPresentation");
        return through;
    }
}
