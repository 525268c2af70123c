/*
 * Copies a screen rectangle into a memory bitmap, reads its pixels into a buffer and hands that
 * buffer to an image. The rectangle must not be empty.
 */
#pragma once

// Windows only: what the screen shows, read back through GDI for the back-end and end-to-end checks.

#include <QuenvarImages/Image.h>
#include <QuenvarMemory/Buffer.h>

#include <QuenvarWinUi/winApi/WinApiHeaders.h>

#include <utility>

namespace qvTestSupport
{
    // What the screen shows in a rectangle (screen coordinates), as BGRA8.
    inline qvImages::Image captureScreen(const RECT& area)
    {
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        // GetDIBits requires that the bitmap is not selected into a device context.
        SelectObject(memory, previous);
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof(header);
        header.biWidth = width;
        // A negative height asks for rows from the top down; a positive one would give the image
        // upside down.
        header.biHeight = -height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        qvMemory::Buffer pixels(size_t(width) * 4 * size_t(height));
        GetDIBits(memory, bitmap, 0, UINT(height), pixels.getData(), reinterpret_cast<BITMAPINFO*>(&header),
                  DIB_RGB_COLORS);
        // GDI does not supply a meaningful alpha, so every fourth byte (3, 7, 11 and on) is made
        // opaque.
        for (size_t i = 3; i < pixels.getSize(); i += 4)
            pixels.getData()[i] = 255;
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return qvImages::Image(std::move(pixels), unsigned(width), unsigned(height), 1, qvImages::BGRA8, 0, 0, 0);
    }
}
