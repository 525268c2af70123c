// Runs the editor once as a user would and checks what it shows:
//   qvEditorDriver <qvEditor.exe> <working folder> <picture.bmp> [editor arguments...]
// Starts the editor in the folder, waits for its main window and its tab strip, writes the main window's
// picture, closes it with WM_CLOSE and exits with the editor's exit code; 3 when the editor showed no
// window or no tab strip in time, or when the picture could not be written.

#include <qvEditor/endToEnd/EditorSession.h>
#include <qvEditor/endToEnd/ScreenChecks.h>

#include <cstdio>
#include <string>

namespace
{
    constexpr int DRIVER_FAILURE = 3;
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: qvEditorDriver <qvEditor.exe> <working folder> <picture.bmp> [editor arguments]\n");
        return 2;
    }
    std::string arguments;
    for (int i = 4; i < argc; ++i)
        arguments += std::string(i > 4 ? " " : "") + argv[i];

    qvEditorEndToEnd::EditorSession editor;
    if (!editor.start(argv[1], argv[2], arguments))
    {
        std::fprintf(stderr, "driver: %s did not start\n", argv[1]);
        return DRIVER_FAILURE;
    }
    HWND main = editor.waitForMainWindow();
    if (main == nullptr)
    {
        const int code = editor.waitForExit(std::chrono::milliseconds(1000));
        std::fprintf(stderr, "driver: no \"Quenvar Editor\" window appeared (editor exit code %d)\n", code);
        return code > 0 ? code : DRIVER_FAILURE;
    }
    const POINT client = editor.getClientOffset();
    qvImages::Image picture;
    std::string reason;
    const bool drawn = qvEditorEndToEnd::EditorSession::waitUntil([&] {
        picture = editor.captureImage();
        return qvEditorEndToEnd::showsTabStrip(picture, int(client.x), int(client.y), reason);
    });
    const bool saved = qvEditorEndToEnd::EditorSession::saveBmp(picture, argv[3]);
    RECT area = {};
    GetWindowRect(main, &area);
    std::printf("driver: main window %ld x %ld, picture %s\n", area.right - area.left, area.bottom - area.top,
                saved ? argv[3] : "not written");
    const int code = editor.close();
    std::printf("driver: the editor ended with %d\n", code);
    if (!drawn)
    {
        std::fprintf(stderr, "driver: the tab strip was not drawn: %s\n", reason.c_str());
        return DRIVER_FAILURE;
    }
    if (!saved)
        return DRIVER_FAILURE;
    return code;
}
