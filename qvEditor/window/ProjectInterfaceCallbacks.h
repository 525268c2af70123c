#pragma once

#include <QuenvarWinUi/InputEvents.h>
#include <QuenvarWinUi/controls/TabWindow.h>

#include <functional>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // The main window's commands (its menus) and the callbacks of its tab window. UI thread.
    class ProjectInterfaceCallbacks
    {
    public:
        // File, "New": the engine and every panel are emptied, once unsaved changes were saved or discarded.
        static void onNewScene();
        // File, "Load": the chosen project is added to what the editor holds.
        static void onLoadScene();
        // File, "Save": everything the editor holds, as the chosen project.
        static void onSaveScene();
        // The save of "Save", then the step once the graphics thread has run it; nothing is posted when the
        // dialog was cancelled.
        static void saveSceneThen(std::function<void()> afterSave);
        // What "Load" does with the chosen project, given relative to the working folder; the program's
        // project argument goes through it too.
        static void loadProject(const qvMemory::StringView& path);

        // File, "Leave": the main window's close callback, which ends the editor once unsaved changes were
        // saved or discarded.
        static void onLeave();
        // View: full screen and back to maximised (never to the windowed size).
        static void onSwitchFullscreen();
        // Both schemes write "EDITOR_DARK" and make it the active theme.
        static void onDarkTheme();
        static void onLightTheme();
        // Scene, "RenderingLogic".
        static void onRenderingLogic();

        // Whether the tab may become the active one: choosing "+" makes a new tab before it instead.
        static bool onTabSwitch(qvWinUi::TabWindow* tabWindow, qvWinUi::TabWindow::Tab* tab);
        // The tab strip's click callback: the release of the right button over a tab opens its menu.
        static void onTabClick(qvWinUi::TabWindow* tabWindow, const qvWinUi::ClickEventData& click);
        // The entries of that menu; each finds its tab again at the click point.
        static void onTabRename(qvWinUi::TabWindow* tabWindow, const qvWinUi::ClickEventData& click);
        static void onTabClose(qvWinUi::TabWindow* tabWindow, const qvWinUi::ClickEventData& click);

        // Brings a visible window that is not in front to the front; otherwise shows or hides it.
        static void toggleWindow(qvWinUi::Component* component);
    };
}
