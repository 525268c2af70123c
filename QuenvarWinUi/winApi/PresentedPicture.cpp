/*
 * Holds a converted copy of a renderer's picture and blits it to a device context. store checks
 * the source and converts it into a buffer of its own, then takes the lock a second time to
 * publish rows and size together, so paint and covers see a matching pair. Two buffers rotate
 * between the held picture and the spare, which saves an allocation for each picture of the same
 * size.
 */
#include <QuenvarWinUi/winApi/PresentedPicture.h>

#include <QuenvarImages/PixelFormat.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace qvWinUi
{
    namespace winApi
    {
        bool PresentedPicture::store(const qvImages::ImageBase& picture)
        {
            const qvImages::PIXEL_FORMAT format = picture.getFormat();
            // A refused picture returns before the members are touched, so the one already held
            // stays.
            if (picture.getMipCount() == 0 || picture.getDataPtr() == nullptr || picture.getPixelByteSize() != 4 ||
                (format != qvImages::RGBA8 && format != qvImages::BGRA8))
                return false;
            const unsigned int width = picture.getWidth(0);
            const unsigned int height = picture.getHeight(0);
            const unsigned int rowBytes = picture.getRowByteSize(0);
            // Source rows may be padded but not shorter than their pixels. The product is taken in
            // 64 bits so that a large picture can't wrap around and pass the size test.
            if (width == 0 || height == 0 || rowBytes < width * 4u ||
                picture.getDataByteSize() < static_cast<unsigned long long>(rowBytes) * height)
                return false;

            std::vector<unsigned char> rows;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                rows.swap(m_spare);
            }
            // The target rows are packed without padding. At four bytes a pixel they still meet
            // GDI's four-byte row alignment.
            rows.resize(static_cast<size_t>(width) * height * 4u);
            const unsigned char* source = picture.getDataPtr();
            unsigned char* target = rows.data();
            for (unsigned int y = 0; y < height; ++y, source += rowBytes, target += width * 4u)
            {
                if (format == qvImages::BGRA8)
                {
                    std::memcpy(target, source, width * 4u);
                    continue;
                }
                // Whole pixels at a time, red and blue swapped, alpha made opaque: a loop the compiler widens.
                for (unsigned int x = 0; x < width; ++x)
                {
                    uint32_t pixel;
                    std::memcpy(&pixel, source + x * 4u, 4);
                    // On a little-endian machine the RGBA bytes 11 22 33 44 load as 0x44332211 and
                    // become 0xFF112233, stored as 33 22 11 FF.
                    pixel = (pixel & 0x0000FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16) | 0xFF000000u;
                    std::memcpy(target + x * 4u, &pixel, 4);
                }
            }
            std::lock_guard<std::mutex> guard(m_lock);
            // The old rows must move to the spare before the new ones replace them, or their
            // memory would be lost to the next store.
            m_spare = std::move(m_rows);
            m_rows = std::move(rows);
            m_width = int(width);
            m_height = int(height);
            return true;
        }

        bool PresentedPicture::paint(HDC dc) const
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (dc == nullptr || m_rows.empty())
                return false;
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = m_width;
            // A negative height tells GDI that the first row is the top one; a positive one would
            // show the picture upside down.
            info.bmiHeader.biHeight = -m_height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, DWORD(m_width), DWORD(m_height), 0, 0, 0, UINT(m_height), m_rows.data(), &info,
                              DIB_RGB_COLORS);
            return true;
        }

        bool PresentedPicture::covers(int width, int height) const
        {
            std::lock_guard<std::mutex> guard(m_lock);
            return !m_rows.empty() && m_width >= width && m_height >= height;
        }

        void PresentedPicture::clear()
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_rows.clear();
            m_spare.clear();
            m_width = 0;
            m_height = 0;
        }
    }
}
