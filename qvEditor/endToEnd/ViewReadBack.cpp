/*
 * Fetches an engine view's own picture by driving the editor's window, then checks its colours.
 * takeScreenOfView presses the button, answers the save dialog with one fixed file name in the
 * caller's folder and polls readJpegPicture until that file decodes. copyViewScreen copies the
 * same file, so it must run before another take into that folder replaces it. Both colour checks
 * first ask isRgbPicture for three-byte pixels, then hand pixelsShowColour the indices to compare.
 */
#include <qvEditor/endToEnd/ViewReadBack.h>

#include <qvEditor/endToEnd/FileDialogs.h>

#include <QuenvarImages/jpeg/JpgEncoder.h>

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
        // EditorEndToEndTests.cpp also spells this name out to read the picture, so a rename must
        // reach it too.
        constexpr const char* SCREEN_FILE = "qvEditorViewScreen.jpg";
        // The JPEG's rounding on top of the back buffer's.
        constexpr int JPEG_TOLERANCE = 2;
    }

    bool readJpegPicture(const std::filesystem::path& path, qvImages::Image& picture)
    {
        std::ifstream file(path, std::ios::binary);
        // A file that cannot be opened yields no bytes, so the empty test below covers a missing
        // file as well.
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                               std::istreambuf_iterator<char>());
        const qvMemory::BufferView<unsigned char> view(const_cast<unsigned char*>(bytes.data()), bytes.size());
        if (bytes.empty() || !qvImages::JpgEncoder::canDecode(view))
            return false;
        // Packed RGB8 rows.
        picture = qvImages::JpgEncoder::decode(view, {1, 1, qvImages::ALPHA_MODE_DROP, true, true});
        // The picture is already assigned here, so a false result can still have changed it.
        return picture.getFormat() == qvImages::RGB8 && picture.getDataByteSize() > 0;
    }

    bool takeScreenOfView(EditorSession& editor, const std::string& folder, qvImages::Image& picture,
                          std::string& reason)
    {
        const std::vector<HWND> buttons = editor.findChildren("BUTTON", "Take screen");
        if (buttons.empty())
        {
            reason = "no \"Take screen\" button";
            return false;
        }
        // The dialog belongs to the editor's process, where a relative path could resolve against
        // another working folder.
        const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder) / SCREEN_FILE);
        std::error_code ignored;
        // A picture left by an earlier take would satisfy the wait below at once and be returned
        // as the new one.
        std::filesystem::remove(path, ignored);
        // A save dialog already open is an earlier press's, whose reply came after that press was given up
        // on: it is answered instead of pressing again, which would stack a second dialog behind it.
        if (shownFileDialogs(editor).empty())
            EditorSession::click(buttons.front());
        if (!answerFileDialog(editor, path, "&Save"))
        {
            reason = "\"Take screen\" opened no save dialog that took the path";
            return false;
        }
        // The file may be seen while it is still being written: decoded once it is whole.
        if (!EditorSession::waitUntil([&] { return readJpegPicture(path, picture); }))
        {
            reason = "no JPEG at " + path.string();
            return false;
        }
        return true;
    }

    bool copyViewScreen(const std::string& folder, const std::string& to, std::string& reason)
    {
        // Removed first: MinGW's copy_file refuses to overwrite whatever the options.
        std::error_code error;
        std::filesystem::remove(to, error);
        // An earlier file at the destination is gone by now, even if this copy fails. The call
        // sets the error afresh, so the reason reported is the copy's.
        if (std::filesystem::copy_file(std::filesystem::path(folder) / SCREEN_FILE, to, error))
            return true;
        reason = error.message();
        return false;
    }

    namespace
    {
        // Whether the listed pixels (indices into the picture's rows) all hold the colour; the reason when not.
        bool pixelsShowColour(const qvImages::Image& picture, const std::vector<size_t>& indices, const int (&colour)[3],
                              std::string& reason)
        {
            const unsigned int width = picture.getWidth(0);
            const unsigned int height = picture.getHeight(0);
            const unsigned char* data = picture.getDataPtr();
            for (size_t i : indices)
            {
                // Relies on packed rows and on indices below width times height. In a picture 640
                // wide, index 1290 is byte 3870, reported as pixel (10, 2).
                const unsigned char* pixel = data + i * 3;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(pixel[c]) - colour[c]) > JPEG_TOLERANCE)
                    {
                        char text[200];
                        std::snprintf(text, sizeof(text), "%u x %u picture, pixel (%zu, %zu) is %d %d %d, not %d %d %d",
                                      width, height, i % width, i / width, pixel[0], pixel[1], pixel[2], colour[0],
                                      colour[1], colour[2]);
                        reason = text;
                        return false;
                    }
            }
            return true;
        }

        // The zero-size test also protects showsClearInCorners, whose unsigned height - 1 would
        // wrap.
        bool isRgbPicture(const qvImages::Image& picture, std::string& reason)
        {
            if (picture.getFormat() == qvImages::RGB8 && picture.getWidth(0) > 0 && picture.getHeight(0) > 0)
                return true;
            reason = "no RGB8 picture";
            return false;
        }
    }

    bool showsOnlyBasicClear(const qvImages::Image& picture, std::string& reason)
    {
        if (!isRgbPicture(picture, reason))
            return false;
        std::vector<size_t> every(size_t(picture.getWidth(0)) * picture.getHeight(0));
        for (size_t i = 0; i < every.size(); ++i)
            every[i] = i;
        // With a tolerance of 2, the clear colour 4 24 53 accepts red 2 to 6, green 22 to 26 and
        // blue 51 to 55.
        return pixelsShowColour(picture, every, BASIC_CLEAR, reason);
    }

    bool showsClearInCorners(const qvImages::Image& picture, const int (&colour)[3], std::string& reason)
    {
        if (!isRgbPicture(picture, reason))
            return false;
        const size_t width = picture.getWidth(0);
        // Index of the bottom row's first pixel: a 4 x 3 picture gives 8, so the corners are 0, 3,
        // 8 and 11.
        const size_t last = size_t(picture.getHeight(0) - 1) * width;
        return pixelsShowColour(picture, {0, width - 1, last, last + width - 1}, colour, reason);
    }
}
