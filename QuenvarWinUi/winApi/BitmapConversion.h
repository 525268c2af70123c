#pragma once

#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>
#include <QuenvarImages/ImageBase.h>

namespace qvWinUi
{
    namespace winApi
    {
        // A top-down DIB section of mip 0: 32-bit premultiplied BGRA for formats with alpha, 24-bit BGR with
        // rows padded to 4 bytes otherwise. The caller owns the bitmap; null for an empty image.
        QV_WINUI_API HBITMAP createBitmapFromImage(const qvImages::ImageBase& image);
    }
}
