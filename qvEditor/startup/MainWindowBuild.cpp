/*
 * Builds the fixed frame of the main window and the default content of a scene tab. The window is
 * a grid of one column and three rows: tool bar, tabs, status line. Menu entries and tab events
 * are passed on to the project callbacks, so little is decided here. The tab window is returned to
 * the caller, which can then hand it to the scene tab builder when there is no tab yet. Components
 * are requested by name from the component manager, with the type that the following cast relies
 * on.
 */
#include <qvEditor/startup/MainWindowBuild.h>

#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/log/StatusLine.h>
#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/startup/EditorIcon.h>
#include <qvEditor/window/EditorWindowNames.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <functional>
#include <initializer_list>

namespace qvEditor
{
    namespace
    {
        constexpr float TOOL_BAR_HEIGHT = 27.f;
        constexpr float STATUS_LINE_HEIGHT = 20.f;
        constexpr float SCENE_COLUMN_WIDTH = 300.f;

        // One entry of a tool-bar menu; a null label is a separator. The project entries get their
        // callbacks with the project commands.
        struct MenuEntry
        {
            const char* label;
            // A plain function pointer, so that entries can be constexpr, which a std::function
            // member would not allow. Null gives an item with an empty callback.
            void (*callback)();
        };

        constexpr MenuEntry SEPARATOR = {nullptr, nullptr};

        // Adds one item to the bar and fills the context menu belonging to it, in the order of the
        // list. If the bar gives no item or no menu, the entries are dropped and the other menus
        // are still built.
        void addMenu(qvWinUi::ToolBar* bar, const char* label, std::initializer_list<MenuEntry> entries)
        {
            qvWinUi::ToolBar::Item* item = bar->addItem(label, {});
            if (item == nullptr || item->getContextMenu() == nullptr)
                return;
            qvWinUi::ContextMenu* menu = item->getContextMenu();
            menu->setWidth(CommonWindowInit::MENU_WIDTH);
            for (const MenuEntry& entry : entries)
            {
                if (entry.label == nullptr)
                    menu->addSeparator();
                else
                    menu->addItem(entry.label, entry.callback != nullptr ? std::function<void()>(entry.callback)
                                                                         : std::function<void()>());
            }
        }

        void createToolBar(qvWinUi::Component* main, qvWinUi::GridLayout* grid)
        {
            // The name and the type go together: the cast is valid because the component is
            // requested as a TOOL_BAR.
            auto* bar = static_cast<qvWinUi::ToolBar*>(
                uiComponents()->createOrRetrieve("QV_EDITOR_TOOL_BAR", qvWinUi::TOOL_BAR));
            bar->setParentComponent(main, true);
            bar->load();
            addMenu(bar, "File",
                    {{"New", &ProjectInterfaceCallbacks::onNewScene},
                     SEPARATOR,
                     {"Load", &ProjectInterfaceCallbacks::onLoadScene},
                     {"Save", &ProjectInterfaceCallbacks::onSaveScene},
                     SEPARATOR,
                     {"Leave", &ProjectInterfaceCallbacks::onLeave}});
            addMenu(bar, "View",
                    {{"Switch Fullscreen State", &ProjectInterfaceCallbacks::onSwitchFullscreen},
                     SEPARATOR,
                     {"Switch To Dark Theme", &ProjectInterfaceCallbacks::onDarkTheme},
                     {"Switch To Light Theme", &ProjectInterfaceCallbacks::onLightTheme}});
            addMenu(bar, "Scene", {{"RenderingLogic", &ProjectInterfaceCallbacks::onRenderingLogic}});
            // Cells are given as column, then row, followed by the number of columns and rows
            // covered: this is the top row.
            grid->addComponent(bar, 0, 0, 1, 1, false, true);
        }
    }

