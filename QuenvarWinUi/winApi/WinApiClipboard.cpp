#include <QuenvarWinUi/winApi/WinApiClipboard.h>

#include <QuenvarWinUi/winApi/WinApiHeaders.h>
#include <QuenvarWinUi/winApi/WinApiImage.h>

#include <cstring>

namespace qvWinUi
{
    namespace winApi
    {
        void WinApiClipboard::setText(const qvMemory::StringView& text)
        {
            if (!OpenClipboard(nullptr))
                return;
            EmptyClipboard();
            if (!text.empty())
            {
                HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.getSize() + 1);
                char* target = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
                if (target != nullptr)
                {
                    std::memcpy(target, text.getData(), text.getSize());
                    target[text.getSize()] = '\0';
                    GlobalUnlock(block);
                    // The clipboard owns the block once it took it.
                    if (SetClipboardData(CF_TEXT, block) == nullptr)
                        GlobalFree(block);
                }
                else if (block != nullptr)
                    GlobalFree(block);
            }
            CloseClipboard();
        }

        void WinApiClipboard::setImage(Image* image)
        {
            WinApiImage* native = dynamic_cast<WinApiImage*>(image);
            if (native == nullptr || native->getBitmap() == nullptr)
                return;
            DIBSECTION section = {};
            if (GetObjectA(native->getBitmap(), sizeof(DIBSECTION), &section) != int(sizeof(DIBSECTION)))
                return;
            if (!OpenClipboard(nullptr))
                return;
            BITMAPINFOHEADER header = section.dsBmih;
            header.biHeight = -header.biHeight;
            HDC screen = GetDC(nullptr);
            HBITMAP copy = CreateDIBitmap(screen, &header, CBM_INIT, section.dsBm.bmBits,
                                          reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
            ReleaseDC(nullptr, screen);
            EmptyClipboard();
            if (copy != nullptr && SetClipboardData(CF_BITMAP, copy) == nullptr)
                DeleteObject(copy);
            CloseClipboard();
        }
    }
}
