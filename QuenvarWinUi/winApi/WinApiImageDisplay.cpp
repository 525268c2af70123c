/*
 * Shows an image in a native window, either a child of the parent component's window or a popup of
 * its own. The display registers itself as a listener on its image, so loading, unloading or
 * destroying the image leads to an invalidate and then a fresh paint. Painting copies the image's
 * bitmap through a memory DC, and falls back to the plain background when there is none.
 */
#include <QuenvarWinUi/winApi/WinApiImageDisplay.h>

#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WindowClasses.h>

namespace qvWinUi
{
    namespace winApi
    {
        WinApiImageDisplay::~WinApiImageDisplay()
        {
            // Unregistering comes first, because the image holds a plain pointer to this display
            // and would otherwise notify a destroyed object.
            if (WinApiImage* image = dynamic_cast<WinApiImage*>(_image))
                image->removeListener(this);
            if (_loaded)
                _unloadCloseRequest();
            destroyWindow();
        }

        void WinApiImageDisplay::load()
        {
            if (_loaded)
                return;
            const char* className = registerHeldClass(HELD_CLASS::IMAGE_DISPLAY, WinApiWindowingSystem::instanceOf(this));
            HWND parent = parentWindow();
            if (!createWindow(className, className, WS_CHILD | WS_VISIBLE, POPUP_STYLE, parent))
                return;
            sendLabelAndEnabled();
            // Only the popup needs this: SWP_FRAMECHANGED makes Windows recalculate the frame,
            // while the other flags keep position and size.
            if (parent == nullptr)
                SetWindowPos(_hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
            if (_visibleOnLoad)
            {
                ShowWindow(_hwnd, SW_SHOW);
                if (parent == nullptr)
                {
                    SetForegroundWindow(_hwnd);
                    SetFocus(_hwnd);
                }
            }
        }

        void WinApiImageDisplay::unload()
        {
            if (_loaded && _unloadCloseRequest())
                destroyWindow();
        }

        void WinApiImageDisplay::setImage(Image* image)
        {
            if (WinApiImage* previous = dynamic_cast<WinApiImage*>(_image))
                previous->removeListener(this);
            // Another kind of Image is stored too, but the casts then yield null, so it gets no
            // listener and only the background is drawn.
            _image = image;
            // Registered once, however often the same image is set.
            if (WinApiImage* next = dynamic_cast<WinApiImage*>(image))
                next->addListener(this);
            invalidate();
        }

        void WinApiImageDisplay::setDisplayMethod(IMAGE_DISPLAY_METHOD method)
        {
            _displayMethod = method;
            invalidate();
        }

        void WinApiImageDisplay::onImageLoaded(WinApiImage*) { invalidate(); }
        void WinApiImageDisplay::onImageUnloaded(WinApiImage*) { invalidate(); }

        void WinApiImageDisplay::onImageDestroyed(WinApiImage* image)
        {
            // The pointer is dropped before the repaint is requested, so that no later paint
            // reaches the dead image.
            if (_image == image)
                _image = nullptr;
            invalidate();
        }

        LRESULT WinApiImageDisplay::erase(HDC dc)
        {
            // Without a DC the whole window is used, borders included, and the DC taken here must
            // be released below.
            HDC target = dc != nullptr ? dc : GetWindowDC(_hwnd);
            RECT client = {0, 0, 0, 0};
            GetClientRect(_hwnd, &client);
            const qvMaths::Point extents = getBorderExtents();
            // A window DC starts at the window's corner, so the client size is widened by the
            // borders: a client of 200 by 100 with extents of 4 and 4 fills 204 by 104.
            client.right += LONG(extents.x);
            client.bottom += LONG(extents.y);
            drawing::fillWithDcBrush(target, client, drawing::backgroundShade(this));
            if (dc == nullptr)
                ReleaseDC(_hwnd, target);
            return 1;
        }

        LRESULT WinApiImageDisplay::paint(HDC dc)
        {
            PAINTSTRUCT paintStruct = {};
            HDC target = dc;
            // A supplied DC belongs to the caller: it is erased here and gets no BeginPaint or
            // EndPaint.
            if (dc != nullptr)
                erase(dc);
            else
                target = BeginPaint(_hwnd, &paintStruct);

            WinApiImage* image = dynamic_cast<WinApiImage*>(_image);
            if (image != nullptr && image->getBitmap() != nullptr)
            {
                RECT client = {0, 0, 0, 0};
                GetClientRect(_hwnd, &client);
                HDC memory = CreateCompatibleDC(target);
                HGDIOBJ previous = SelectObject(memory, image->getBitmap());
                const int w = int(image->getWidth());
                const int h = int(image->getHeight());
                int x = 0;
                int y = 0;
                int width = client.right;
                int height = client.bottom;
                if (_displayMethod == KEEP_RATIO)
                {
                    // Centres the bitmap at its own size without scaling. An image 100 wide in a
                    // client 300 wide starts at 100; one 300 wide in a client 100 wide starts at
                    // -100 and loses both sides equally.
                    x = (client.right - w) / 2;
                    y = (client.bottom - h) / 2;
                    width = w;
                    height = h;
                }
                // A constant alpha of 255 leaves transparency to the pixels alone; AC_SRC_ALPHA
                // expects colours already multiplied by their alpha.
                const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                if (image->getHasAlpha())
                    AlphaBlend(target, x, y, width, height, memory, 0, 0, w, h, blend);
                else if (_displayMethod == KEEP_RATIO)
                    BitBlt(target, x, y, w, h, memory, 0, 0, SRCCOPY);
                else
                    StretchBlt(target, x, y, width, height, memory, 0, 0, w, h, SRCCOPY);
                // The bitmap must leave the memory DC, since GDI will not delete a bitmap that is
                // still selected, and the image deletes it later.
                SelectObject(memory, previous);
                DeleteDC(memory);
            }
            else
                erase(dc);

            if (dc == nullptr)
                EndPaint(_hwnd, &paintStruct);
            return 0;
        }

        LRESULT WinApiImageDisplay::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            switch (message)
            {
            case WM_PAINT:
            case WM_PRINT:
            case WM_PRINTCLIENT:
                return paint(HDC(wParam));
            case WM_ERASEBKGND:
                return erase(HDC(wParam));
            default:
                return passOn(hwnd, message, wParam, lParam);
            }
        }
    }
}