    // Builds the frame from the outside in: the window and its grid come first, because the tabs,
    // the tool bar and the status line are each given the window as parent and then placed in a
    // cell of the grid.
    qvWinUi::TabWindow* createMainWindow()
    {
        auto* main = static_cast<qvWinUi::Window*>(uiComponents()->createOrRetrieve(MAIN_WINDOW_NAME, qvWinUi::WINDOW));
        main->setLabel("Quenvar Editor");
        main->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, 0.f, 0.f));
        main->setVisibleOnLoad(true);
        main->setIcon(getEditorIcon());
        main->load();
        auto* grid = static_cast<qvWinUi::GridLayout*>(main->setLayout(qvWinUi::GRID));
        grid->setGridWidth(1);
        // Rows 0 and 2 get fixed heights further down, and the tabs in row 1 take what is left: of
        // 600 units, 600 - 27 - 20 = 553, borders aside.
        grid->setGridHeight(3);

        auto* tabs =
            static_cast<qvWinUi::TabWindow*>(uiComponents()->createOrRetrieve(TAB_WINDOW_NAME, qvWinUi::TAB_WIN));
        tabs->setParentComponent(main, true);
        tabs->load();
        grid->addComponent(tabs, 0, 1, 1, 1, false, true);
        // Called with before true, it returns the answer of onTabSwitch; called with before false,
        // it returns true without asking.
        tabs->setTabSwitchCallback([](qvWinUi::TabWindow* window, qvWinUi::TabWindow::Tab* tab, bool before) {
            return !before || ProjectInterfaceCallbacks::onTabSwitch(window, tab);
        });
        // The callback receives a plain component, but it is set on the tab window alone, so the
        // cast back is valid.
        tabs->setClickCallback([](qvWinUi::Component* window, const qvWinUi::ClickEventData& click) {
            ProjectInterfaceCallbacks::onTabClick(static_cast<qvWinUi::TabWindow*>(window), click);
        });

        // Made without a callback: each tab's window fills its own menu of this kind at the click.
        auto* context = static_cast<qvWinUi::ContextMenu*>(
            uiComponents()->createOrRetrieve("TAB_MANIPULATION_CONTEXT", qvWinUi::CONTEXT_MENU));
        context->addItem("Add View Container", {});

        grid->setFixedSizeRow(0, TOOL_BAR_HEIGHT);
        grid->setIgnoreInternalBorderCell(0, 0, true);
        createToolBar(main, grid);

        // Where the user is looking whatever tab is shown: the last error line of the log.
        auto* status = static_cast<qvWinUi::Static*>(
            uiComponents()->createOrRetrieve(StatusLine::COMPONENT_NAME, qvWinUi::STATIC));
        status->setParentComponent(main, true);
        status->load();
        grid->addComponent(status, 0, 2, 1, 1, false, true);
        grid->setFixedSizeRow(2, STATUS_LINE_HEIGHT);
        return tabs;
    }

    // Turns a new tab into the default scene layout: a graph panel in a fixed left column and the
    // engine view in the rest. The creators of both panel kinds have to be registered before this
    // is called, as setAs picks the kind by its type value.
    void createSceneTab(qvWinUi::TabWindow* tabs)
    {
        qvWinUi::TabWindow::Tab* tab = CommonWindowInit::createNewTab(tabs, true);
        tab->setLabel("Scene", true);
        qvWinUi::Window* window = tab->getAssociatedWin();
        auto* grid = static_cast<qvWinUi::GridLayout*>(window->getLayout());
        // The new tab already comes with a grid and possibly a component at (0, 0). The grid is
        // reshaped to two columns and one row, with column 0 held at 300, so in a tab 1000 wide
        // the engine view gets about 700.
        grid->setGridWidth(2);
        grid->setGridHeight(1);
        grid->setFixedSizeCol(0, SCENE_COLUMN_WIDTH);
        if (qvWinUi::Component* first = grid->getComponentAt(0, 0))
        {
            // Sets the coverage anew for the reshaped grid: one cell, which leaves column 1 free
            // for the engine view.
            grid->updateComponentCellCoverage(first, 0, 0, 1, 1, true);
            // A component that is no container gives null here and stays as it is.
            if (InterfaceContainerManipulator* container = InterfaceContainerManipulator::of(first))
                container->setAs(INTERFACE_CONTAINER_TYPE_GRAPH_INTERACTION);
        }
        InterfaceContainerManipulator* engine = InterfaceContainerCreator::create();
        // Column 1, row 0. The container gets its place in the grid first, then its kind, and is
        // made visible last.
        grid->addComponent(engine->getContainer(), 1, 0, 1, 1, true, true);
        engine->setAs(INTERFACE_CONTAINER_TYPE_ENGINE);
        engine->getContainer()->setVisibility(true);
    }

    // Sets up the file chooser for scenes under a fixed name, with a filter on the qvs extension
    // and the working folder as its first directory.
    void createSceneFileExplorer()
    {
        auto* explorer = static_cast<qvWinUi::FileExplorer*>(
            uiComponents()->createOrRetrieve("EDITOR_SAVE_SCENE_EXPLO", qvWinUi::FILE_EXPLORER));
        explorer->addFilter("Scene Files", "qvs");
        explorer->setFollowSelfDir(true);
        explorer->setCurrentDir(qvResources::ResourceManager::getInstance()->getWorkingPathAbsolute());
    }
}
