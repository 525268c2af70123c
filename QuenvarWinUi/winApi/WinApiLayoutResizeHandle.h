#pragma once

#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/layouts/Layout.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    namespace winApi
    {
        // The draggable strip on a grid cell's edge: a window of its own class and procedure that shows the
        // sizing cursor, holds the mouse while the left button is down and reports moves along its axis.
        class QV_WINUI_API WinApiLayoutResizeHandle : public LayoutResizeHandle
        {
        public:
            ~WinApiLayoutResizeHandle() override;
            bool isLoaded() override { return _hwnd != nullptr; }
            qvMaths::Rectangle getArea() override { return _area; }
            void setArea(const qvMaths::Rectangle& area) override;
            void setVisibility(bool visible) override;
            void load() override;
            void unload() override;

            HWND getWindowHandle() const { return _hwnd; }
            bool isDragging() const { return _dragging; }

        private:
            static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
            LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
            HINSTANCE instance() const;

            HWND _hwnd = nullptr;
            qvMaths::Rectangle _area;
            qvMaths::Point _lastDragPoint;
            bool _dragging = false;
        };
    }
}
