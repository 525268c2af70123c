/*
 * Checks that what a view drew really reaches the screen. A view's client area is captured, either
 * directly or, when QV_X_SCREEN_DIR is set, through an outside screen reader that exchanges files
 * in that folder and whose PPM picture is cropped here. The capture is then compared with the
 * view's own picture, or tested for enough pixels that differ from one colour. Captures are BGRA8
 * and view pictures RGB8, so the channel order changes on the way. Failures are explained in the
 * reason string.
 */
#include <qvEditor/endToEnd/ViewOnScreen.h>

#include <qvEditor/viewport/EngineWindowTakeScreenMessage.h>

#include <QuenvarImages/jpeg/JpgEncoder.h>
#include <testSupport/ScreenCapture.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace qvEditorEndToEnd
{
    namespace
    {
        // Lets the comparisons read four bytes per pixel and divide by the pixel count, which is
        // above zero once this holds.
        bool isScreenPicture(const qvImages::Image& screen, std::string& reason)
        {
            if (screen.getFormat() == qvImages::BGRA8 && screen.getWidth(0) > 0 && screen.getHeight(0) > 0)
                return true;
            reason = "no picture of the screen";
            return false;
        }
    }

    namespace
    {
        // The screen's picture (BGRA8) as "Take screen" would save it, packed RGB8: the view's own picture comes
        // through the editor's JPEG encoding, whose losses beside the meshes' edges alone go past the tolerance,
        // so the screen goes through the same encoding (a deterministic one) before the two are compared.
        qvImages::Image asTakeScreenSavesIt(const qvImages::Image& screen)
        {
            const unsigned int width = screen.getWidth(0);
            const unsigned int height = screen.getHeight(0);
            qvMemory::Buffer rgba(size_t(width) * height * 4);
            const unsigned char* from = screen.getDataPtr();
            unsigned char* to = rgba.getData();
            for (size_t i = 0; i < size_t(width) * height; ++i)
            {
                // Red and blue change places from BGRA to RGBA; alpha is set to opaque, whatever
                // the capture held there.
                to[i * 4] = from[i * 4 + 2];
                to[i * 4 + 1] = from[i * 4 + 1];
                to[i * 4 + 2] = from[i * 4];
                to[i * 4 + 3] = 255;
            }
            const qvImages::Image image(std::move(rgba), width, height, 1, qvImages::RGBA8, 4, width * 4, width * height * 4);
            qvImages::JpgCompressionSettings settings;
            settings.subsampling = 0;
            settings.quality = qvEditor::EngineWindowTakeScreenMessage::JPEG_QUALITY;
            const qvMemory::Buffer bytes = qvImages::JpgEncoder::encode(image, settings);
            return qvImages::JpgEncoder::decode(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes.getData()), bytes.getSize()),
                                                {1, 1, qvImages::ALPHA_MODE_DROP, true, true});
        }
    }

    HWND engineViewOf(const EditorSession& editor, POINT& inView)
    {
        const std::vector<HWND> takeScreen = editor.findChildren("BUTTON", "Take screen");
        // With several such buttons it would be unclear which view is meant, so exactly one is
        // required. The point is left untouched on failure.
        if (takeScreen.size() != 1)
            return nullptr;
        RECT controls = {};
        GetWindowRect(takeScreen.front(), &controls);
        // A button spanning 100 to 180 with its top at 700 gives the point (140, 500), in screen
        // coordinates.
        inView = {(controls.left + controls.right) / 2, controls.top - 200};
        // This is whichever window lies topmost at the point, so a window covering the view would
        // be returned instead.
        return WindowFromPoint(inView);
    }

    namespace
    {
        // A binary PPM's header field: the next number after white space and comments.
        bool readPpmNumber(const std::vector<unsigned char>& bytes, size_t& at, unsigned int& value)
        {
            while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#'))
            {
                // Stops at the line's end and leaves it to the outer loop, which skips it as white
                // space.
                if (bytes[at] == '#')
                    while (at < bytes.size() && bytes[at] != '\n')
                        ++at;
                else
                    ++at;
            }
            if (at >= bytes.size() || !std::isdigit(bytes[at]))
                return false;
            value = 0;
            // Ends once the value has reached 100000, so it stays below 1000000 and cannot
            // overflow. The position is left on the first byte not taken.
            while (at < bytes.size() && std::isdigit(bytes[at]) && value < 100000)
                value = value * 10 + unsigned(bytes[at++] - '0');
            return true;
        }

        // The area of a whole-screen binary PPM (8-bit RGB rows), as BGRA8; empty when it is not one or the
        // area is not inside it.
        qvImages::Image cropPpm(const std::vector<unsigned char>& bytes, const RECT& area, std::string& reason)
        {
            // Starts behind the two letters "P6", which are checked below before a number is read.
            size_t at = 2;
            unsigned int width = 0, height = 0, maximum = 0;
            if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6' || !readPpmNumber(bytes, at, width) ||
                !readPpmNumber(bytes, at, height) || !readPpmNumber(bytes, at, maximum) || maximum != 255)
            {
                reason = "the screen reader's picture is no 8-bit binary PPM";
                return qvImages::Image();
            }
            // Exactly one white space byte separates the header from the pixels. Skipping more, as
            // between the numbers, could swallow pixel bytes that happen to have such values.
            ++at;
            if (bytes.size() - at < size_t(width) * height * 3 || area.left < 0 || area.top < 0 ||
                area.right > LONG(width) || area.bottom > LONG(height) || area.right <= area.left ||
                area.bottom <= area.top)
            {
                reason = "the area is not inside the screen reader's picture";
                return qvImages::Image();
            }
            const size_t outWidth = size_t(area.right - area.left);
            const size_t outHeight = size_t(area.bottom - area.top);
            qvMemory::Buffer pixels(outWidth * outHeight * 4);
            unsigned char* out = pixels.getData();
            for (size_t y = 0; y < outHeight; ++y)
                for (size_t x = 0; x < outWidth; ++x, out += 4)
                {
                    // In a picture 1920 pixels wide, an area starting at (100, 50) has its first
                    // pixel (50 * 1920 + 100) * 3 = 288300 bytes after the header.
                    const unsigned char* in = bytes.data() + at + ((size_t(area.top) + y) * width + size_t(area.left) + x) * 3;
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = 255;
                }
            return qvImages::Image(std::move(pixels), unsigned(outWidth), unsigned(outHeight), 1, qvImages::BGRA8, 0, 0, 0);
        }
    }

    // Asks by creating a ".request" file and waits for a ".ppm" of the same name. The request does
    // not carry the area: the answer shows the whole screen and is cropped afterwards.
    qvImages::Image captureXScreen(const RECT& area, std::string& reason)
    {
        const char* folder = std::getenv("QV_X_SCREEN_DIR");
        if (folder == nullptr || *folder == '\0')
        {
            reason = "no screen reader (QV_X_SCREEN_DIR is not set)";
            return qvImages::Image();
        }
        static std::atomic<unsigned int> s_requests{0};
        // The process id keeps test processes sharing the folder apart, the counter the requests
        // within one process.
        const std::string name = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++s_requests);
        const std::filesystem::path request = std::filesystem::path(folder) / (name + ".request");
        const std::filesystem::path answer = std::filesystem::path(folder) / (name + ".ppm");
        // The temporary stream is closed at the end of this statement, so the request is complete
        // before the wait begins.
        std::ofstream(request, std::ios::binary).put('\n');
        std::vector<unsigned char> bytes;
        const bool answered = EditorSession::waitUntil([&] {
            std::error_code ignored;
            if (!std::filesystem::exists(answer, ignored))
                return false;
            // The file is read once, as soon as its name exists, so the reader must let it appear
            // under this name only when it is fully written.
            std::ifstream file(answer, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            return true;
        });
        std::error_code ignored;
        // The error code overload keeps a missing or locked file from throwing. The picture is
        // already in memory by now.
        std::filesystem::remove(answer, ignored);
        if (!answered)
        {
            // Withdrawn, so that a reader starting later finds no request nobody waits for.
            std::filesystem::remove(request, ignored);
            reason = "the screen reader gave no picture for " + request.string();
            return qvImages::Image();
        }
        return cropPpm(bytes, area, reason);
    }

    qvImages::Image captureClientOnScreen(HWND window, std::string& reason)
    {
        RECT client = {};
        // A client rectangle starts at (0, 0), so its right and bottom are its width and height.
        if (window == nullptr || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        {
            reason = "the window has no area on the screen";
            return qvImages::Image();
        }
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        const RECT area = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
        const char* folder = std::getenv("QV_X_SCREEN_DIR");
        // With the variable set, the reader's answer is final: if it fails, there is no fallback
        // to the direct capture, and the caller gets the reason.
        if (folder != nullptr && *folder != '\0')
            return captureXScreen(area, reason);
        return qvTestSupport::captureScreen(area);
    }

    bool screenShowsPicture(const qvImages::Image& screen, const qvImages::Image& picture, std::string& reason)
    {
        if (!isScreenPicture(screen, reason))
            return false;
        const unsigned int width = screen.getWidth(0);
        const unsigned int height = screen.getHeight(0);
        // The sizes must be equal, since pixels are compared by index and nothing is scaled.
        if (picture.getFormat() != qvImages::RGB8 || picture.getWidth(0) != width || picture.getHeight(0) != height)
        {
            char text[160];
            std::snprintf(text, sizeof(text), "the screen shows %u x %u pixels, the view's picture is %u x %u", width,
                          height, picture.getWidth(0), picture.getHeight(0));
            reason = text;
            return false;
        }
        // Only the screen's side is encoded here; the view's picture has been through the encoding
        // already.
        const qvImages::Image coded = asTakeScreenSavesIt(screen);
        if (coded.getFormat() != qvImages::RGB8 || coded.getWidth(0) != width || coded.getHeight(0) != height)
        {
            reason = "the screen's picture could not be encoded as \"Take screen\" encodes it";
            return false;
        }
        const unsigned char* shown = coded.getDataPtr();
        const unsigned char* drawn = picture.getDataPtr();
        const size_t count = size_t(width) * height;
        size_t matching = 0;
        size_t firstOff = count;
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* s = shown + i * 3;
            const unsigned char* d = drawn + i * 3;
            // Every channel must be within the tolerance. The subtraction is done in int, as bytes
            // would wrap below zero.
            if (std::abs(int(s[0]) - d[0]) <= SCREEN_TOLERANCE && std::abs(int(s[1]) - d[1]) <= SCREEN_TOLERANCE &&
                std::abs(int(s[2]) - d[2]) <= SCREEN_TOLERANCE)
                ++matching;
            else if (firstOff == count)
                firstOff = i;
        }
        if (double(matching) >= SCREEN_MATCHING_SHARE * double(count))
            return true;
        char text[260];
        // An index of 2570 at a width of 1280 is reported as (10, 2): the remainder is the column,
        // the quotient the row.
        std::snprintf(text, sizeof(text),
                      "%.2f %% of the view's %u x %u pixels on the screen match its picture; at (%zu, %zu) the screen "
                      "shows %d %d %d, the picture %d %d %d",
                      100.0 * double(matching) / double(count), width, height, firstOff % width, firstOff / width,
                      shown[firstOff * 3], shown[firstOff * 3 + 1], shown[firstOff * 3 + 2], drawn[firstOff * 3],
                      drawn[firstOff * 3 + 1], drawn[firstOff * 3 + 2]);
        reason = text;
        return false;
    }

    // The colour is given as red, green, blue. A pixel counts as different as soon as one channel
    // is off by more than the tolerance.
    bool screenShowsMoreThan(const qvImages::Image& screen, const int (&colour)[3], double share, std::string& reason)
    {
        if (!isScreenPicture(screen, reason))
            return false;
        const size_t count = size_t(screen.getWidth(0)) * screen.getHeight(0);
        const unsigned char* shown = screen.getDataPtr();
        size_t other = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* s = shown + i * 4;
            if (std::abs(int(s[2]) - colour[0]) > SCREEN_TOLERANCE || std::abs(int(s[1]) - colour[1]) > SCREEN_TOLERANCE ||
                std::abs(int(s[0]) - colour[2]) > SCREEN_TOLERANCE)
                ++other;
        }
        // Reaching the share exactly is enough: with a share of 0.1, 100 of 1000 pixels pass.
        if (double(other) >= share * double(count))
            return true;
        char text[200];
        std::snprintf(text, sizeof(text), "only %zu of %zu pixels on the screen are not %d %d %d", other, count,
                      colour[0], colour[1], colour[2]);
        reason = text;
        return false;
    }
}
