#pragma once

#include <qvEditor/endToEnd/EditorSession.h>

#include <QuenvarImages/Image.h>

#include <string>

namespace qvEditorEndToEnd
{
    // How far a pixel on the screen may be from the view's own picture, per channel, and the share of the
    // view's pixels that must be that close.
    constexpr int SCREEN_TOLERANCE = 2;
    constexpr double SCREEN_MATCHING_SHARE = 0.99;

    // The "Scene" tab's engine view: the window above its "Take screen" button, and a point in it (screen
    // coordinates). Null when there is not exactly one such button.
    HWND engineViewOf(const EditorSession& editor, POINT& inView);

    // What the screen shows over the window's client area, as BGRA8; empty, with the reason, when the window
    // has no area on it or the screen could not be read. Under Wine the desktop's device context reads Wine's
    // own window surfaces: with a screen reader named by QV_X_SCREEN_DIR (scripts/wine-session.sh) the
    // picture comes from the X server instead, else from the desktop's device context.
    qvImages::Image captureClientOnScreen(HWND window, std::string& reason);

    // The area (screen coordinates) of the X server's screen, as BGRA8, through the session's screen reader;
    // empty, with the reason, when there is none or it gave no picture within the session's default timeout.
    qvImages::Image captureXScreen(const RECT& area, std::string& reason);

    // Whether the screen's picture (BGRA8) shows the view's own (RGB8, as its "Take screen" saves it): the
    // same size, and, once the screen's picture has been through the same JPEG encoding, at least the share
    // of pixels within the tolerance in each channel. The reason (the share found and the first pixel off)
    // when not.
    bool screenShowsPicture(const qvImages::Image& screen, const qvImages::Image& picture, std::string& reason);

    // Whether more than the colour (red, green, blue) shows on the screen's picture (BGRA8): at least the
    // share of its pixels farther than the tolerance from it in some channel. The reason when not.
    bool screenShowsMoreThan(const qvImages::Image& screen, const int (&colour)[3], double share,
                             std::string& reason);
}
