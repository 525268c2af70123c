#pragma once

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/WinApiImage.h>
#include <QuenvarWinUi/winApi/WinApiNativeControl.h>

namespace qvWinUi
{
    namespace winApi
    {
        // Paints its image stretched over the client area or centred at its own size, and repaints when the
        // image makes or drops its bitmap.
        class QV_WINUI_API WinApiImageDisplay : public WinApiNativeControl<ImageDisplay>, public WinApiImageLoadListener
        {
        public:
            explicit WinApiImageDisplay(MainSystem* system) : WinApiNativeControl<ImageDisplay>(system) {}
            ~WinApiImageDisplay() override;
            void load() override;
            // Asks the close request like a window.
            void unload() override;
            void setImage(Image* image) override;
            void setDisplayMethod(IMAGE_DISPLAY_METHOD method) override;

            void onImageLoaded(WinApiImage* image) override;
            void onImageUnloaded(WinApiImage* image) override;
            void onImageDestroyed(WinApiImage* image) override;

            LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
            LRESULT paint(HDC dc);
            LRESULT erase(HDC dc);
        };
    }
}
