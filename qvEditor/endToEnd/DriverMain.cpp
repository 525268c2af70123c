// Runs the editor once as a user would and checks what it shows:
//   qvEditorDriver <qvEditor.exe> <working folder> <picture.bmp> [editor arguments...]
// Starts the editor in the folder, waits for its main window and its tab strip, writes the main window's
// picture, then saves the "Scene" tab's engine view through its "Take screen" button until it shows the basic
// compositor's colour (see ViewReadBack.h) and writes that picture next to the first one ("-view" before
// ".bmp"). Prints the time from the start to the click whose picture showed the colour. Given a project (an
// editor argument that is no option), the view must show the project's picture instead (more than the basic
// compositor's clear), and the log's last load line must be the editor's "Appending scene file" line (no
// line after it saying the project could not be loaded, or not whole). Then reads the view's area of the
// screen until it shows that picture (see ViewOnScreen.h) and writes what it shows ("-screen").
// Closes the editor with WM_CLOSE and exits with its exit code; 3 when the editor showed no window, no tab
// strip, no drawn view or not that view on the screen in time, or when a picture could not be written.

#include <qvEditor/endToEnd/EditorSession.h>
#include <qvEditor/endToEnd/EditorViews.h>
#include <qvEditor/endToEnd/ScreenChecks.h>
#include <qvEditor/endToEnd/ViewOnScreen.h>
#include <qvEditor/endToEnd/ViewReadBack.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
    constexpr int DRIVER_FAILURE = 3;

    // An editor argument that is no option nor an option's value: the project the editor loads.
    bool namesAProject(int argc, char** argv)
    {
        for (int i = 4; i < argc; ++i)
        {
            const std::string argument = argv[i];
            if (argument == "--api")
                ++i;
            else if (argument.compare(0, 2, "--") != 0)
                return true;
        }
        return false;
    }
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: qvEditorDriver <qvEditor.exe> <working folder> <picture.bmp> [editor arguments]\n");
        return 2;
    }
    std::string arguments;
    // A project path may hold spaces: each argument stays one on the editor's command line.
    for (int i = 4; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool quoted = argument.find(' ') != std::string::npos;
        arguments += std::string(i > 4 ? " " : "") + (quoted ? "\"" + argument + "\"" : argument);
    }

    qvEditorEndToEnd::EditorSession editor;
    const auto started = std::chrono::steady_clock::now();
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

    // Taken again until the view shows the basic compositor (or, with a project, the project's picture):
    // the first click may come before its set-up.
    const bool project = namesAProject(argc, argv);
    // The log is read for the load line: the "Scene" tab may show none yet.
    HWND log = project && drawn ? qvEditorEndToEnd::logViewOf(editor) : nullptr;
    qvImages::Image view;
    auto asked = started;
    std::string loadLine;
    const bool viewDrawn = drawn && qvEditorEndToEnd::EditorSession::waitUntil([&] {
        asked = std::chrono::steady_clock::now();
        if (!qvEditorEndToEnd::takeScreenOfView(editor, argv[2], view, reason))
            return false;
        if (!project)
            return qvEditorEndToEnd::showsOnlyBasicClear(view, reason);
        loadLine = qvEditorEndToEnd::lastLoadLine(log);
        std::string basic;
        if (qvEditorEndToEnd::showsOnlyBasicClear(view, basic))
        {
            reason = "the view shows only the basic compositor's clear: the project's picture is not there";
            return false;
        }
        if (loadLine.find("Appending scene file : ") == std::string::npos)
        {
            reason = "the log's last load line is not the project's: '" + loadLine + "'";
            return false;
        }
        return true;
    });
    std::string viewPath = argv[3];
    viewPath.insert(viewPath.size() >= 4 ? viewPath.size() - 4 : viewPath.size(), "-view");
    const bool viewSaved = view.getDataByteSize() > 0 && qvEditorEndToEnd::EditorSession::saveBmp(view, viewPath);
    if (viewDrawn)
        std::printf("driver: the engine view (%u x %u) showed %s when taken %lld ms after the "
                    "start, picture %s\n",
                    view.getWidth(0), view.getHeight(0), project ? "the project" : "the basic compositor",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(asked - started).count()),
                    viewSaved ? viewPath.c_str() : "not written");

    // The window paints a presented frame after the present: the screen may show it a moment later.
    POINT inView = {};
    HWND viewWindow = viewDrawn ? qvEditorEndToEnd::engineViewOf(editor, inView) : nullptr;
    qvImages::Image onScreen;
    std::string screenReason = viewWindow == nullptr ? "no engine view window" : "";
    const bool viewOnScreen = viewWindow != nullptr && qvEditorEndToEnd::EditorSession::waitUntil([&] {
        onScreen = qvEditorEndToEnd::captureClientOnScreen(viewWindow, screenReason);
        return onScreen.getDataByteSize() > 0 && qvEditorEndToEnd::screenShowsPicture(onScreen, view, screenReason);
    });
    std::string screenPath = argv[3];
    screenPath.insert(screenPath.size() >= 4 ? screenPath.size() - 4 : screenPath.size(), "-screen");
    if (onScreen.getDataByteSize() > 0)
        qvEditorEndToEnd::EditorSession::saveBmp(onScreen, screenPath);
    if (viewOnScreen)
        std::printf("driver: the screen shows the engine view's picture, picture %s\n", screenPath.c_str());
    if (project)
        std::printf("driver: the log's last load line: %s\n", loadLine.c_str());
    const int code = editor.close();
    std::printf("driver: the editor ended with %d\n", code);
    if (!drawn)
    {
        std::fprintf(stderr, "driver: the tab strip was not drawn: %s\n", reason.c_str());
        return DRIVER_FAILURE;
    }
    if (!viewDrawn)
    {
        std::fprintf(stderr, "driver: the engine view did not show %s: %s\n",
                     project ? "the loaded project" : "the basic compositor's colour", reason.c_str());
        return DRIVER_FAILURE;
    }
    if (!viewOnScreen)
    {
        std::fprintf(stderr, "driver: the screen does not show the engine view's picture: %s\n",
                     screenReason.c_str());
        return DRIVER_FAILURE;
    }
    if (!saved || !viewSaved)
        return DRIVER_FAILURE;
    return code;
}
