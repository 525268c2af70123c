#pragma once

namespace qvWinUi
{
    class TabWindow;
}

namespace qvEditor
{
    // The main window over a 1 x 2 grid: the tool bar with its menus in the fixed first row, the tab window
    // below. The window is loaded and shown.
    qvWinUi::TabWindow* createMainWindow();
    // The tab a first start opens on: the scene graph in a 300-pixel column, the engine view beside it.
    void createSceneTab(qvWinUi::TabWindow* tabs);
    // The project files' dialog, starting in the working folder.
    void createSceneFileExplorer();
}
