#pragma once

#include <qvEditor/endToEnd/EditorSession.h>

#include <QuenvarImages/Image.h>

#include <filesystem>
#include <string>

namespace qvEditorEndToEnd
{
    // The basic compositor's clear colour (0.0011, 0.009, 0.035) as the view's sRGB back buffer holds it;
    // red, green, blue.
    constexpr int BASIC_CLEAR[3] = {4, 24, 53};

    // An engine view's own picture, through its "Take screen" button, as a user saves one (what the screen
    // shows of it is compared with that, see ViewOnScreen.h). The button is clicked, the save dialog given a
    // file in the folder, and the JPEG it writes read back as RGB8. False with the reason when no picture came
    // within the session's default timeout.
    bool takeScreenOfView(EditorSession& editor, const std::string& folder, qvImages::Image& picture,
                          std::string& reason);

    // A JPEG file the editor wrote, decoded as packed RGB8 rows. False while it is missing, empty or not whole
    // yet (it may be seen while it is being written).
    bool readJpegPicture(const std::filesystem::path& path, qvImages::Image& picture);

    // Copies the picture the last takeScreenOfView wrote into the folder to the path, a file there replaced.
    // False with the reason when it could not.
    bool copyViewScreen(const std::string& folder, const std::string& to, std::string& reason);

    // Whether every pixel of an RGB8 picture is the basic compositor's clear colour, as the view's back
    // buffer encodes it, within the JPEG's rounding. The reason when not.
    bool showsOnlyBasicClear(const qvImages::Image& picture, std::string& reason);

    // Whether the four corner pixels of an RGB8 picture are the colour (red, green, blue as the view's sRGB
    // back buffer holds it), within the JPEG's rounding: a clear shown around whatever the scene draws in the
    // middle. The reason when not.
    bool showsClearInCorners(const qvImages::Image& picture, const int (&colour)[3], std::string& reason);
}
