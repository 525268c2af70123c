/*
 * Builds the editor's container windows, swaps the panel shown in one, and handles their title
 * menu, close button and fixed sizes. create makes the manipulator together with a window whose
 * grid has a title row above the panel's row; setAs, reached from the View menu, fills the lower
 * row. The title menu opens the resize pop-up or adds a container beside this one through
 * CommonWindowInit. Closing asks first, then removeFromTab frees the cells, deletes the
 * manipulator and lets the neighbours fill the gap. The window's data pointer leads back to its
 * manipulator.
 */
#include <qvEditor/containers/InterfaceContainer.h>

#include <qvEditor/containers/GridPlacement.h>
#include <qvEditor/containers/PopupSupport.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/panels/LeadingInteger.h>
#include <qvEditor/panels/PanelParts.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <algorithm>
#include <string>

namespace qvEditor
{
    namespace
    {
        qvWinUi::Component* part(const qvMemory::String& name, const char* suffix, qvWinUi::COMPONENT_TYPE type)
        {
            return uiComponents()->createOrRetrieve(name + suffix, type);
        }

        // The "View" menu in its order; NONE marks a separator.
        constexpr INTERFACE_CONTAINER_TYPE VIEW_MENU[] = {
            INTERFACE_CONTAINER_TYPE_ENGINE,        INTERFACE_CONTAINER_TYPE_NONE,
            INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE, INTERFACE_CONTAINER_TYPE_NONE,
            INTERFACE_CONTAINER_TYPE_CAMERA,        INTERFACE_CONTAINER_TYPE_NONE,
            INTERFACE_CONTAINER_TYPE_COMPOSITOR,    INTERFACE_CONTAINER_TYPE_GRAPH_INTERACTION,
            INTERFACE_CONTAINER_TYPE_NONE,          INTERFACE_CONTAINER_TYPE_RENDER_QUEUE,
            INTERFACE_CONTAINER_TYPE_NONE,          INTERFACE_CONTAINER_TYPE_BUFFER,
            INTERFACE_CONTAINER_TYPE_MESH,          INTERFACE_CONTAINER_TYPE_SAMPLER,
            INTERFACE_CONTAINER_TYPE_TEXTURE,       INTERFACE_CONTAINER_TYPE_NONE,
            INTERFACE_CONTAINER_TYPE_MATERIAL,      INTERFACE_CONTAINER_TYPE_SHADER_PROGRAM,
            INTERFACE_CONTAINER_TYPE_SHADER,        INTERFACE_CONTAINER_TYPE_NONE,
            INTERFACE_CONTAINER_TYPE_BLEND_STATE,   INTERFACE_CONTAINER_TYPE_DEPTH_STENCIL,
            INTERFACE_CONTAINER_TYPE_RASTER_STATE,  INTERFACE_CONTAINER_TYPE_NONE,
            INTERFACE_CONTAINER_TYPE_SCRIPT,
        };

        constexpr EditAndOkWindow RESIZE_POPUP = {"EDITOR_RESIZE_CONTAINER", 250.f, 36.f, 200.f,
                                                  "Pixel size (0 for unlimited)", true};

        // The count only rises, so a closed container's name is not given out again: components
        // are retrieved by name, and a repeated name could return one already in use.
        unsigned int& containerCounter()
        {
            static unsigned int counter = 0;
            return counter;
        }

        void addViewMenu(InterfaceContainerManipulator* container, qvWinUi::ToolBar* bar)
        {
            qvWinUi::ToolBar::Item* view = bar->addItem("View", {});
            if (view == nullptr || view->getContextMenu() == nullptr)
                return;
            qvWinUi::ContextMenu* menu = view->getContextMenu();
            menu->setWidth(CommonWindowInit::MENU_WIDTH);
            // The entries keep the bare container pointer; the bar that carries this menu is
            // erased in the container's destructor.
            for (INTERFACE_CONTAINER_TYPE type : VIEW_MENU)
            {
                if (type == INTERFACE_CONTAINER_TYPE_NONE)
                    menu->addSeparator();
                else
                    menu->addItem(getInterfaceContainerTypeInfo(type).menuEntry,
                                  [container, type]() { container->setAs(type); });
            }
        }

