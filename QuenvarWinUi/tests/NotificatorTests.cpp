/*
 * Checks the popup position arithmetic, the behaviour of popups without the Win32 system, and how
 * layouts cope with erased components. The position is computed by a static function from plain
 * numbers, so that test needs no fixture. The other two use the fixture's system, the last one
 * erasing components through the manager rather than through the layout that placed them.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/Notificator.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/layouts/RelativeLayout.h>

using namespace qvWinUi;

TEST(Notificator, PopupPositionOnTheTargetArea)
{
    NotificationPositionDescriptor position;
    position.offset = qvMaths::Point(1, 2);
    struct Case
    {
        RELATIVE_POSITION target, popup;
        float x, y;
    };
    // Target area (100, 50, 200, 100); popup 40 x 20.
    const Case cases[] = {
        {LEFT, LEFT, 101, 92},
        {BOTTOM_RIGHT, BOTTOM_RIGHT, 261, 132},
        {TOP, BOTTOM, 181, 32},
        {NO_RELATION, TOP_LEFT, 1, 2},
        {RIGHT, TOP_RIGHT, 261, 102},
    };
    for (const Case& test : cases)
    {
        position.targetAnchor = test.target;
        position.popupAnchor = test.popup;
        // The popup's anchor point is laid on the target's anchor point, then the offset is added.
        // For TOP with BOTTOM, x is 100 + 100 - 20 + 1 = 181 and y is 50 - 20 + 2 = 32. With
        // NO_RELATION as target the area is ignored and the offset alone remains.
        const qvMaths::Point corner = Notificator::computePopupPosition(position, 40, 20, 100, 50, 200, 100);
        EXPECT_EQ(test.x, corner.x) << test.target << " " << test.popup;
        EXPECT_EQ(test.y, corner.y) << test.target << " " << test.popup;
    }
}

TEST_F(UiTest, PopupsNeedTheWinApiSystem)
{
    bool called = false;
    PopupYesNoDescriptor yesNo;
    yesNo.onYes = [&called] { called = true; };
    yesNo.onNo = [&called] { called = true; };
    // Both calls must simply return here: no question is asked, so neither answer callback may
    // run.
    Notificator::popup(NotificationPositionDescriptor(), yesNo);
    Notificator::popup(NotificationPositionDescriptor(), PopupCustomDescriptor());
    EXPECT_FALSE(called);
}

TEST_F(UiTest, ErasingPlacedComponentsLeavesTheLayoutsSound)
{
    Component* parent = window("parent");
    GridLayout* grid = static_cast<GridLayout*>(parent->setLayout(GRID));
    grid->setGridWidth(2);
    grid->setGridHeight(1);
    Component* a = window("a");
    Component* b = window("b");
    grid->addComponent(a, 0, 0, 1, 1, true, false);
    grid->addComponent(b, 1, 0, 1, 1, false, false);
    parent->setVisibility(true);
    system->getComponentManager()->erase("a");
    // The component is gone, so its pointer serves as a lookup key and must not be dereferenced.
    // The remaining placement moves down to index 0.
    EXPECT_EQ(nullptr, grid->getPlacement(a));
    EXPECT_EQ(b, grid->getComponentAt(0u));
    EXPECT_EQ(1u, parent->getChildCount());
    grid->update();

    Component* other = window("other");
    RelativeLayout* relative = static_cast<RelativeLayout*>(other->setLayout(RELATIVE));
    Component* anchor = window("anchor");
    Component* dependant = window("dependant");
    relative->addComponent(anchor, qvMaths::Rectangle(10, 10, 5, 5));
    relative->addComponent(dependant, qvMaths::Rectangle(1, 1, 5, 5), RIGHT, anchor);
    other->setVisibility(true);
    system->getComponentManager()->erase("anchor");
    EXPECT_EQ(nullptr, relative->getPlacement(dependant)->anchor);
    // Without its anchor the dependant falls back to its own x of 1; beside the anchor it stood at
    // 10 + 5 + 1 = 16.
    EXPECT_EQ(1.f, dependant->getAreaInParent().x);

    system->getComponentManager()->erase("parent");
    // Erasing a parent does not erase its children: b survives, detached and no longer
    // initialised.
    EXPECT_EQ(nullptr, b->getParentComponent());
    EXPECT_FALSE(b->isInitialized());
}
