/*
 * These tests drive components through the UiTest fixture, which supplies the toolkit in system, a
 * logger that keeps its entries, and helpers that create named components. Calls made on the
 * recorded windows land as text in the shared journal, so order can be checked as plainly as
 * values. Tests that look at the journal clear it just before the step they measure, because
 * showing a component already writes to it. The rest covers size limits, parent links, close
 * callbacks, export and import, the name registry and type names.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentType.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>

using namespace qvWinUi;

TEST_F(UiTest, NewComponentDefaults)
{
    // Other expectations build on these defaults: -1 stands for no limit or no ratio, and the 100
    // by 100 size is what a layout sees before it has sized a component.
    Component* c = window("c");
    const qvMaths::Rectangle area = c->getAreaInParent();
    EXPECT_EQ(200.f, area.x);
    EXPECT_EQ(200.f, area.y);
    EXPECT_EQ(100.f, area.width);
    EXPECT_EQ(100.f, area.height);
    EXPECT_EQ(-1.f, c->getMinWidth());
    EXPECT_EQ(-1.f, c->getMaxHeight());
    EXPECT_EQ(-1.f, c->getRatio());
    EXPECT_TRUE(c->getComponentName() == "c");
    EXPECT_TRUE(c->getVisibleOnLoad());
    EXPECT_FALSE(c->isInitialized());
    EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(nullptr, c->getParentComponent());
    EXPECT_EQ(0u, c->getZDepth());
}

// Rows are minimum, maximum, ratio, requested size, expected size. In the first, width 50 rises to
// the minimum 80 and height 50 drops to the maximum 40. The ratio is width over height and shrinks
// the side that is too long: with ratio 2, 100x100 becomes 100x50, while 300x100 becomes 200x100.
// A -1 leaves that side alone.
TEST_F(UiTest, SizingRules)
{
    struct Case
    {
        float minW, minH, maxW, maxH, ratio, w, h, expectW, expectH;
    };
    const Case cases[] = {
        {80, -1, -1, 40, -1, 50, 50, 80, 40},
        {-1, -1, -1, -1, 2, 100, 100, 100, 50},
        {-1, -1, -1, -1, 2, 300, 100, 200, 100},
        {-1, -1, 120, -1, -1, 300, 10, 120, 10},
    };
    int index = 0;
    for (const Case& test : cases)
    {
        Component* c = window(("sized" + std::to_string(index++)).c_str());
        c->setMinSize(test.minW, test.minH);
        c->setMaxSize(test.maxW, test.maxH);
        c->setRatio(test.ratio);
        c->setSize(test.w, test.h);
        // The index was already raised when the name was built, so a failure in the first row
        // prints 1.
        EXPECT_EQ(test.expectW, c->getWidth()) << index;
        EXPECT_EQ(test.expectH, c->getHeight()) << index;
    }
}

TEST_F(UiTest, AreaInParentPassesTheClampedSizeAndSkipsRepeats)
{
    Component* c = window("c");
    c->setMaxSize(50, -1);
    c->setVisibility(true);
    // Showing the window is journaled as well; without this the single-call check below would
    // count it.
    journal().calls.clear();
    c->setAreaInParent(qvMaths::Rectangle(10, 20, 300, 40));
    ASSERT_EQ(1u, journal().calls.size());
    // The window gets the stored size, not the one asked for.
    EXPECT_EQ("setArea c 10 20 50 40", journal().calls[0]);
    journal().calls.clear();
    // Handing back the stored area, 10 20 50 40, changes nothing, so the window must not be called
    // again.
    c->setAreaInParent(c->getAreaInParent());
    EXPECT_TRUE(journal().calls.empty());
}

// Moving a loaded component without a parent unloads its subtree from the deepest child up, then
// loads it from the top down, so a parent is loaded before its children. Visibility is applied
// last.
TEST_F(UiTest, ReparentingLoadedTopLevelComponentReloadsIt)
{
    Component* parent = window("parent");
    Component* child = window("child");
    Component* grandChild = window("grandChild");
    grandChild->setParentComponent(child, true);
    child->setVisibility(true);
    // Only child was shown, yet its own child must be loaded with it; otherwise the unload order
    // below would prove nothing.
    ASSERT_TRUE(grandChild->isInitialized());
    journal().calls.clear();

    child->setParentComponent(parent, true);
    const std::vector<std::string> expected = {"unload grandChild", "unload child", "load child", "load grandChild",
                                               "setVisible child true"};
    EXPECT_EQ(expected, journal().calls);
    // Depth counts ancestors and follows a move through the whole subtree: parent is at 0, so
    // child goes to 1 and grandChild to 2.
    EXPECT_EQ(1u, child->getZDepth());
    EXPECT_EQ(2u, grandChild->getZDepth());

    // Not shown when it is not visible on load.
    Component* hidden = window("hidden");
    hidden->setVisibility(true);
    hidden->setVisibleOnLoad(false);
    journal().calls.clear();
    hidden->setParentComponent(parent, true);
    EXPECT_EQ("setVisible hidden false", journal().calls.back());

    // A component that had a parent ends unloaded.
    child->setParentComponent(hidden, true);
    // Unlike the first move, child already had a parent here, so it is not loaded again. The check
    // after it uses the index rule for a component that is not a child: the child count is
    // returned, which shows that child left the old parent's list.
    EXPECT_FALSE(child->isInitialized());
    EXPECT_EQ(parent->getChildCount(), parent->getChildIndex(child));
}

// The index of a component that is not a child equals the child count, here 1, one past the last
// valid index 0. Removing at that index must leave the list alone, so a failed lookup can be
// passed straight on.
TEST_F(UiTest, RemoveChildOutOfRangeDoesNothing)
{
    Component* parent = window("parent");
    Component* a = window("a");
    Component* stranger = window("stranger");
    parent->addChild(a, true);
    EXPECT_EQ(1u, parent->getChildIndex(stranger));
    parent->removeChild(parent->getChildIndex(stranger));
    EXPECT_EQ(1u, parent->getChildCount());
    parent->removeChild(a);
    EXPECT_EQ(0u, parent->getChildCount());
    EXPECT_EQ(nullptr, a->getParentComponent());
}

// With no callback a close request is accepted. In the last step the global callback says true and
// the component's own says false, so the false can only come from its own.
TEST_F(UiTest, CloseRequestChoosesOwnThenGlobalCallback)
{
    auto* c = static_cast<qvTestSupport::RecordedWindow*>(window("c"));
    EXPECT_TRUE(c->closeRequest());
    system->getInputSystem()->setCloseCallback([](Component*) { return false; });
    EXPECT_FALSE(c->closeRequest());
    system->getInputSystem()->setCloseCallback([](Component*) { return true; });
    c->setCloseCallback([](Component*) { return false; });
    EXPECT_FALSE(c->closeRequest());
}

// Descendants are written as one flat list, level by level: A and B come before A1, where a
// depth-first walk would give A, A1, B.
TEST_F(UiTest, InterfaceDescriptionExportOrder)
{
    Component* root = window("root");
    Component* a = window("A");
    Component* b = window("B");
    Component* a1 = window("A1");
    root->addChild(a, true);
    root->addChild(b, true);
    a->addChild(a1, true);
    qvExport::Node node;
    root->exportClassToTree(&node);
    qvExport::Node* children = node.getMemberValue("children");
    ASSERT_NE(nullptr, children);
    ASSERT_EQ(3u, children->getArraySize());
    const char* expected[] = {"A", "B", "A1"};
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_TRUE(children->getArrayElement(i)->getMemberValue("name")->getValueAsString() == expected[i]) << i;
    EXPECT_EQ(nullptr, node.getMemberValue("layouts"));
}

TEST_F(UiTest, ComponentDescriptionKeysInOrder)
{
    Component* c = create<Component>("b", BUTTON);
    c->setLabel("Go");
    c->setMinSize(120, -1);
    c->setRatio(2);
    qvExport::Node node;
    c->exportIntrospection(&node);
    const char* expected[] = {"name", "type", "label", "enabled", "visibleOnLoad", "minSize", "ratio"};
    // The exact count also proves that unset values, such as the maximum size, get no key.
    ASSERT_EQ(7u, node.getMemberCount());
    for (unsigned int i = 0; i < 7; ++i)
        EXPECT_TRUE(node.getMemberKey(i) == expected[i]) << i;
    EXPECT_TRUE(node.getMemberValue("type")->getValueAsString() == "BUTTON");
    // The stored flag is written: the component is not loaded, yet it is enabled.
    EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(node.getMemberValue("enabled")->getValueAsBool());
    EXPECT_EQ(nullptr, node.getMemberValue("minSize.y"));
    EXPECT_EQ(nullptr, node.getMemberValue("maxSize"));
}

// A missing or wrongly typed value keeps the default: minSize has no y and ratio is text, so both
// stay at -1. The new minimum acts at once, raising the default width from 100 to 120.
TEST_F(UiTest, ImportReadsCommonKeys)
{
    Component* c = window("c");
    qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(
        R"({"label": "Hello", "enabled": false, "visibleOnLoad": false, "minSize": {"x": 120}, "ratio": "no"})");
    ASSERT_FALSE(parsed.failed);
    c->importClassFromTree(parsed.root.get());
    EXPECT_TRUE(c->getLabel() == "Hello");
    EXPECT_FALSE(c->getVisibleOnLoad());
    EXPECT_EQ(120.f, c->getMinWidth());
    EXPECT_EQ(-1.f, c->getMinHeight());
    EXPECT_EQ(120.f, c->getWidth());
    EXPECT_EQ(-1.f, c->getRatio());
    // A component that is not loaded reports itself disabled anyway, so it is shown first to make
    // the result depend on the imported flag.
    c->setVisibility(true);
    EXPECT_FALSE(c->isEnabled());
}

TEST_F(UiTest, ComponentManagerRegistry)
{
    ComponentManager* manager = system->getComponentManager();
    Component* button = manager->createOrRetrieve("a", BUTTON);
    ASSERT_NE(nullptr, button);
    // A name that is already registered wins over the requested type: the existing button comes
    // back, not a window.
    EXPECT_EQ(button, manager->createOrRetrieve("a", WINDOW));
    EXPECT_EQ(BUTTON, button->getComponentType());

    // An unknown type gives null and one log entry, and the name is not registered.
    EXPECT_EQ(nullptr, manager->createOrRetrieve("x", COMPONENT_TYPE(19)));
    ASSERT_EQ(1u, logger.entries.size());
    EXPECT_EQ("Tried to create a component with component type '19' which is unknown. Check implementation.",
              logger.entries[0].message);
    EXPECT_EQ("ComponentManager", logger.entries[0].source);
    EXPECT_EQ(nullptr, manager->get("x"));

    EXPECT_EQ(button, manager->getByIndex(0));
    EXPECT_EQ(nullptr, manager->getByIndex(1));
    manager->erase("nobody");
    EXPECT_EQ(button, manager->get("a"));
    manager->erase("a");
    EXPECT_EQ(nullptr, manager->get("a"));
}

// Erasing a parent does not cascade. The child stays in the registry and its parent link is reset
// to null.
TEST_F(UiTest, ErasingAParentLeavesChildrenRegistered)
{
    Component* parent = window("parent");
    Component* child = window("child");
    parent->addChild(child, true);
    system->getComponentManager()->erase("parent");
    EXPECT_EQ(child, system->getComponentManager()->get("child"));
    EXPECT_EQ(nullptr, child->getParentComponent());
}

TEST(ComponentTypeNames, BothWays)
{
    const std::pair<COMPONENT_TYPE, const char*> table[] = {
        {BUTTON, "BUTTON"},       {CHECK_BOX, "CHECK_BOX"},
        {COMBO_BOX, "COMBO_BOX"}, {EDIT_BOX, "EDIT_BOX"},
        {FILE_EXPLORER, "FILE_EXPLORER"}, {GROUP_BOX, "GROUP_BOX"},
        {IMAGE_DISPLAY, "IMAGE_DISPLAY"}, {LIST_BOX, "LIST_BOX"},
        {LOG_WIN, "LOG_WIN"},     {MULTI_LINE_EDIT, "MULTI_LINE_EDIT"},
        {PROGRESS_BAR, "PROGRESS_BAR"}, {SCROLL_BAR, "SCROLL_BAR"},
        {SLIDER, "SLIDER"},       {STATIC, "STATIC"},
        {TAB_WIN, "TAB_WIN"},     {TOOL_BAR, "TOOL_BAR"},
        {TREE_VIEW, "TREE_VIEW"}, {WINDOW, "WINDOW"},
    };
    for (const auto& entry : table)
    {
        EXPECT_TRUE(ComponentTypeUtils::enumToString(entry.first) == entry.second) << entry.second;
        EXPECT_EQ(entry.first, ComponentTypeUtils::stringToEnum(entry.second)) << entry.second;
    }
    // CONTEXT_MENU has no name of its own, so it does not survive a round trip: it is written as
    // UNKNOWN, which reads back as WINDOW.
    EXPECT_TRUE(ComponentTypeUtils::enumToString(CONTEXT_MENU) == "UNKNOWN");
    EXPECT_TRUE(ComponentTypeUtils::enumToString(COMPONENT_TYPE(42)) == "UNKNOWN");
    // WINDOW is the fallback for names without a match, and matching is case-sensitive, so
    // "button" falls through too.
    for (const char* other : {"UNKNOWN", "CONTEXT_MENU", "", "button"})
        EXPECT_EQ(WINDOW, ComponentTypeUtils::stringToEnum(other)) << other;
}
