/*
 * Covers how RelativeLayout places components beside one another, follows changes of their
 * anchors, and reads and writes its placements as nodes. Adding a component stores a placement
 * that may point to an anchor's placement, which in turn lists its dependants; positions are then
 * derived along these links. The tests check both the stored links and the resulting areas,
 * including anchors that arrive late, disappear or would form a cycle.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/layouts/RelativeLayout.h>
#include <QuenvarExport/Node.h>

using namespace qvWinUi;

// Gives each test a visible parent window with an empty relative layout. Visibility matters: a
// layout whose parent was never shown stores placements without moving anything, so the area
// checks would see the old values.
class RelativeTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        parent = window("parent");
        layout = static_cast<RelativeLayout*>(parent->setLayout(RELATIVE));
        parent->setVisibility(true);
    }

    static qvMaths::Rectangle area(Component* c) { return c->getAreaInParent(); }

    Component* parent = nullptr;
    RelativeLayout* layout = nullptr;
};

TEST_F(RelativeTest, UpdateBeforeLoadChangesNothing)
{
    Component* other = window("other");
    RelativeLayout* idle = static_cast<RelativeLayout*>(other->setLayout(RELATIVE));
    Component* a = window("a");
    idle->addComponent(a, qvMaths::Rectangle(1, 2, 3, 4));
    // The window keeps the x and width it had before, not the 1 and 3 asked for, because its
    // parent was never made visible.
    EXPECT_EQ(200.f, area(a).x);
    EXPECT_EQ(100.f, area(a).width);
}

TEST_F(RelativeTest, LeftGapAndAnchorOrigin)
{
    Component* a = window("a");
    Component* b = window("b");
    Component* c = window("c");
    layout->addComponent(a, qvMaths::Rectangle(100, 10, 60, 20));
    b->setSize(50, 20);
    layout->addComponent(b, qvMaths::Rectangle(5, 3, 50, 20), LEFT, a);
    // For LEFT, the x of the given area is the gap between the two components: 100 - 5 - 50 = 45.
    // Its y is added to the anchor's top: 10 + 3 = 13.
    EXPECT_EQ(45.f, area(b).x);
    EXPECT_EQ(13.f, area(b).y);
    layout->addComponent(c, qvMaths::Rectangle(7, 7, 10, 10), NO_RELATION, a);
    // NO_RELATION with an anchor puts the component on the anchor's origin and ignores the 7, 7 of
    // its area.
    EXPECT_EQ(100.f, area(c).x);
    EXPECT_EQ(10.f, area(c).y);
    // Re-adding with the same anchor updates in place.
    layout->addComponent(b, qvMaths::Rectangle(15, 3, 50, 20), LEFT, a);
    EXPECT_EQ(35.f, area(b).x);
    EXPECT_EQ(a, layout->getComponentAt(0));
    EXPECT_EQ(nullptr, layout->getComponentAt(3));
    // Two dependants, b and c: adding b again has not listed it twice.
    EXPECT_EQ(1u, layout->getPlacement(a)->dependants.size() - 1);
}

TEST_F(RelativeTest, AnchorAddedAfterItsDependant)
{
    Component* a = window("a");
    Component* b = window("b");
    layout->addComponent(b, qvMaths::Rectangle(5, 0, 30, 30), RIGHT, a);
    // Naming an unplaced component as anchor gives it an empty placeholder at the origin, so b
    // lands at 0 + 0 + 5.
    EXPECT_EQ(0.f, area(a).x);
    EXPECT_EQ(0.f, area(a).width);
    EXPECT_EQ(5.f, area(b).x);
    layout->addComponent(a, qvMaths::Rectangle(20, 40, 60, 10));
    EXPECT_EQ(20.f, area(a).x);
    // Placing the anchor for real moves its dependant without b being added again: 20 + 60 + 5 =
    // 85. The check on the link below shows that b follows the anchor's current placement.
    EXPECT_EQ(85.f, area(b).x);
    EXPECT_EQ(40.f, area(b).y);
    EXPECT_EQ(layout->getPlacement(a), layout->getPlacement(b)->anchor);
}

TEST_F(RelativeTest, RemovingAnAnchorFreesItsDependants)
{
    Component* a = window("a");
    Component* b = window("b");
    layout->addComponent(a, qvMaths::Rectangle(100, 100, 10, 10));
    layout->addComponent(b, qvMaths::Rectangle(6, 8, 10, 10), BOTTOM, a);
    layout->removeComponent(a);
    EXPECT_EQ(nullptr, layout->getPlacement(a));
    EXPECT_EQ(nullptr, layout->getPlacement(b)->anchor);
    // The relation is reset together with the anchor, so the area of b now reads as a plain
    // position in the parent.
    EXPECT_EQ(NO_RELATION, layout->getPlacement(b)->position);
    EXPECT_EQ(6.f, area(b).x);
    EXPECT_EQ(8.f, area(b).y);
}

// An anchor known only through its placeholder is a child of the parent like any placed component, so that
// erasing it takes the placeholder out instead of leaving the layout a freed component to place.
TEST_F(RelativeTest, ErasingAPlaceholderAnchorFreesItsDependants)
{
    Component* a = window("a");
    Component* b = window("b");
    layout->addComponent(b, qvMaths::Rectangle(6, 8, 10, 10), RIGHT, a);
    EXPECT_EQ(parent, a->getParentComponent());
    system->getComponentManager()->erase("a");
    EXPECT_EQ(nullptr, layout->getPlacement(b)->anchor);
    EXPECT_EQ(b, layout->getComponentAt(0));
    EXPECT_EQ(nullptr, layout->getComponentAt(1));
    // A further update must work from the remaining placement alone and leave b at its own 6, 8.
    layout->update();
    EXPECT_EQ(6.f, area(b).x);
    EXPECT_EQ(8.f, area(b).y);
}

TEST_F(RelativeTest, SelfAndCyclicLinksAreRefused)
{
    Component* a = window("a");
    Component* b = window("b");
    layout->addComponent(a, qvMaths::Rectangle(0, 0, 10, 10), RIGHT, a);
    // The refusal comes before anything is stored, so a has no placement at all.
    EXPECT_EQ(nullptr, layout->getPlacement(a));
    EXPECT_EQ("Impossible to link component 'a' to 'a' as it would be placed relative to itself. Aborting.",
              logger.entries.back().message);
    layout->addComponent(a, qvMaths::Rectangle(0, 0, 10, 10));
    layout->addComponent(b, qvMaths::Rectangle(0, 0, 10, 10), RIGHT, a);
    // b already hangs on a, so hanging a on b would close a circle. The call is refused and a
    // keeps its earlier placement without anchor.
    layout->addComponent(a, qvMaths::Rectangle(0, 0, 10, 10), LEFT, b);
    EXPECT_EQ("Impossible to link component 'a' to 'b' as it would be placed relative to itself. Aborting.",
              logger.entries.back().message);
    EXPECT_EQ(nullptr, layout->getPlacement(a)->anchor);
    layout->update();
    EXPECT_EQ(10.f, area(b).x);
}

TEST_F(RelativeTest, DescriptionEntriesRoundTrip)
{
    Component* a = window("a");
    Component* b = window("b");
    layout->addComponent(a, qvMaths::Rectangle(1, 2, 30, 40));
    layout->addComponent(b, qvMaths::Rectangle(5, 6, 7, 8), TOP_RIGHT, a);
    qvExport::Node entries;
    layout->exportComponentsNodeEntry(&entries);

    Component* copyParent = window("copyParent");
    RelativeLayout* copy = static_cast<RelativeLayout*>(copyParent->setLayout(RELATIVE));
    // Entries refer to components by name, so the copy places the same a and b instead of creating
    // new ones. Placing them here also moves them to the new parent, as the last check shows.
    copy->processComponentsNodeEntry(&entries);
    const RelativeLayout::Placement* placedB = copy->getPlacement(b);
    ASSERT_NE(nullptr, placedB);
    EXPECT_EQ(TOP_RIGHT, placedB->position);
    EXPECT_EQ(a, placedB->anchor->component);
    EXPECT_EQ(7.f, placedB->area.width);
    EXPECT_EQ(2.f, copy->getPlacement(a)->area.y);
    EXPECT_EQ(copyParent, b->getParentComponent());
}

TEST_F(RelativeTest, DescriptionEntryErrors)
{
    qvExport::Node notArray;
    notArray.setAsInt(3);
    layout->processComponentsNodeEntry(&notArray);
    qvExport::Node entries;
    entries.addElement()->addMember("name")->setAsString("ghost");
    qvExport::Node* badPosition = entries.addElement();
    // This name belongs to an existing window, so the lookup succeeds and the position is what
    // gets rejected.
    badPosition->addMember("name")->setAsString("parent");
    badPosition->addMember("position")->setAsString("UNKNOWN");
    // A name of the wrong type ends the reading, whereas an unknown component or position just
    // skips its entry. The element after it would otherwise add a fifth message about a component
    // not found.
    entries.addElement()->addMember("name")->setAsInt(1);
    entries.addElement()->addMember("name")->setAsString("never read");
    layout->processComponentsNodeEntry(&entries);
    const std::vector<std::string> expected = {
        "Components were not provided in an array. Aborting.",
        "Component not found : ghost",
        "Relative position incorrect : UNKNOWN",
        "Lacking or wrong type entry, required list is : 'name' (string), 'relativeTo' (string), 'position' (string).",
    };
    EXPECT_EQ(expected, messages());
    EXPECT_EQ("RelativeLayout::processComponentNodeEntry", logger.entries[0].source);
}
