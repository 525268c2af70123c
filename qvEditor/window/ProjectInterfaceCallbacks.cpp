/*
 * Carries out the main window's commands: new, load and save for scenes, leaving, the themes,
 * window toggles and the tab bar. Scene work is posted to the engine as messages whose order
 * matters, while dialogs, themes and tabs are handled directly through the toolkit. The tab
 * functions share one convention: the tab labelled "+" makes new tabs, and the last ordinary tab
 * beside it cannot be closed. Menu and question callbacks hold the position of the click, from
 * which the tab is looked up again when they run.
 */
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/containers/PopupSupport.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/project/LoadProjectMessage.h>
#include <qvEditor/project/NewProjectMessage.h>
#include <qvEditor/project/SaveProjectMessage.h>
#include <qvEditor/project/UnsavedChanges.h>
#include <qvEditor/resourcePanels/DeclarationExtension.h>
#include <qvEditor/window/ComponentClose.h>
#include <qvEditor/window/EditorWindowNames.h>
#include <qvEditor/window/UnsavedChangesQuestion.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ThemeManager.h>

#include <vector>

namespace qvEditor
{
    namespace
    {
        qvWinUi::Component* component(const char* name)
        {
            return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(name);
        }

        // Unlike a createOrRetrieve() lookup this does not make the window, so the commands that
        // use it do nothing when it is absent.
        qvWinUi::Window* existingMainWindow()
        {
            qvWinUi::Component* window = component(MAIN_WINDOW_NAME);
            if (window == nullptr || window->getComponentType() != qvWinUi::WINDOW)
                return nullptr;
            return static_cast<qvWinUi::Window*>(window);
        }

        // The label is the sole mark of this tab, which is why onTabRename() refuses "+" as a
        // name.
        bool isNewTabTab(qvWinUi::TabWindow::Tab* tab) { return tab->getLabel() == qvMemory::StringView(NEW_TAB_LABEL); }

        // The five colours of a scheme, in the order of the theme's colours.
        struct Scheme
        {
            int rgba[5][4];
        };

        constexpr Scheme DARK_SCHEME = {{{12, 12, 12, 255},
                                         {138, 56, 54, 255},
                                         {81, 69, 21, 255},
                                         {163, 139, 43, 255},
                                         {191, 191, 191, 255}}};
        constexpr Scheme LIGHT_SCHEME = {{{248, 246, 245, 255},
                                          {127, 167, 211, 255},
                                          {81, 69, 21, 255},
                                          {163, 139, 43, 255},
                                          {64, 64, 64, 255}}};

        void applyScheme(const Scheme& scheme)
        {
            qvWinUi::ThemeManager* themes = qvWinUi::MainSystem::getInstance()->getThemeManager();
            // Both schemes repaint this one theme, so a switch overwrites the previous colours and
            // the name of the active theme does not tell light from dark. It is made active last,
            // once the five colours are in place.
            qvWinUi::Theme* theme = themes->createOrRetrieve("EDITOR_DARK");
            qvWinUi::ThemeColors& colors = theme->getColors();
            // Row i of the scheme lands in slot i, so this order and the rows must change
            // together: the last row, the text, is 191 grey in the dark scheme and 64 grey in the
            // light one.
            qvWinUi::Color* slots[5] = {&colors.background, &colors.highlight, &colors.accentDark, &colors.accentLight,
                                        &colors.text};
            for (int i = 0; i < 5; ++i)
            {
                const int* c = scheme.rgba[i];
                *slots[i] = qvWinUi::Color(int32_t(c[0]), int32_t(c[1]), int32_t(c[2]), int32_t(c[3]));
            }
            themes->setActiveTheme(theme);
        }

        // The project chosen in the scene dialog, relative to the working folder; empty when cancelled.
        qvMemory::String chosenProject(bool save)
        {
            qvWinUi::Component* explorer = component("EDITOR_SAVE_SCENE_EXPLO");
            if (explorer == nullptr || explorer->getComponentType() != qvWinUi::FILE_EXPLORER)
                return qvMemory::String();
            const qvMemory::String path = static_cast<qvWinUi::FileExplorer*>(explorer)->showDialog(save);
            if (path.empty())
                return path;
            return qvResources::ResourceManager::getInstance()->getFromWorkingDirFromAbsolute(path);
        }

        constexpr EditAndOkWindow RENAME_WINDOW = {"EDITOR_TAB_RENAME", 200.f, 36.f, 150.f, "Name", false};

