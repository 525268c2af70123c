#pragma once

#include <QuenvarWinUi/ControlGeometry.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // The toolkit's own scroll bar: two arrow boxes, a track and a thumb as long as the visible window of
        // the range. Hosts embed it and drive it through the host operations.
        class QV_WINUI_API WinApiScrollBar : public WinApiNativeControl<ScrollBar>
        {
        public:
            explicit WinApiScrollBar(MainSystem* system) : WinApiNativeControl<ScrollBar>(system) {}

            // A strip embedded in a host window, starting at 0, drawn at the host's depth.
            static WinApiScrollBar* createHosted(MainSystem* system, HWND host, uint32_t hostDepth,
                                                 ScrollCallback onScroll);
            // A strip as a child component of its parent, starting at 0.
            static WinApiScrollBar* createChild(Component* parent, float step, ScrollCallback onScroll);

            void load() override;
            void setMin(int32_t value) override;
            void setMax(int32_t value) override;
            void setActiveRange(int32_t range) override;
            void scrollToMin() override;
            void scrollToMax() override;
            void setScrollStep(float step) override { _scrollStep = step; }
            void moveCurrentMinTo(int32_t value) override;
            void moveCurrentMaxTo(int32_t value) override;
            void scrollBySteps(float steps) override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

            // The parent window when the scroll bar has no parent component.
            void setHostWindow(HWND host) { _hostWindow = host; }
            // An embedded scroll bar has no parent component: its host gives it its depth.
            void setHostDepth(uint32_t depth) { _zDepth = depth; }
            bool isShown() const { return _hwnd != nullptr && IsWindowVisible(_hwnd) != FALSE; }
            // 1 first arrow, 2 second arrow, 3 thumb, 0 elsewhere.
            int getPartAtScreenPoint(const qvMaths::Point& screenPoint);
            void beginThumbDragAtScreenPoint(const qvMaths::Point& screenPoint);
            void dragThumbToScreenPoint(const qvMaths::Point& screenPoint);
            // A click released on an arrow scrolls one step toward it; elsewhere it does nothing.
            void clickArrowAtScreenPoint(const qvMaths::Point& screenPoint);

            const controlGeometry::ScrollBarGeometry& getGeometry() const { return _geometry; }
            float getScrollStep() const { return _scrollStep; }
            LRESULT paint(HDC dc);

        private:
            void updateGeometry();
            void afterRangeChange();
            // Moves the window by whole units, kept inside the range.
            void moveBy(int32_t units, bool repaintNow);
            void dragBy(float pixels);
            qvMaths::Point toClient(const qvMaths::Point& screenPoint) const;
            LRESULT onMouseMove(LPARAM lParam);
            LRESULT onButton(UINT message, WPARAM wParam, LPARAM lParam);

            controlGeometry::ScrollBarGeometry _geometry;
            HWND _hostWindow = nullptr;
            float _scrollStep = 1.f;
            qvMaths::Point _lastDragPosition;
            float _pendingDrag = 0.f;
            bool _mouseTracked = false;
            bool _firstArrowHovered = false;
            bool _secondArrowHovered = false;
            bool _thumbHovered = false;
            bool _thumbDragged = false;
        };
    }
}
