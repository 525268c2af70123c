#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/PresentedPicture.h>
#include <QuenvarWinUi/winApi/WinApiControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // A native window: a top-level one (with the toolkit's own frame unless told otherwise) or a plain
        // child panel inside its parent component.
        class QV_WINUI_API WinApiWindow : public Window, public WinApiControl
        {
        public:
            explicit WinApiWindow(MainSystem* system) : Window(system) {}
            // The close callback is asked, but the native window never outlives the component.
            ~WinApiWindow() override;

            qvMaths::Point getBorderExtents() override;
            float getBorderExtent(BORDER_KIND kind) override;
            void setSize(float width, float height) override;
            void setWidth(float width) override;
            void setHeight(float height) override;
            void setAreaInParent(const qvMaths::Rectangle& area) override;
            void setAreaInScreen(const qvMaths::Rectangle& area) override;
            void setVisibility(bool visible) override;
            void load() override;
            void unload() override;
            void updateWindow() override;
            bool isMaximized() override;
            bool isFullscreen() override;
            void* getHwnd() override { return _hwnd; }
            void setIcon(const qvImages::ImageView& image) override;
            void setMaximized(bool maximized, bool fullscreen) override;
            // Kept and painted by the window's own thread: the caller's thread only asks for the paint.
            void showPresentedPicture(const qvImages::ImageView& picture) override;

            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            // Popups and tool-bar items make undecorated windows, shown without activation when not app
            // windows. Both are read at load.
            void setDecorated(bool decorated) { _decorated = decorated; }
            bool getDecorated() const { return _decorated; }
            void setAppWindow(bool appWindow) { _appWindow = appWindow; }
            bool getAppWindow() const { return _appWindow; }
            HICON getIcon() const { return _icon; }
            // A window that its host keeps out of its children list takes the host's depth.
            void setHostDepth(uint32_t depth) { _zDepth = depth; }
            // Drawn with the toolkit's own caption and borders.
            bool isFramed() const;

            // The frame's operations, used by the message handler.
            void computeNonClientSize(NCCALCSIZE_PARAMS* parameters);
            LRESULT hitTest(const qvMaths::Point& screenPoint);
            LRESULT onCaptionMouseMove(const qvMaths::Point& clientPoint);
            LRESULT onCaptionClick(const ClickEventData& click);
            LRESULT onClientClick(const ClickEventData& click);
            void drawFrame(HDC dc);
            LRESULT eraseBackground(HDC dc);

        private:
            // Caption buttons, in the order close, maximise, minimise; at most one hovered and one pressed.
            struct CaptionState
            {
                bool hovered[3] = {false, false, false};
                bool pressed[3] = {false, false, false};
                bool anyHovered() const { return hovered[0] || hovered[1] || hovered[2]; }
                bool anyPressed() const { return pressed[0] || pressed[1] || pressed[2]; }
                void clearHovered() { hovered[0] = hovered[1] = hovered[2] = false; }
                void clearPressed() { pressed[0] = pressed[1] = pressed[2] = false; }
            };

            void updateCoversMonitor(float width, float height);
            void destroyNativeWindow();
            void sendIcon();
            RECT captionRect() const;
            // The caption button under a client point: 0 close, 1 maximise, 2 minimise, -1 none.
            int captionButtonAt(const qvMaths::Point& clientPoint) const;
            void pressCaptionButton(int button);
            void redrawCaption();
            LRESULT onSize();
            LRESULT onPaint(HDC dc);
            LRESULT onMinMaxInfo(MINMAXINFO* info);
            LRESULT onMouseMove(LPARAM lParam);

            HICON _icon = nullptr;
            PresentedPicture _presented;
            CaptionState _caption;
            bool _decorated = true;
            bool _appWindow = true;
            bool _fullscreenRequested = false;
            // Set by a full-screen request, kept while the window stays maximised.
            bool _fullscreen = false;
            bool _coversMonitor = false;
            bool _trackingMouseLeave = false;
        };
    }
}