        // The containers go first, each with its panel: a tab's window deletes its children only as
        // windows, which would leave their panels listening to the trackers and the logger.
        void closeTab(qvWinUi::TabWindow* tabWindow, qvWinUi::TabWindow::Tab* tab)
        {
            // Read while the tab still exists, since the choice of the next active tab depends on
            // where it stood.
            const int32_t index = tabWindow->getTabIndex(tab);
            if (qvWinUi::Window* window = tab->getAssociatedWin())
            {
                // Collected first and removed afterwards: getChild() goes by index, and removing
                // during the walk could shift the children and pass some over.
                std::vector<InterfaceContainerManipulator*> containers;
                for (unsigned int i = 0; qvWinUi::Component* child = window->getChild(i); ++i)
                    if (InterfaceContainerManipulator* container = InterfaceContainerManipulator::of(child))
                        containers.push_back(container);
                for (InterfaceContainerManipulator* container : containers)
                    InterfaceContainerManipulator::removeFromTab(container);
            }
            tabWindow->eraseTab(tab);
            // Moves to the left neighbour: closing index 3 activates 2, and closing 0 or 1
            // activates 0. The test comes before the cast because index - 1 would wrap to a huge
            // unsigned number for index 0.
            tabWindow->setActiveTab(tabWindow->getTabByIndex(index < 2 ? 0u : uint32_t(index - 1)));
        }

        // The tab under the click, unless it is "+", which is neither renamed nor closed.
        qvWinUi::TabWindow::Tab* ordinaryTabAt(qvWinUi::TabWindow* tabWindow, const qvMaths::Point& point)
        {
            qvWinUi::TabWindow::Tab* tab = tabWindow->getTabFromPoint(point);
            return tab != nullptr && !isNewTabTab(tab) ? tab : nullptr;
        }
    }

    void ProjectInterfaceCallbacks::onNewScene()
    {
        // The message is created inside the callback, so nothing is posted to the engine until the
        // question lets the action go ahead.
        askBeforeDiscarding([]() { MessageOrchestrator::getInstance()->postToEngine(new NewProjectMessage()); });
    }

    void ProjectInterfaceCallbacks::onLoadScene()
    {
        const qvMemory::String path = chosenProject(false);
        if (!path.empty())
            loadProject(path);
    }

    void ProjectInterfaceCallbacks::loadProject(const qvMemory::StringView& path)
    {
        EditorLogger::getInstance()->log(qvMemory::String("Appending scene file : ") + path, "Editor");
        MessageOrchestrator* orchestrator = MessageOrchestrator::getInstance();
        orchestrator->postToEngine(new LoadProjectMessage(path));
        // The project is added to what the editor holds: changes made before it are still unsaved.
        orchestrator->postToEngine(new SettleChangesMessage(UnsavedChanges::has()));
    }

    void ProjectInterfaceCallbacks::onSaveScene() { saveSceneThen({}); }

    // An empty afterSave is allowed, as onSaveScene() passes one. When the dialog is cancelled
    // afterSave is dropped without being called, so an action that waits for the save does not go
    // ahead.
    void ProjectInterfaceCallbacks::saveSceneThen(std::function<void()> afterSave)
    {
        const qvMemory::String chosen = chosenProject(true);
        if (chosen.empty())
            return;
        const qvMemory::String path = withDeclarationExtension(chosen, ".qvs");
        EditorLogger::getInstance()->log(qvMemory::String("Saving scene file : ") + path, "Editor");
        MessageOrchestrator* orchestrator = MessageOrchestrator::getInstance();
        // The order of the posts is part of the contract: the save, then the settling for the same
        // path, then afterSave. Posted earlier, afterSave could run before the project is written.
        orchestrator->postToEngine(new SaveProjectMessage(path));
        orchestrator->postToEngine(new SettleAfterSaveMessage(path));
        if (afterSave)
            orchestrator->postToEngine(new AfterEngineTurnMessage(std::move(afterSave)));
    }

    void ProjectInterfaceCallbacks::onLeave()
    {
        // Takes the window's own close path, so the question about unsaved changes and the order
        // of the shut-down are the same as there. The returned value is an answer for the toolkit
        // and has no use here.
        if (qvWinUi::Window* window = existingMainWindow())
            onComponentClose(window);
    }

    void ProjectInterfaceCallbacks::onSwitchFullscreen()
    {
        qvWinUi::Window* window = existingMainWindow();
        if (window == nullptr)
            return;
        // The window is maximised either way: from fullscreen it goes to plain maximised, from
        // windowed or maximised to fullscreen. Its earlier windowed area is not brought back here.
        window->setMaximized(true, !window->isFullscreen());
    }

    void ProjectInterfaceCallbacks::onDarkTheme() { applyScheme(DARK_SCHEME); }

    void ProjectInterfaceCallbacks::onLightTheme() { applyScheme(LIGHT_SCHEME); }

