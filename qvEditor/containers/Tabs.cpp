/*
 * Makes the tabs of a tab window, each laid out as a grid for view containers, and answers clicks
 * on a tab's own window with a menu that adds a container there. The two methods are tied by the
 * click callback set at creation and by the tab counter, which creation raises and the click
 * handler turns into the menu's name.
 */
#include <qvEditor/panels/CommonWindowInit.h>

#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/containers/PopupSupport.h>

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        // Counts every tab made; names the tab windows' menu, so all tabs share the menu of the latest
        // count.
        unsigned int& tabCounter()
        {
            static unsigned int counter = 0;
            return counter;
        }
    }

    qvWinUi::TabWindow::Tab* CommonWindowInit::createNewTab(qvWinUi::TabWindow* tabWindow, bool withContainer)
    {
        qvWinUi::TabWindow::Tab* tab = tabWindow->addTab("New Tab");
        qvWinUi::Window* window = tab->getAssociatedWin();
        auto* grid = static_cast<qvWinUi::GridLayout*>(window->setLayout(qvWinUi::GRID));
        grid->setGridWidth(1);
        grid->setGridHeight(1);
        grid->setInternalBorderHeight(TAB_BORDER);
        grid->setInternalBorderWidth(TAB_BORDER);
        if (withContainer)
        {
            InterfaceContainerManipulator* container = InterfaceContainerCreator::create();
            // The container comes hidden and placed nowhere. It gets the grid's single cell and
            // its panel first and is shown last, so it does not appear empty or out of place.
            grid->addComponent(container->getContainer(), 0, 0, 1, 1, true, true);
            container->setAs(INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE);
            container->getContainer()->setVisibility(true);
        }
        window->setClickCallback(&CommonWindowInit::onTabWindowClick);
        ++tabCounter();
        return tab;
    }

    void CommonWindowInit::onTabWindowClick(qvWinUi::Component* window, const qvWinUi::ClickEventData& click)
    {
        // The press is ignored, so one click opens the menu once, on the release.
        if (click.button != 2 || click.pressed)
            return;
        // After three tabs, a click in any of them uses the menu ending in 3. Sharing works
        // because each opening empties the menu and binds it to the clicked window.
        const std::string name = "TAB_MANIPULATION_CONTEXT_" + std::to_string(tabCounter());
        qvWinUi::ContextMenu* menu = emptiedContextMenu(qvMemory::StringView(name.data(), name.size()));
        if (menu == nullptr)
            return;
        // Copied because the item runs later, when the click data may be gone.
        const qvMaths::Point point = click.position;
        menu->addItem("Add View Container", [window, point]() { insertContainerAt(window, point); });
        menu->setWidth(MENU_WIDTH);
        popupMenuAt(menu, window, point);
    }
}