        // The four "Add container" entries: a point two pixels outside the container's side, the other
        // coordinate at the click, where the tab inserts the new container.
        void addContainerBeside(InterfaceContainerManipulator* container, qvWinUi::Component* title,
                                const qvWinUi::ClickEventData& click, CommonWindowInit::EDGE side)
        {
            qvWinUi::Component* window = container->getContainer();
            qvWinUi::Component* tab = window->getParentComponent();
            if (tab == nullptr)
                return;
            const qvMaths::Rectangle area = window->getAreaInParent();
            // The click is relative to the title, whereas insertContainerAt measures in the tab's
            // coordinates; the conversion goes through absolute ones.
            qvMaths::Point point = tab->getCoordRelativeFromAbsolute(title->getCoordAbsoluteFromRelative(click.position));
            // Only one coordinate is replaced. For a container at x 100, 200 wide, the left entry
            // gives x 98 and the right one x 302, while y stays at the click.
            switch (side)
            {
            case CommonWindowInit::EDGE_ABOVE: point.y = area.y - 2.f; break;
            case CommonWindowInit::EDGE_LEFT: point.x = area.x - 2.f; break;
            case CommonWindowInit::EDGE_RIGHT: point.x = area.x + area.width + 2.f; break;
            case CommonWindowInit::EDGE_BELOW: point.y = area.y + area.height + 2.f; break;
            }
            CommonWindowInit::insertContainerAt(tab, point);
        }

        void showResizePopup(InterfaceContainerManipulator* container, qvWinUi::Component* title,
                             const qvWinUi::ClickEventData& click, bool columns)
        {
            // The pop-up is shared by both directions and by the containers; columns tells the
            // button which size it sets.
            const EditAndOkParts parts = getEditAndOkWindow(RESIZE_POPUP);
            // Replaced at every opening: the button acts on the container that opened the pop-up last.
            parts.ok->setButtonClickCallback([parts, container, columns](qvWinUi::Button*) {
                if (!InterfaceContainerCreatorInternals::applyFixedSize(container, parts.edit->getLabel(), columns))
                    return;
                parts.edit->setLabel("");
                parts.window->setVisibility(false);
            });
            popupEditAndOkWindow(parts, atPointOf(title, click.position));
        }
    }

    InterfaceContainerManipulator::InterfaceContainerManipulator(const qvMemory::StringView& name) : m_name(name) {}

    InterfaceContainerManipulator::~InterfaceContainerManipulator()
    {
        // The panel's destructor erases its own tree, which lies in the container window: it goes first.
        m_panel.reset();
        qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
        if (system == nullptr || system->getComponentManager() == nullptr)
            return;
        // The empty suffix is the window itself and comes last, after the bars and the title that
        // lie in it.
        for (const char* suffix : {"_LBAR", "_TITLE", "_RBAR", ""})
            system->getComponentManager()->erase(m_name + suffix);
    }

    void InterfaceContainerManipulator::setAs(INTERFACE_CONTAINER_TYPE type)
    {
        // Choosing the type already shown keeps the panel and its state instead of building it
        // again.
        if (type == m_type)
            return;
        if (!InterfaceCreators::hasCreator(type))
        {
            EditorLogger::getInstance()->log("Trying to create an interface from an unknown container type. Aborting.",
                                             "Editor");
            return;
        }
        std::unique_ptr<Interface> panel(InterfaceCreators::create(type));
        // A failure up to here returns before m_panel is touched, so the former panel and m_type
        // stay in place.
        if (panel == nullptr || panel->getRoot() == nullptr)
        {
            EditorLogger::getInstance()->log(qvMemory::String("Could not build the panel '") +
                                                 getInterfaceContainerTypeInfo(type).title + "'. Aborting.",
                                             "Editor");
            return;
        }
        // The new panel exists before the old one goes, so that trackers never lose their last listener
        // in between.
        m_panel = std::move(panel);
        qvWinUi::Component* root = m_panel->getRoot();
        // Row 1 across 3 columns: the cells below the title row that create() set up.
        if (qvWinUi::GridLayout* grid = gridLayoutOf(m_container))
            grid->addComponent(root, 0, 1, 3, 1, false, true);
        if (m_container->isInitialized())
            root->loadWithChildren();
        m_title->setLabel(m_panel->getTitle());
        m_panel->onPlaced();
        // Set last, so that a choice that failed can be tried again: the first test would
        // otherwise take it for the type already shown.
        m_type = type;
    }