    void ProjectInterfaceCallbacks::onRenderingLogic()
    {
        if (qvWinUi::Component* window = component(RENDERING_PROPERTY_WINDOW_NAME))
            toggleWindow(window);
    }

    void ProjectInterfaceCallbacks::toggleWindow(qvWinUi::Component* window)
    {
        // Three cases: a hidden window is shown, a visible one behind another is brought forward,
        // and one already in front is hidden. A covered window therefore takes two calls to
        // disappear.
        const bool visible = window->getVisibility();
        if (visible && !window->isForegroundWindow())
            window->bringToForeground();
        else
            window->setVisibility(!visible);
    }

    bool ProjectInterfaceCallbacks::onTabSwitch(qvWinUi::TabWindow* tabWindow, qvWinUi::TabWindow::Tab* tab)
    {
        // True lets the switch to an ordinary tab go on. For "+" the answer is false, because a
        // different tab, the new one, has been made active here instead.
        if (tab == nullptr || !isNewTabTab(tab))
            return true;
        qvWinUi::TabWindow::Tab* made = CommonWindowInit::createNewTab(tabWindow, true);
        // The count already includes the new tab. With two ordinary tabs and "+" before, it is now
        // 4, so the new tab goes to index 2 and "+" stays last at 3.
        tabWindow->reorderTab(made, tabWindow->getTabCount() - 2);
        tabWindow->setActiveTab(made);
        return false;
    }

    void ProjectInterfaceCallbacks::onTabClick(qvWinUi::TabWindow* tabWindow, const qvWinUi::ClickEventData& click)
    {
        // Acts on the release of button 2 over an ordinary tab; the press, other buttons, empty
        // space and "+" open no menu.
        if (click.button != 2 || click.pressed || ordinaryTabAt(tabWindow, click.position) == nullptr)
            return;
        qvWinUi::ContextMenu* menu = emptiedContextMenu("EDITOR_TAB_MENU");
        if (menu == nullptr)
            return;
        // The click is captured by value because the item runs after this function has returned.
        // It carries a position and not a tab, so onTabRename() finds the tab when the item is
        // chosen.
        menu->addItem("Rename", [tabWindow, click]() { onTabRename(tabWindow, click); });
        // At least one ordinary tab stays beside "+".
        if (tabWindow->getTabCount() > 2)
        {
            menu->addSeparator();
            menu->addItem("Close", [tabWindow, click]() { onTabClose(tabWindow, click); });
        }
        popupMenuAt(menu, tabWindow, click.position);
    }

    void ProjectInterfaceCallbacks::onTabRename(qvWinUi::TabWindow* tabWindow, const qvWinUi::ClickEventData& click)
    {
        const EditAndOkParts parts = getEditAndOkWindow(RENAME_WINDOW);
        qvWinUi::TabWindow::Tab* tab = ordinaryTabAt(tabWindow, click.position);
        if (tab == nullptr)
            return;
        // Set anew for each rename, because the callback holds the tab that was clicked this time.
        parts.ok->setButtonClickCallback([parts, tab](qvWinUi::Button*) {
            // Copied out of the edit field, which is emptied further down. An empty name, like
            // "+", returns early and leaves the window open for another try.
            const qvMemory::String label(parts.edit->getLabel());
            if (label.empty())
                return;
            // A second "+" would be taken for the tab that makes tabs, opened instead of shown, and left out
            // of the layout file.
            if (label == qvMemory::StringView(NEW_TAB_LABEL))
            {
                EditorLogger::getInstance()->log("A tab cannot be named \"+\": that is the tab that opens new tabs.",
                                                 "Editor");
                return;
            }
            tab->setLabel(label, true);
            parts.edit->setLabel("");
            parts.window->setVisibility(false);
        });
        popupEditAndOkWindow(parts, atPointOf(tabWindow, click.position));
    }

    void ProjectInterfaceCallbacks::onTabClose(qvWinUi::TabWindow* tabWindow, const qvWinUi::ClickEventData& click)
    {
        qvWinUi::PopupYesNoDescriptor popup;
        popup.text = "Closing this container, are you sure ?";
        const qvMaths::Point point = click.position;
        popup.onYes = [tabWindow, point]() {
            // The last ordinary tab stays.
            qvWinUi::TabWindow::Tab* tab = ordinaryTabAt(tabWindow, point);
            // Looked up and counted again at the answer, as the tabs may have changed while the
            // question was open. The count includes "+", so 2 means a single ordinary tab.
            if (tab != nullptr && tabWindow->getTabCount() > 2)
                closeTab(tabWindow, tab);
        };
        popup.flag = true;
        EditorPopups::showYesNo(atPointOf(tabWindow, point), popup);
    }
}
