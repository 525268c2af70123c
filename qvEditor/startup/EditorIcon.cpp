/*
 * Draws the window icon in code, pixel by pixel, and hands it out as an image view over one static
 * array. The picture is a ring with a diagonal tail in two flat colours.
 */
#include <qvEditor/startup/EditorIcon.h>

#include <array>
#include <cmath>

namespace qvEditor
{
    namespace
    {
        constexpr unsigned int SIDE = 32;
        constexpr unsigned int PIXEL_BYTES = 3;

        // A light ring with a tail on the editor's night blue: it stays readable at 16 pixels in a task bar.
        std::array<unsigned char, SIDE * SIDE * PIXEL_BYTES> makePixels()
        {
            std::array<unsigned char, SIDE * SIDE * PIXEL_BYTES> pixels{};
            for (unsigned int y = 0; y < SIDE; ++y)
                for (unsigned int x = 0; x < SIDE; ++x)
                {
                    // 15.5 is the middle of the indices 0 to 31, which keeps the ring symmetric.
                    const float dx = float(x) - 15.5f;
                    const float dy = float(y) - 15.5f;
                    const float radius = std::sqrt(dx * dx + dy * dy);
                    const bool ring = radius > 8.f && radius < 12.5f;
                    // A diagonal band three pixels wide, from inside the ring's hole at (18, 18),
                    // radius about 3.5, to beyond it at (27, 27), radius about 16.3.
                    const bool tail = x >= 18 && y >= 18 && x < 28 && y < 28 && std::abs(int(x) - int(y)) <= 1;
                    // Rows are packed without padding: x 2, y 1 starts at byte (32 + 2) * 3 = 102.
                    unsigned char* pixel = &pixels[(y * SIDE + x) * PIXEL_BYTES];
                    if (ring || tail)
                    {
                        pixel[0] = 230;
                        pixel[1] = 186;
                        pixel[2] = 64;
                    }
                    else
                    {
                        pixel[0] = 8;
                        pixel[1] = 20;
                        pixel[2] = 52;
                    }
                }
            return pixels;
        }
    }

    qvImages::ImageView getEditorIcon()
    {
        // Static because the view is built on this array's address, which has to stay valid after
        // the return.
        static std::array<unsigned char, SIDE * SIDE * PIXEL_BYTES> pixels = makePixels();
        return qvImages::ImageView(qvMemory::BufferView<unsigned char>(pixels.data(), pixels.size()), SIDE, SIDE, 1,
                                   qvImages::RGB8, PIXEL_BYTES, SIDE * PIXEL_BYTES, SIDE * SIDE * PIXEL_BYTES);
    }
}