    void InterfaceContainerManipulator::removeFromTab(InterfaceContainerManipulator* container)
    {
        if (container == nullptr)
            return;
        qvWinUi::Component* window = container->getContainer();
        qvWinUi::GridLayout* grid = gridLayoutOf(window->getParentComponent());
        // A window without a place in a grid leaves no cells to fill, so deleting the container is
        // enough.
        if (grid == nullptr || grid->getPlacement(window) == nullptr)
        {
            delete container;
            return;
        }
        // Span and area must be read now: removal drops the placement, and the delete erases the
        // window.
        const CellSpan freed = CellSpan::of(grid, window);
        const qvMaths::Rectangle area = window->getAreaInParent();
        // The grid lets go of the window before the destructor erases it. The gap is filled
        // afterwards, when the span is free, and one update covers the whole change.
        grid->removeComponent(window);
        delete container;
        // The shape in pixels, not the cell counts, decides which edges are tried first: a span of
        // one cell can still be wider than tall.
        fillFreedSpan(grid, freed, area.width > area.height);
        grid->update();
    }

    InterfaceContainerManipulator* InterfaceContainerManipulator::of(qvWinUi::Component* window)
    {
        // The cast is unchecked, so a window passed here must carry the pointer create() stored,
        // or no data, which gives null.
        return window != nullptr ? static_cast<InterfaceContainerManipulator*>(window->getData()) : nullptr;
    }

    // The caller receives a container that is loaded but hidden and not yet in a tab's grid: it
    // must place it and then show it, as insertContainerAt does. removeFromTab deletes it in the
    // end.
    InterfaceContainerManipulator* InterfaceContainerCreator::create()
    {
        const qvMemory::String name(("CONTAINER_" + std::to_string(containerCounter()++)).c_str());
        auto* container = new InterfaceContainerManipulator(name);

        qvWinUi::Component* window = uiComponents()->createOrRetrieve(name, qvWinUi::WINDOW);
        container->m_container = window;
        window->setData(container);
        auto* grid = static_cast<qvWinUi::GridLayout*>(window->setLayout(qvWinUi::GRID));
        // Two rows and three columns: row 0 holds the left bar, the title and the right bar at a
        // fixed height, row 1 the panel that setAs adds across all three columns.
        grid->setGridHeight(2);
        grid->setGridWidth(3);
        grid->setFixedSizeRow(0, InterfaceContainerManipulator::TITLE_HEIGHT);
        grid->setIgnoreInternalBorderCell(0, 0, true);

        auto* leftBar = static_cast<qvWinUi::ToolBar*>(part(name, "_LBAR", qvWinUi::TOOL_BAR));
        container->m_leftBar = leftBar;
        addViewMenu(container, leftBar);
        grid->addComponent(leftBar, 0, 0, 1, 1, false, true);

        auto* title = static_cast<qvWinUi::Static*>(part(name, "_TITLE", qvWinUi::STATIC));
        container->m_title = title;
        title->setAlignHorizontal(qvWinUi::ALIGNMENT::CENTER);
        title->setAlignVertical(qvWinUi::ALIGNMENT::CENTER);
        title->setClickCallback([container](qvWinUi::Component* clicked, const qvWinUi::ClickEventData& click) {
            InterfaceContainerCreator::onTitleClick(container, clicked, click);
        });
        grid->addComponent(title, 1, 0, 1, 1, false, true);

        auto* rightBar = static_cast<qvWinUi::ToolBar*>(part(name, "_RBAR", qvWinUi::TOOL_BAR));
        container->m_rightBar = rightBar;
        rightBar->setItemOrigin(qvWinUi::ALIGNMENT::BOTTOM_RIGHT);
        rightBar->addItem("x", [container]() { InterfaceContainerCreator::onClose(container); });
        grid->addComponent(rightBar, 2, 0, 1, 1, false, true);

        // Must precede the load, so that the window does not show before it has a place.
        window->setVisibleOnLoad(false);
        window->loadWithChildren();
        return container;
    }

