/*
 * JSON text or files go through ContentLoader, and the tests check the components it registers,
 * the areas its layouts give them and the messages it logs. Components are found by name in the
 * manager, and layouts refer to them by those same names. A wrong declaration is expected to give
 * null and logged messages, which the tests compare word for word, so the logger's entries are
 * cleared between cases. Round-trip tests call TearDown and SetUp themselves to read exported text
 * with a new toolkit; component pointers from before that point must not be used afterwards.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentType.h>
#include <QuenvarWinUi/ContentLoader.h>
#include <QuenvarWinUi/controls/TabWindow.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/layouts/RelativeLayout.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarResources/ResourceManager.h>

#include <cstdio>
#include <fstream>

using namespace qvWinUi;

namespace
{
    // The children are a flat list without parent links; the layouts create the hierarchy. The
    // grid puts left and panel under main, and the relative layout puts ok and cancel under panel,
    // with cancel anchored to ok.
    const char* INTERFACE = R"({
        "element": {"name": "main", "type": "WINDOW", "width": 400, "height": 200},
        "children": [
            {"name": "left", "type": "STATIC", "alignHorizontal": "TOP_LEFT"},
            {"name": "panel", "type": "GROUP_BOX", "label": "Panel"},
            {"name": "ok", "type": "BUTTON", "label": "OK"},
            {"name": "cancel", "type": "BUTTON", "label": "Cancel"}
        ],
        "layouts": [
            {"type": "GRID", "parent": "main", "width": 2, "height": 1,
             "weightCols": [{"index": 0, "weight": 0.25}],
             "components": [
                {"x": 0, "y": 0, "width": 1, "height": 1, "name": "left"},
                {"x": 1, "y": 0, "width": 1, "height": 1, "name": "panel", "resizable": true}]},
            {"type": "RELATIVE", "parent": "panel",
             "components": [
                {"name": "ok", "area": {"x": 200, "y": 150, "width": 60, "height": 20}},
                {"name": "cancel", "relativeTo": "ok", "position": "LEFT",
                 "area": {"x": 10, "y": 0, "width": 60, "height": 20}}]}
        ]
    })";

    // This is the area the recorded window last got, relative to its parent, not the one the
    // component stores.
    qvMaths::Rectangle nativeArea(Component* c) { return qvTestSupport::UiJournal::instance().windows[c].area; }

    // The label is printed on failure, since several components are checked through this one
    // helper.
    void expectArea(const qvMaths::Rectangle& area, float x, float y, float w, float h, const char* what)
    {
        EXPECT_EQ(x, area.x) << what;
        EXPECT_EQ(y, area.y) << what;
        EXPECT_EQ(w, area.width) << what;
        EXPECT_EQ(h, area.height) << what;
    }
}

TEST_F(UiTest, InterfaceWithNestedLayoutsLoadsPlacesAndRoundTrips)
{
    Component* main = ContentLoader::processInterfaceSources(INTERFACE);
    ASSERT_NE(nullptr, main);
    // The streamed part is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(messages().empty()) << messages().front();
    ComponentManager* components = system->getComponentManager();
    Component* left = components->get("left");
    Component* panel = components->get("panel");
    Component* ok = components->get("ok");
    Component* cancel = components->get("cancel");
    ASSERT_TRUE(left && panel && ok && cancel);
    EXPECT_EQ(STATIC, left->getComponentType());
    EXPECT_EQ(main, panel->getParentComponent());
    EXPECT_EQ(panel, cancel->getParentComponent());
    // Main is at depth 0 and panel at 1, so a button placed in the panel is at 2.
    EXPECT_EQ(2u, cancel->getZDepth());

    main->setVisibility(true);
    // Column 0 has weight 0.25 of the 400 pixels, column 1 the zero-weight rest.
    expectArea(nativeArea(left), 0, 0, 100, 200, "left");
    // Column 0 takes 400 * 0.25 = 100 pixels, so the panel starts at x 100 and gets the remaining
    // 300.
    expectArea(nativeArea(panel), 100, 0, 300, 200, "panel");
    // The group box's layout area starts 10 in and below its (unmeasured) label.
    expectArea(nativeArea(ok), 210, 157, 60, 20, "ok");
    // LEFT of its anchor with the size it had before this update (100 wide); the next update uses 60.
    expectArea(nativeArea(cancel), 100, 157, 60, 20, "cancel");
    // The anchor is at x 210 and the gap is 10. The first pass used the default width: 210 - 10 -
    // 100 = 100. By now the stored width is 60, so this pass gives 210 - 10 - 60 = 140. The gap in
    // y is 0, so y stays at the anchor's 157.
    panel->getLayout()->update();
    expectArea(nativeArea(cancel), 140, 157, 60, 20, "cancel");

    const qvMemory::String first = qvExport::JsonExporter::exportObjectIntoString(main);

    // A fresh toolkit reads the text back and writes it the same.
    TearDown();
    // The test framework calls TearDown once more when the test ends, so a new SetUp has to follow
    // the manual one. Only the exported text carries over.
    SetUp();
    Component* reloaded = ContentLoader::processInterfaceSources(first);
    ASSERT_NE(nullptr, reloaded);
    EXPECT_TRUE(messages().empty());
    const qvMemory::String second = qvExport::JsonExporter::exportObjectIntoString(reloaded);
    // Comparing the two exports in full catches anything that is lost or reordered in loading,
    // without checking each property.
    EXPECT_EQ(std::string(first.getData(), first.getSize()), std::string(second.getData(), second.getSize()));
    auto* grid = static_cast<GridLayout*>(reloaded->getLayout());
    ASSERT_NE(nullptr, grid);
    EXPECT_NEAR(0.25f, grid->getWeightCol(0), 1e-6f);
    // The placement holds a resize handle only if the "resizable" flag survived export and reload.
    EXPECT_NE(nullptr, grid->getPlacement(system->getComponentManager()->get("panel"))->resizeHandles[0]);
}

// Each row has one mistake and must give null and exactly one message. The flag chooses whether
// the text is read as a layout or as a component declaration.
TEST_F(UiTest, LoaderMessages)
{
    struct Case
    {
        const char* text;
        bool layout;
        std::string message;
    };
    // This component already has a layout, so the row that declares a second one for it must be
    // refused.
    window("taken")->setLayout(GRID);
    const Case cases[] = {
        {R"([1])", false, "Component Declaration entry not an object."},
        {R"({"type": "BUTTON"})", false,
         "Component Declaration entry incomplete. 'name' field wrong format or not present."},
        {R"({"name": "n"})", false, "Component Declaration entry incomplete. 'type' field wrong format or not present."},
        {R"({"parent": "taken"})", true, "Layout Declaration entry incomplete. 'type' field wrong format or not present."},
        {R"({"type": "GRID"})", true, "Layout Declaration entry incomplete. 'parent' field wrong format or not present."},
        {R"({"type": "GRID", "parent": "nobody"})", true, "Layout's parent (nobody) not found. Aborting."},
        {R"({"type": "GRID", "parent": "taken"})", true,
         "Layout's parent (taken) aready had a layout. Not setting it again."},
        {R"({"type": "FLOW", "parent": "free"})", true, "Layout type unknown : FLOW"},
    };
    // It exists and has no layout, so the FLOW row can fail only on its unknown type.
    window("free");
    for (const Case& test : cases)
    {
        // Without this, messages of earlier rows would stay in the list and the comparison with a
        // single message would fail.
        logger.entries.clear();
        if (test.layout)
            EXPECT_EQ(nullptr, ContentLoader::processLayoutSources(test.text));
        else
            EXPECT_EQ(nullptr, ContentLoader::processComponentSources(test.text));
        EXPECT_EQ(std::vector<std::string>{test.message}, messages()) << test.text;
    }
    // The declaration with a name but no type must not leave a component registered, and the
    // refused second layout must not have removed the first.
    EXPECT_EQ(nullptr, system->getComponentManager()->get("n"));
    EXPECT_NE(nullptr, system->getComponentManager()->get("taken")->getLayout());

    logger.entries.clear();
    // A bare number reads as an unset root: neither an object nor an array.
    EXPECT_EQ(nullptr, ContentLoader::processInterfaceSources("3"));
    EXPECT_EQ(std::vector<std::string>{"Interface Declaration import error. This is not an object nor an array."},
              messages());
    EXPECT_EQ("ContentLoader::processInterfaceSources", logger.entries[0].source);
    // An interface needs an element or children, and layouts alone are not enough. When either
    // list is present it must be an array: a valid element does not rescue the declaration, and
    // the result is still null.
    const std::pair<const char*, const char*> interfaces[] = {
        {R"({"layouts": []})",
         "Interface Declaration entry incomplete. 'element' and 'children' field wrong format or not present."},
        {R"({"element": {"name": "e", "type": "WINDOW"}, "children": 4})",
         "Interface Declaration entry incomplete. 'children' field wrong format (not an array)."},
        {R"({"element": {"name": "e", "type": "WINDOW"}, "layouts": 4})",
         "Interface Declaration entry incomplete. 'layouts' field wrong format (not an array)."},
    };
    for (const auto& test : interfaces)
    {
        logger.entries.clear();
        EXPECT_EQ(nullptr, ContentLoader::processInterfaceSources(test.first));
        EXPECT_EQ(std::vector<std::string>{test.second}, messages()) << test.first;
    }
}

// A layout without components must still be exported with its type and load again without a
// message about missing components.
TEST_F(UiTest, EmptyLayoutReloadsWithoutComplaint)
{
    Component* root = window("root");
    root->setLayout(RELATIVE);
    const qvMemory::String text = qvExport::JsonExporter::exportObjectIntoString(root);
    TearDown();
    SetUp();
    Component* reloaded = ContentLoader::processInterfaceSources(text);
    ASSERT_NE(nullptr, reloaded);
    ASSERT_NE(nullptr, reloaded->getLayout());
    EXPECT_EQ(RELATIVE, reloaded->getLayout()->getType());
    EXPECT_TRUE(messages().empty());
}

// A null tree and a root of the wrong shape are reported differently. For "[1]" the array itself
// is accepted, and the complaint is about its element, which is not an object.
TEST_F(UiTest, TreeEntryMessages)
{
    EXPECT_EQ(nullptr, ContentLoader::processComponentTree(nullptr));
    EXPECT_EQ(nullptr, ContentLoader::processLayoutTree(nullptr));
    EXPECT_EQ(nullptr, ContentLoader::processInterfaceTree(nullptr));
    EXPECT_EQ(nullptr, ContentLoader::processLayoutSources("[1]"));
    EXPECT_EQ(nullptr, ContentLoader::processInterfaceSources("[1]"));
    const std::vector<std::string> expected = {
        "Given tree is empty. Aborting.", "Given tree is empty. Aborting.", "Given tree is empty. Aborting.",
        "Layout Declaration entry not an object.", "Interface Declaration entry not an object."};
    EXPECT_EQ(expected, messages());
    // The text was passed to processLayoutSources, yet the tree function is named as the source,
    // because the text version hands the parsed tree on to it.
    EXPECT_EQ("ContentLoader::processLayoutTree", logger.entries[3].source);
}

TEST_F(UiTest, SavedDeclarationLoadsBack)
{
    qvResources::ResourceManager::getInstance()->setWorkingPath("");
    // Relative to the working folder, which is the current folder here.
    const std::string path = "qvWinUiSaved.json";
    Component* saved = window("saved");
    saved->setLabel("Saved");
    ASSERT_TRUE(ContentLoader::saveObjectDeclaration(saved, qvMemory::StringView(path.data(), path.size())));
    // The name must be free before loading. Otherwise the component still registered, which
    // already has the right label, could satisfy the check below without the file being read.
    system->getComponentManager()->erase("saved");
    Component* loaded = ContentLoader::loadInterfaceDeclaration(qvMemory::StringView(path.data(), path.size()));
    ASSERT_NE(nullptr, loaded) << messages().front();
    EXPECT_TRUE(loaded->getLabel() == "Saved");
    std::remove(path.c_str());

    // Opening a file for writing does not create missing folders, so this fails, and the message
    // repeats the path as it was given.
    EXPECT_FALSE(ContentLoader::outputData("x", "no/such/folder/file.json"));
    EXPECT_EQ("Error when trying to open file saving : no/such/folder/file.json", logger.entries.back().message);
    EXPECT_EQ("ContentLoader", logger.entries.back().source);
}

// The text is not valid JSON. The six lines come from the shared input step, including separator
// entries with "-" as their source; the seventh comes from the calling function, which gives up. A
// change to either step shifts the indices used here.
TEST_F(UiTest, ParseErrorGivesSixLines)
{
    EXPECT_EQ(nullptr, ContentLoader::processComponentSources("[1,x]"));
    ASSERT_EQ(7u, logger.entries.size());
    const auto& e = logger.entries;
    EXPECT_EQ("", e[0].message);
    EXPECT_EQ("-", e[0].source);
    EXPECT_EQ("Object Declaration parse error :", e[1].message);
    EXPECT_EQ("ContentLoader::inputDataSources", e[1].source);
    EXPECT_EQ("Parsing error", e[2].message);
    EXPECT_EQ("-", e[3].source);
    // Only a fragment of this line is checked, so the rest of its wording can change without
    // breaking the test.
    EXPECT_NE(std::string::npos, e[4].message.find("XxX"));
    EXPECT_EQ("ContentLoader::inputDataSources", e[4].source);
    EXPECT_EQ("-", e[5].source);
    EXPECT_EQ("Could not interpret sources. Aborting.", e[6].message);
    EXPECT_EQ("ContentLoader::processComponentSources", e[6].source);
}

// A layout file that does not parse is named.
TEST_F(UiTest, ParseErrorOfAFileNamesIt)
{
    qvResources::ResourceManager::getInstance()->setWorkingPath("");
    const std::string path = "qvWinUiBroken.json";
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before the loader opens it.
    std::ofstream(path, std::ios::binary) << "[1,x]";
    EXPECT_EQ(nullptr, ContentLoader::loadInterfaceDeclaration(qvMemory::StringView(path.data(), path.size())));
    // This guards the index below. The full sequence of entries is checked by the test that parses
    // from memory, where nothing follows the colon.
    ASSERT_LE(2u, logger.entries.size());
    EXPECT_EQ("Object Declaration parse error : qvWinUiBroken.json", logger.entries[1].message);
    std::remove(path.c_str());
}

TEST_F(UiTest, MissingFileIsReported)
{
    qvResources::ResourceManager::getInstance()->setWorkingPath("");
    EXPECT_EQ(nullptr, ContentLoader::loadInterfaceDeclaration("no/such/ui.json"));
    ASSERT_EQ(2u, logger.entries.size());
    // The message holds the absolute path, which depends on where the test runs, so the expected
    // text is built with the same resource manager.
    const qvMemory::String absolute = qvResources::ResourceManager::getInstance()->getAbsoluteFromWorkingDir("no/such/ui.json");
    EXPECT_EQ("Can't find Object Declaration file " + std::string(absolute.getData(), absolute.getSize()),
              logger.entries[0].message);
    EXPECT_EQ("ContentLoader::inputData", logger.entries[0].source);
    EXPECT_EQ("Could not interpret sources. Aborting.", logger.entries[1].message);
    // Saving a null component is reported through the return value.
    EXPECT_FALSE(ContentLoader::saveObjectDeclaration(nullptr, "unused.json"));
}

TEST_F(UiTest, DescriptionsAndTypes)
{
    // Without an element the first child is returned. Its type, CONTEXT_MENU, is not among the
    // names that can be read, so it becomes a WINDOW instead of failing.
    Component* onlyChildren = ContentLoader::processInterfaceSources(
        R"({"children": [{"name": "first", "type": "CONTEXT_MENU"}, {"name": "second", "type": "LIST_BOX"}]})");
    ASSERT_NE(nullptr, onlyChildren);
    EXPECT_TRUE(onlyChildren->getComponentName() == "first");
    EXPECT_EQ(WINDOW, onlyChildren->getComponentType());

    // An array returns its last element's result even when an earlier one failed.
    Component* last = ContentLoader::processComponentSources(R"([{"name": 1}, {"name": "z", "type": "SLIDER"}])");
    // The first element fails because its name is a number, but that does not stop the rest of the
    // array.
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(SLIDER, last->getComponentType());
}

// A parent written as "Tab::1" means the tab at zero-based index 1 of the component named Tab. The
// layout goes to the window associated with that tab, and the tab window itself stays without one.
TEST_F(UiTest, LayoutOnATabWindowsTab)
{
    ContentLoader::processComponentSources(
        R"({"name": "Tab", "type": "TAB_WIN", "tabs": [{"label": "Scene"}, {"label": "Log"}]})");
    auto* tabs = static_cast<TabWindow*>(system->getComponentManager()->get("Tab"));
    ASSERT_NE(nullptr, tabs);
    ASSERT_EQ(2u, tabs->getTabCount());
    Layout* layout = ContentLoader::processLayoutSources(R"({"type": "RELATIVE", "parent": "Tab::1"})");
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ(tabs->getTabByIndex(1)->getAssociatedWin(), layout->getParentComponent());
    EXPECT_EQ(nullptr, tabs->getLayout());

    // With two tabs the valid indices are 0 and 1, so these lie just outside either end. A
    // negative index must be rejected too, not wrapped to a large unsigned value.
    for (const char* parent : {"Tab::2", "Tab::-1"})
    {
        logger.entries.clear();
        // The raw string stops inside the parent value, and the last piece adds the closing quote
        // and brace. The string is kept in a variable because the view passed on only points into
        // it.
        const std::string text = std::string(R"({"type": "GRID", "parent": ")") + parent + "\"}";
        EXPECT_EQ(nullptr, ContentLoader::processLayoutSources(qvMemory::StringView(text.data(), text.size())));
        EXPECT_EQ(std::vector<std::string>{std::string("Layout's parent (") + parent +
                                           ") should be a TabWindow's tab, yet the index refers to a non existing "
                                           "tab. Cannot proceed."},
                  messages());
    }
}

// Names that do not match fall back instead of failing: "center" in lower case gives BOTTOM_RIGHT,
// not CENTER. The two enums differ for values without a name: an alignment gives empty text, a
// position gives UNKNOWN, which reads back as NO_RELATION.
TEST(EnumNames, AlignmentAndRelativePosition)
{
    EXPECT_EQ(ALIGNMENT::BOTTOM_RIGHT, AlignmentUtils::stringToEnum("center"));
    EXPECT_EQ(ALIGNMENT::CENTER, AlignmentUtils::stringToEnum("CENTER"));
    EXPECT_TRUE(AlignmentUtils::enumToString(ALIGNMENT(7)) == "");
    EXPECT_TRUE(RelativePositionUtils::enumToString(NO_RELATION) == "UNKNOWN");
    EXPECT_TRUE(RelativePositionUtils::enumToString(BOTTOM_LEFT) == "BOTTOM_LEFT");
    EXPECT_EQ(TOP_RIGHT, RelativePositionUtils::stringToEnum("TOP_RIGHT"));
    EXPECT_EQ(NO_RELATION, RelativePositionUtils::stringToEnum("UNKNOWN"));
}

// A description that places a layout's parent, or one of its ancestors, inside the layout is refused instead of
// looping the component tree (which overflowed the stack on the next walk).
TEST_F(UiTest, LayoutsRefuseToPlaceTheirParentOrItsAncestors)
{
    // The setup makes inner a child of outer through a grid, so placing outer in a layout of inner
    // would close a loop.
    Component* outer = window("outer");
    Component* inner = window("inner");
    outer->setVisibility(true);
    ContentLoader::processLayoutSources(R"({"type": "GRID", "parent": "outer", "width": 1, "height": 1,
        "components": [{"x": 0, "y": 0, "width": 1, "height": 1, "name": "inner"}]})");
    ASSERT_EQ(outer, inner->getParentComponent());
    logger.entries.clear();

    ContentLoader::processLayoutSources(R"([
        {"type": "GRID", "parent": "inner", "width": 1, "height": 1, "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "inner"},
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "outer"}]}])");
    // The extra parentheses keep the commas of the braced list from being taken as macro argument
    // separators.
    EXPECT_EQ((std::vector<std::string>{"Impossible to place component 'inner' inside itself. Aborting.",
                                        "Impossible to place component 'outer' inside itself. Aborting."}),
              messages());
    EXPECT_EQ("GridLayout", logger.entries[0].source);
    // A refused component must leave no trace: the cell is empty, outer has no parent, and the
    // existing link from outer to inner is untouched.
    EXPECT_EQ(nullptr, static_cast<GridLayout*>(inner->getLayout())->getComponentAt(0u));
    EXPECT_EQ(nullptr, outer->getParentComponent());
    EXPECT_EQ(1u, outer->getChildCount());
    EXPECT_EQ(0u, inner->getChildCount());

    logger.entries.clear();
    // Calling setLayout directly replaces the grid that inner already had, while the loader
    // refuses a declaration for a parent that has a layout.
    auto* relative = static_cast<RelativeLayout*>(inner->setLayout(RELATIVE));
    relative->addComponent(outer, qvMaths::Rectangle(0, 0, 10, 10));
    // An ancestor is refused as an anchor too. A relative layout normally keeps a placeholder for
    // an anchor that has not been added, so the empty index 0 below shows that neither outer nor
    // "beside" got a placement.
    relative->addComponent(window("beside"), qvMaths::Rectangle(0, 0, 10, 10), RIGHT, outer);
    EXPECT_EQ(2u, messages().size());
    EXPECT_EQ("RelativeLayout", logger.entries[0].source);
    EXPECT_EQ(nullptr, relative->getComponentAt(0u));
    EXPECT_EQ(nullptr, outer->getParentComponent());

    // Directly too: a component never becomes a child of its own descendant.
    logger.entries.clear();
    // The same rule holds without a layout: outer keeps its null parent and inner gains no child,
    // so walks up or down the tree still end.
    outer->setParentComponent(inner, true);
    EXPECT_EQ(nullptr, outer->getParentComponent());
    EXPECT_EQ(0u, inner->getChildCount());
    EXPECT_EQ(std::vector<std::string>{"Impossible to make component 'outer' a child of itself or of one of its "
                                       "descendants. Aborting."},
              messages());
}
