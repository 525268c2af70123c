/*
 * Builds the chooser windows, places them beside whatever opened them and runs the opener's
 * callbacks when a button is pressed. create wires one manipulator to its window, list and two
 * buttons; an opener then fills in the callbacks and calls showNear. A press on a button comes
 * back through onPress to onOk or onCancel, which read the list's selection, hand its label to the
 * callback and hide the window. Hiding destroys nothing, so the same window serves the next
 * opener.
 */
#include <qvEditor/panels/PopupList.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/PopupPlacement.h>
#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <memory>
#include <vector>

namespace qvEditor
{
    namespace
    {
        constexpr uint32_t GRID_SIZE = 100;
        constexpr float INNER_BORDER = 3.f;
        // No bound on that side.
        constexpr float UNLIMITED = -1.f;
        // Between the opener and the chooser, so that the opener stays in sight.
        constexpr float OPENER_GAP = 4.f;

        // The component must be a list box, since the cast is unchecked. No selection gives an
        // empty view, which onOk takes as nothing chosen.
        qvMemory::StringView selectedLabel(qvWinUi::Component* list)
        {
            qvWinUi::ListBox::Item* selection = static_cast<qvWinUi::ListBox*>(list)->getCurrentSelection();
            return selection != nullptr ? selection->getLabel() : qvMemory::StringView();
        }

        // Every manipulator made, freed only when the process ends: the windows' data and the buttons'
        // callbacks point to them for as long as the components exist.
        std::vector<std::unique_ptr<PopupListManipulator>>& manipulators()
        {
            static std::vector<std::unique_ptr<PopupListManipulator>> made;
            return made;
        }

        // Adapts a button handler to the click callback's signature. Only the event with pressed
        // set runs the action, so one that reports a release does not run it again.
        qvWinUi::ClickCallback onPress(PopupListManipulator* manipulator, void (*action)(PopupListManipulator*))
        {
            return [manipulator, action](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
                if (click.pressed)
                    action(manipulator);
            };
        }
    }

    PopupListManipulator* PopupListCreator::create(const char* name)
    {
        qvWinUi::ComponentManager* manager = qvWinUi::MainSystem::getInstance()->getComponentManager();
        // Held by pointer, so that the vector may grow without moving the manipulators whose
        // addresses were handed out earlier.
        manipulators().push_back(std::make_unique<PopupListManipulator>());
        PopupListManipulator* manipulator = manipulators().back().get();
        const qvMemory::String base(name);
        manipulator->window = manager->createOrRetrieve(base, qvWinUi::WINDOW);
        manipulator->window->setData(manipulator);
        manipulator->list = manager->createOrRetrieve(base + "LISTBOX", qvWinUi::LIST_BOX);
        manipulator->ok = manager->createOrRetrieve(base + "OK_BUTTON", qvWinUi::BUTTON);
        manipulator->cancel = manager->createOrRetrieve(base + "CANCEL_BUTTON", qvWinUi::BUTTON);

        qvWinUi::Component* window = manipulator->window;
        window->setSize(WIDTH, HEIGHT);
        window->setVisibleOnLoad(true);
        auto* grid = static_cast<qvWinUi::GridLayout*>(window->setLayout(qvWinUi::GRID));
        grid->setGridWidth(GRID_SIZE);
        grid->setGridHeight(GRID_SIZE);
        grid->setInternalBorderWidth(INNER_BORDER);
        grid->setInternalBorderHeight(INNER_BORDER);

        // Cells of the 100 by 100 grid: the list fills rows 0 to 92 and the buttons rows 93 to 98.
        // "Ok" spans columns 14 to 49 and "Cancel" 54 to 89, which leaves four columns between
        // them.
        grid->addComponent(manipulator->list, 0, 0, 100, 93, false, true);
        manipulator->ok->setLabel("Ok");
        manipulator->ok->setMaxSize(UNLIMITED, BUTTON_HEIGHT);
        grid->addComponent(manipulator->ok, 14, 93, 36, 6, false, true);
        manipulator->cancel->setLabel("Cancel");
        manipulator->cancel->setMaxSize(UNLIMITED, BUTTON_HEIGHT);
        grid->addComponent(manipulator->cancel, 54, 93, 36, 6, false, true);

        manipulator->ok->setClickCallback(onPress(manipulator, &PopupListCreator::onOk));
        manipulator->cancel->setClickCallback(onPress(manipulator, &PopupListCreator::onCancel));
        return manipulator;
    }

    void PopupListCreator::showNear(PopupListManipulator* manipulator, qvWinUi::Component* opener)
    {
        if (manipulator == nullptr || manipulator->window == nullptr)
            return;
        qvWinUi::Component* window = manipulator->window;
        qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
        // Without the utilities there is no work area to fit into: the placing is skipped and the
        // window is shown where it stands.
        qvWinUi::ComponentUtils* utils = system != nullptr ? system->getComponentUtils() : nullptr;
        if (utils != nullptr)
        {
            qvMaths::Rectangle openerArea;
            if (opener != nullptr)
                openerArea = opener->getAreaInScreen();
            else
            {
                const qvMaths::Point pointer = qvWinUi::CursorUtils::getCursorPosition();
                // An empty rectangle at the pointer stands in for the opener's area, so both cases
                // share the placing below.
                openerArea = qvMaths::Rectangle(pointer.x, pointer.y, 0.f, 0.f);
            }
            // Placed by its whole frame, which stands out of the client area by the frame's borders (the title
            // bar on top, equal edges left and right), so that the frame neither covers the opener nor leaves
            // the work area.
            const qvMaths::Rectangle client = window->getAreaInParent();
            const qvMaths::Point extents = window->getBorderExtents();
            const float left = extents.x / 2.f;
            const float top = window->getBorderExtent(qvWinUi::BORDER_TOP);
            const qvMaths::Rectangle placed = qvWinUi::PopupPlacement::besideOpener(
                openerArea, client.width + extents.x, client.height + extents.y, OPENER_GAP, utils->getWorkArea());
            // besideOpener gives the frame's corner, while the position set here is the client
            // area's, hence the shift. With border extents of 16 by 39 and a top of 31, a 200 by
            // 400 client is placed as 216 by 439; a frame at (500, 100) puts the client at (508,
            // 131).
            window->setPositionInScreen(qvMaths::Point(placed.x + left, placed.y + top));
        }
        window->setVisibility(true);
    }

    void PopupListCreator::onOk(PopupListManipulator* manipulator)
    {
        // With no callback set, "Ok" does nothing and the window stays open.
        if (!manipulator->onChoice)
            return;
        // The label is copied: the choice may change the list.
        const qvMemory::String label(selectedLabel(manipulator->list));
        // Nothing selected: the window stays open for the user to pick or cancel.
        if (label.empty())
            return;
        // The callback runs while the window is still visible; the hiding comes after it returns.
        manipulator->onChoice(label);
        manipulator->window->setVisibility(false);
    }

    void PopupListCreator::onCancel(PopupListManipulator* manipulator)
    {
        // Unlike "Ok", "Cancel" closes the window with or without a callback or a selection.
        if (manipulator->onCancel)
        {
            const qvMemory::String label(selectedLabel(manipulator->list));
            manipulator->onCancel(label);
        }
        manipulator->window->setVisibility(false);
    }
}