    void InterfaceContainerCreator::onTitleClick(InterfaceContainerManipulator* container, qvWinUi::Component* title,
                                                 const qvWinUi::ClickEventData& click)
    {
        // Acts on the release of button 2 alone; a press or another button does nothing.
        if (click.button != 2 || click.pressed)
            return;
        qvWinUi::ContextMenu* menu = emptiedContextMenu("EDITOR_CONTAINER_TITLE_MENU");
        if (menu == nullptr)
            return;
        // The entries run after this call has returned, so click, a reference here, is captured by
        // value.
        menu->addItem("Set fixed pixel width", [container, title, click]() { onTitleFixedWidth(container, title, click); });
        menu->addItem("Set fixed pixel height",
                      [container, title, click]() { onTitleFixedHeight(container, title, click); });
        menu->addSeparator();
        const struct
        {
            const char* label;
            CommonWindowInit::EDGE side;
        } beside[] = {{"Add container above", CommonWindowInit::EDGE_ABOVE},
                      {"Add container left", CommonWindowInit::EDGE_LEFT},
                      {"Add container right", CommonWindowInit::EDGE_RIGHT},
                      {"Add container under", CommonWindowInit::EDGE_BELOW}};
        for (const auto& entry : beside)
        {
            const CommonWindowInit::EDGE side = entry.side;
            menu->addItem(entry.label, [container, title, click, side]() { addContainerBeside(container, title, click, side); });
        }
        popupMenuAt(menu, title, click.position);
    }

    void InterfaceContainerCreator::onTitleFixedWidth(InterfaceContainerManipulator* container,
                                                      qvWinUi::Component* title, const qvWinUi::ClickEventData& click)
    {
        showResizePopup(container, title, click, true);
    }

    void InterfaceContainerCreator::onTitleFixedHeight(InterfaceContainerManipulator* container,
                                                       qvWinUi::Component* title, const qvWinUi::ClickEventData& click)
    {
        showResizePopup(container, title, click, false);
    }

    void InterfaceContainerCreator::onClose(InterfaceContainerManipulator* container)
    {
        // The tab is the window's parent; its child at index 1 is null when this container is the
        // only one.
        qvWinUi::Component* tab = container->getContainer()->getParentComponent();
        // The last container of a tab stays.
        if (tab == nullptr || tab->getChild(1) == nullptr)
            return;
        qvWinUi::NotificationPositionDescriptor position;
        position.relativeTo = container->getContainer();
        position.popupAnchor = qvWinUi::TOP_RIGHT;
        position.targetAnchor = qvWinUi::TOP_RIGHT;
        qvWinUi::PopupYesNoDescriptor popup;
        popup.text = "Closing this container, are you sure ?";
        // Deletion waits for the answer: until then the container and its place in the tab are
        // untouched.
        popup.onYes = [container]() { InterfaceContainerManipulator::removeFromTab(container); };
        popup.flag = true;
        EditorPopups::showYesNo(position, popup);
    }

    qvWinUi::Component* InterfaceContainerCreatorInternals::getResizePopupWindow()
    {
        return getEditAndOkWindow(RESIZE_POPUP).window;
    }

    bool InterfaceContainerCreatorInternals::applyFixedSize(InterfaceContainerManipulator* container,
                                                            const qvMemory::StringView& text, bool columns)
    {
        // False means only that nothing was entered, and keeps the pop-up open; a window without a
        // placement returns true and lets it close.
        if (text.empty())
            return false;
        qvWinUi::Component* window = container->getContainer();
        qvWinUi::GridLayout* grid = gridLayoutOf(window->getParentComponent());
        if (grid == nullptr || grid->getPlacement(window) == nullptr)
            return true;
        const CellSpan span = CellSpan::of(grid, window);
        const GRID_AXIS axis = columns ? GRID_AXIS_X : GRID_AXIS_Y;
        const int64_t asked = parseLeadingInteger(text);
        // A minus sign is dropped: -120 counts as 120 pixels.
        const float pixels = float(asked < 0 ? -asked : asked);
        // The size asked for is shared among the tracks the window covers: 300 pixels over 3
        // columns give 100 each, provided 300 is not below MINIMUM_FIXED_SIZE. Zero bypasses that
        // minimum, since the pop-up offers it as "unlimited".
        const float each = pixels == 0.f ? 0.f : std::max(pixels, MINIMUM_FIXED_SIZE) / float(span.size[axis]);
        // A track runs through the whole grid, so other containers in the same columns or rows are
        // affected too.
        for (uint32_t track = span.start[axis]; track < span.end(axis); ++track)
        {
            if (columns)
                grid->setFixedSizeCol(track, each);
            else
                grid->setFixedSizeRow(track, each);
        }
        grid->update();
        return true;
    }
}
