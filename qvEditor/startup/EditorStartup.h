#pragma once

#include <QuenvarCalverin/Configuration.h>
#include <QuenvarMemory/String.h>

#include <string>

namespace qvEditor
{
    // How the start-up ended. Anything but STARTUP_DONE leaves the message loop unrun; the shut-down runs
    // in every case.
    enum STARTUP_RESULT
    {
        STARTUP_DONE,
        STARTUP_UI_FAILED,
        // The renderer did not start, or gave no camera to draw with: the editor would run on with
        // nothing to show and every panel assuming an engine.
        STARTUP_ENGINE_FAILED
    };

    // Brings up the UI, the loggers and the engine (with the configuration's wanted API), builds the main
    // window, the editor's own engine objects and choosers, applies the configuration file of the working
    // folder and starts the graphics thread. UI thread; once per process.
    STARTUP_RESULT initEditor(const qvCalverin::Configuration& configuration = qvCalverin::Configuration());
    // After the loop, or at once after a failed start: the graphics thread ends before the engine does,
    // then the loggers are detached and the UI main system destroyed.
    void shutdownEditor();
    // The whole program past its command line: start-up, the project loaded as File, "Load" loads one when
    // a path is given (absolute, or relative to the folder the program was started from), loop, shut-down.
    // 0 after a normal close, 1 when the start-up failed.
    int runEditor(const qvCalverin::Configuration& configuration, const std::string& project = std::string());
    // The project argument as the working-folder path that File, "Load" posts.
    qvMemory::String projectArgumentPath(const std::string& project);

    // The UI loop's callback: what the graphics thread posted for the UI runs here. Never ends the loop.
    bool onUiLoopTurn();
    // The choosers of render targets, textures and views, with the entries of what the engine makes itself.
    void fillTargetPopupLists();
    // The "..." of the rendering window: the script chooser, picking the script run every turn.
    void onRenderingScriptChange();
}
