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

        // A track line and a rounded knob; the mouse position along the track sets the value.
        class QV_WINUI_API WinApiSlider : public WinApiNativeControl<Slider>
        {
        public:
            explicit WinApiSlider(MainSystem* system) : WinApiNativeControl<Slider>(system) {}
            void load() override;
            void setMin(float value) override;
            void setMax(float value) override;
            void setCurrent(float value) override;
            void setDisplayDirection(SLIDER_DIRECTION direction) override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            LRESULT paint(HDC dc);

        private:
            void setValueFromPoint(const qvMaths::Point& point);
            bool _hovered = false;
            bool _dragging = false;
        };

        // The system's progress bar.
        class QV_WINUI_API WinApiProgressBar : public WinApiNativeControl<ProgressBar>
        {
        public:
            explicit WinApiProgressBar(MainSystem* system) : WinApiNativeControl<ProgressBar>(system) {}
            void load() override;
            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
        };
    }
}
