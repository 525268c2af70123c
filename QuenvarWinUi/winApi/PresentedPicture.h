#pragma once

#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>
#include <QuenvarImages/ImageBase.h>

#include <mutex>
#include <vector>

namespace qvWinUi
{
    namespace winApi
    {
        // The last picture a renderer handed to a window, kept as top-down BGRA rows for GDI. Stored from the
        // renderer's thread and painted from the window's own, so both sides go through the lock; the rows are
        // converted outside it, into a spare buffer that is then swapped in.
        class QV_WINUI_API PresentedPicture
        {
        public:
            // Mip 0 of an 8-bit RGBA or BGRA image; false, nothing kept, for any other format or an empty one.
            bool store(const qvImages::ImageBase& picture);
            // Copies the picture to the device context's origin at its own size. False when none is held.
            bool paint(HDC dc) const;
            // Whether a picture is held that covers an area of that size.
            bool covers(int width, int height) const;
            void clear();

        private:
            mutable std::mutex m_lock;
            std::vector<unsigned char> m_rows;
            std::vector<unsigned char> m_spare;
            int m_width = 0;
            int m_height = 0;
        };
    }
}
