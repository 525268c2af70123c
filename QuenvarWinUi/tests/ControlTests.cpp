/*
 * Exercises the controls through the toolkit that the UiTest fixture sets up: descriptions written
 * to JSON and read back, then the rules each control keeps for its entries, selection, range or
 * tabs. Controls are made by create or by ContentLoader and can be looked up by name in the
 * component manager. The reload tests call TearDown and SetUp in their own body, so what crosses
 * that point must be a copied string and not a component pointer. Layout effects on windows are
 * read from the journal of recorded calls.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/ContentLoader.h>
#include <QuenvarWinUi/ImageManager.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>

using namespace qvWinUi;

namespace
{
    // Copies the characters by their size, so the result outlives the toolkit object and EXPECT_EQ
    // compares text.
    std::string text(const qvMemory::String& s) { return std::string(s.getData(), s.getSize()); }
    std::string text(const qvMemory::StringView& s) { return std::string(s.getData(), s.getSize()); }
}

// Every control's description: written, read into a fresh toolkit, written again gives the same text.
TEST_F(UiTest, EveryControlDescriptionRoundTrips)
{
    const char* descriptions[] = {
        R"({"name": "c0", "type": "BUTTON", "label": "Go", "maxSize": {"y": 30}})",
        R"({"name": "c1", "type": "CHECK_BOX", "enabled": false})",
        R"({"name": "c2", "type": "COMBO_BOX", "entries": ["b", "a"]})",
        R"({"name": "c3", "type": "EDIT_BOX", "onlyNumbers": true, "placeHolder": "type here"})",
        R"({"name": "c4", "type": "FILE_EXPLORER", "filters": [{"label": "Images", "extension": "png;jpg"}],
            "followSelfDir": true, "directory": "C:/data/ui"})",
        R"({"name": "c5", "type": "GROUP_BOX", "ratio": 2})",
        R"({"name": "c6", "type": "IMAGE_DISPLAY", "image": "logo", "displayMethod": "KEEP_RATIO"})",
        R"({"name": "c7", "type": "LIST_BOX", "entries": ["x", "y", "x"]})",
        R"({"name": "c8", "type": "LOG_WIN"})",
        R"({"name": "c9", "type": "MULTI_LINE_EDIT", "label": "two\nlines"})",
        R"({"name": "c10", "type": "PROGRESS_BAR"})",
        R"({"name": "c11", "type": "SCROLL_BAR"})",
        R"({"name": "c12", "type": "SLIDER", "min": -1, "max": 1, "current": 2})",
        R"({"name": "c13", "type": "STATIC", "alignHorizontal": "TOP_LEFT", "alignVertical": "BOTTOM_RIGHT",
            "wordWrap": false})",
        R"({"name": "c14", "type": "TAB_WIN", "tabs": [{"label": "Scene"}, {"label": "Log"}]})",
        R"({"name": "c15", "type": "TOOL_BAR"})",
        R"({"name": "c16", "type": "TREE_VIEW"})",
        R"({"name": "c17", "type": "WINDOW", "width": 640, "height": 480})",
    };
    std::vector<std::string> first;
    for (const char* description : descriptions)
    {
        // The component stays registered under its name, which is why the names in the table
        // differ and can be used for the lookups at the end.
        Component* component = ContentLoader::processComponentSources(description);
        ASSERT_NE(nullptr, component) << description;
        qvExport::Node node;
        component->exportIntrospection(&node);
        first.push_back(text(qvExport::JsonExporter::exportTreeIntoString(&node)));
    }
    // Checked before the restart, so that a complaint logged while the descriptions were first
    // read is not lost.
    EXPECT_TRUE(messages().empty());
    // The fixture's own SetUp ran before this body and its TearDown runs after it, so this pair
    // keeps the calls balanced. Component pointers from the first pass must not be used from here
    // on; only the strings in first are carried over.
    TearDown();
    SetUp();
    for (size_t i = 0; i < first.size(); ++i)
    {
        Component* component = ContentLoader::processComponentSources(qvMemory::StringView(first[i].data(), first[i].size()));
        ASSERT_NE(nullptr, component) << first[i];
        qvExport::Node node;
        component->exportIntrospection(&node);
        EXPECT_EQ(first[i], text(qvExport::JsonExporter::exportTreeIntoString(&node)));
    }
    ComponentManager* components = system->getComponentManager();
    // The second "x" in the description adds no item, so three entries give a list of two.
    EXPECT_EQ(2u, static_cast<ListBox*>(components->get("c7"))->getItemCount());
    // A current value above the maximum of 1 is kept as described, not clamped.
    EXPECT_EQ(2.f, static_cast<Slider*>(components->get("c12"))->getCurrent());
    EXPECT_EQ(ALIGNMENT::TOP_LEFT, static_cast<Static*>(components->get("c13"))->getAlignHorizontal());
    EXPECT_EQ(system->getImageManager()->get("logo"), static_cast<ImageDisplay*>(components->get("c6"))->getImage());
    auto* explorer = static_cast<FileExplorer*>(components->get("c4"));
    // The separator gets "*." after it, but the first extension gets none. This is the second
    // load, so reading the expanded form again must not add another "*.".
    EXPECT_EQ("png;*.jpg", text(explorer->getFilter(0).extension));
    // Forward slashes of the description come back as backslashes.
    EXPECT_EQ("C:\\data\\ui", text(explorer->getCurrentDir()));
    EXPECT_EQ(640.f, components->get("c17")->getWidth());
}

// A context menu is never described: as a child of a saved window it came back as a stray WINDOW ("UNKNOWN"
// on the first save, "WINDOW" on the next).
TEST_F(UiTest, InterfaceDescriptionLeavesContextMenusOut)
{
    Component* root = window("root");
    Component* button = create<Component>("button", BUTTON);
    Component* menu = create<Component>("menu", CONTEXT_MENU);
    auto* grid = static_cast<GridLayout*>(root->setLayout(GRID));
    grid->setGridWidth(1);
    grid->setGridHeight(1);
    grid->addComponent(button, 0, 0, 1, 1, false, false);
    // The menu is a direct child and is not placed in the grid, while the button reaches the
    // description through its placement.
    root->addChild(menu, false);
    const std::string saved = text(qvExport::JsonExporter::exportObjectIntoString(root));
    // A plain search of the whole text: it works only while no key or other name in the
    // description contains "menu".
    EXPECT_EQ(std::string::npos, saved.find("menu"));
    EXPECT_NE(std::string::npos, saved.find("button"));
    TearDown();
    SetUp();
    Component* reloaded = ContentLoader::processInterfaceSources(qvMemory::StringView(saved.data(), saved.size()));
    ASSERT_NE(nullptr, reloaded);
    EXPECT_EQ(nullptr, system->getComponentManager()->get("menu"));
    EXPECT_EQ(saved, text(qvExport::JsonExporter::exportObjectIntoString(reloaded)));
}

TEST_F(UiTest, StaticAndGroupBoxRules)
{
    auto* label = create<Static>("s", STATIC);
    qvExport::Node node;
    label->exportIntrospection(&node);
    EXPECT_EQ("CENTER", text(node.getMemberValue("alignHorizontal")->getValueAsString()));
    EXPECT_TRUE(node.getMemberValue("wordWrap")->getValueAsBool());
    // The name is already taken, so the description is applied to the existing component and label
    // sees the change. "LEFT" ends up as BOTTOM_RIGHT and does not leave the former CENTER in
    // place.
    ContentLoader::processComponentSources(R"({"name": "s", "type": "STATIC", "alignHorizontal": "LEFT"})");
    EXPECT_EQ(ALIGNMENT::BOTTOM_RIGHT, label->getAlignHorizontal());

    // The cast is unchecked and relies on the fixture creating its recorded type for group boxes.
    // That type lets the test state the label size as numbers.
    auto* group = static_cast<qvTestSupport::RecordedGroupBox*>(create<GroupBox>("g", GROUP_BOX));
    group->setSize(200, 100);
    group->setLabelSize(40, 16);
    // The sides take 10 pixels each: 200 - 20 = 180. The content starts 7 pixels below the label,
    // 16 + 7 = 23, and ends 7 above the bottom, which leaves 100 - 23 - 7 = 70. A box of 20 by 30
    // has exactly nothing left.
    EXPECT_EQ(180.f, group->getLayoutAllowedWidth());
    EXPECT_EQ(70.f, group->getLayoutAllowedHeight());
    EXPECT_EQ(10.f, group->getLayoutAllowedOffsetX());
    EXPECT_EQ(23.f, group->getLayoutAllowedOffsetY());
    group->setSize(20, 30);
    EXPECT_EQ(0.f, group->getLayoutAllowedWidth());
    EXPECT_EQ(0.f, group->getLayoutAllowedHeight());

    auto* win = create<Window>("w", WINDOW);
    EXPECT_TRUE(win->getLabel() == "QvWinUi::Window");
    EXPECT_TRUE(win->getCanvasId().empty());
    qvExport::Node display;
    create<ImageDisplay>("d", IMAGE_DISPLAY)->exportIntrospection(&display);
    // Without an image the member is left out altogether, so readers of a description must expect
    // a null here.
    EXPECT_EQ(nullptr, display.getMemberValue("image"));
}

TEST_F(UiTest, LogWindowRing)
{
    auto* log = create<LogWin>("log", LOG_WIN);
    log->setMaxLine(3);
    // Text is split at line breaks, and the trailing one adds no empty line. With room for three,
    // "d" then pushes out "a". The empty string adds nothing, otherwise "b" would be gone too.
    log->addLine("a\nb\n");
    log->addLine("c");
    log->addLine("d");
    log->addLine("");
    ASSERT_EQ(3u, log->getLineCount());
    EXPECT_EQ("b", text(log->getLine(0)));
    EXPECT_EQ("c", text(log->getLine(1)));
    EXPECT_EQ("d", text(log->getLine(2)));

    // Shrinking keeps the newest lines in order; 0 is refused.
    log->setMaxLine(2);
    EXPECT_EQ(2u, log->getLineCount());
    EXPECT_EQ("c", text(log->getLine(0)));
    EXPECT_EQ("d", text(log->getLine(1)));
    log->setMaxLine(0);
    EXPECT_EQ(2u, log->getMaxLine());
    // Adding after the shrink shows that the ring still drops the oldest line at its new size: "c"
    // goes, "d" and "e" stay.
    log->addLine("e");
    EXPECT_EQ("d", text(log->getLine(0)));
    EXPECT_EQ("e", text(log->getLine(1)));

    log->clear();
    EXPECT_EQ(0u, log->getLineCount());
    // A cleared window must accept lines again and count them from index 0.
    log->addLine("f");
    EXPECT_EQ("f", text(log->getLine(0)));
}

TEST_F(UiTest, FileFilters)
{
    auto* explorer = create<FileExplorer>("fe", FILE_EXPLORER);
    // Asking for a filter when there are none gives one with an empty label; with two filters,
    // index 7 gives the last.
    EXPECT_TRUE(explorer->getFilter(0).label.empty());
    explorer->addFilter("Images", "png;jpg;bmp");
    explorer->addFilter("All", "*");
    EXPECT_EQ("png;*.jpg;*.bmp", text(explorer->getFilter(0).extension));
    EXPECT_EQ("All", text(explorer->getFilter(7).label));
    // Unlike addFilter, setFilter stores the extensions as given, without adding "*.". An index
    // that does not exist is ignored and adds no filter.
    explorer->setFilter(1, "Any", "a;b");
    EXPECT_EQ("a;b", text(explorer->getFilter(1).extension));
    explorer->setFilter(5, "none", "x");
    EXPECT_EQ(2u, explorer->getFilterCount());
}

TEST_F(UiTest, ScrollBarRangeRules)
{
    auto* bar = create<ScrollBar>("bar", SCROLL_BAR);
    // Reads both ends at each call, so each expectation checks the visible window as a pair.
    const auto window = [bar] { return std::make_pair(bar->getCurrentMin(), bar->getCurrentMax()); };
    EXPECT_EQ(std::make_pair(0, 100), window());
    bar->setActiveRange(30);
    EXPECT_EQ(std::make_pair(0, 30), window());
    // Moving keeps the length: 90 would end at 120, so the window of 30 stops at 70..100. An
    // active range longer than the whole range is cut to it.
    bar->moveCurrentMinTo(90);
    EXPECT_EQ(std::make_pair(70, 100), window());
    bar->setActiveRange(150);
    EXPECT_EQ(std::make_pair(0, 100), window());

    bar->setActiveRange(30);
    bar->moveCurrentMinTo(60);
    EXPECT_EQ(std::make_pair(60, 90), window());
    // Changing a limit does not shift the window, it clamps each end: 60..90 under a maximum of 50
    // collapses to 50..50. The length is lost, so the next steps have to set the active range
    // again.
    bar->setMax(50);
    EXPECT_EQ(std::make_pair(50, 50), window());

    bar->setMax(100);
    bar->moveCurrentMinTo(20);
    bar->setActiveRange(20);
    // The window is 20..40 here. Ending at 5 would start it at -15, so it is pushed back to 0..20
    // with its length kept.
    bar->moveCurrentMaxTo(5);
    EXPECT_EQ(std::make_pair(0, 20), window());
    bar->moveCurrentMinTo(10);
    bar->scrollToMax();
    EXPECT_EQ(std::make_pair(80, 100), window());
    bar->scrollToMin();
    EXPECT_EQ(std::make_pair(0, 20), window());
    // The lower limit clamps in the same way: 0..20 loses its first half and becomes 10..20.
    bar->setMin(10);
    EXPECT_EQ(std::make_pair(10, 20), window());
}

TEST_F(UiTest, ComboBoxSelection)
{
    auto* combo = create<ComboBox>("combo", COMBO_BOX);
    combo->insertEntry("b", nullptr);
    combo->insertEntry("a", nullptr);
    // The first entry inserted becomes the selection, later ones do not change it. Deleting the
    // selected entry passes the selection on until no entry is left.
    EXPECT_EQ("b", text(combo->getCurrentSelection()->getLabel()));
    combo->deleteEntry("b");
    EXPECT_EQ("a", text(combo->getCurrentSelection()->getLabel()));
    combo->deleteEntry("a");
    EXPECT_EQ(nullptr, combo->getCurrentSelection());

    int data1 = 1;
    int data2 = 2;
    combo->insertEntry("a", &data1);
    combo->insertEntry("b", nullptr);
    combo->insertEntry("c", nullptr);
    // A label that is already present returns the existing entry with its old data; data2 is not
    // attached.
    EXPECT_EQ(&data1, combo->insertEntry("a", &data2)->getAttachedData());
    combo->setSelectedEntryPerLabel("c");
    // deleteEntry hands back the attached data and is evaluated once inside the macro. It also
    // moves the selection: "c" was selected, and after "a" is removed it is "b".
    EXPECT_EQ(&data1, combo->deleteEntry("a") == &data1 ? &data1 : nullptr);
    EXPECT_EQ("b", text(combo->getCurrentSelection()->getLabel()));
    EXPECT_EQ(nullptr, combo->getEntryPerData(&data1));
    combo->setEntryData("c", &data2);
    combo->setSelectedEntryPerData(&data2);
    EXPECT_EQ("c", text(combo->getCurrentSelection()->getLabel()));
    // Null does not clear the selection, the call leaves "c" in place.
    combo->setSelectedEntry(nullptr);
    EXPECT_EQ("c", text(combo->getCurrentSelection()->getLabel()));
}

TEST_F(UiTest, ListBoxSelection)
{
    auto* list = create<ListBox>("list", LIST_BOX);
    int data = 0;
    list->insertItem("b", &data);
    list->insertItem("a", nullptr);
    // Unlike the combo box, a list box starts with no selection, and deleting the selected item
    // leaves none again.
    EXPECT_EQ(nullptr, list->getCurrentSelection());
    EXPECT_EQ(-1, list->getCurrentSelectionIndex());
    EXPECT_TRUE(list->setSelectedIndex(1));
    // setSelectedIndex tells whether the selection changed, so repeating it gives false.
    // setSelected and setSelectedData return true even for the item that is already selected, and
    // false from setSelected means that the label is unknown.
    EXPECT_FALSE(list->setSelectedIndex(1));
    EXPECT_TRUE(list->setSelected("b"));
    EXPECT_FALSE(list->setSelected("zz"));
    // "b" was inserted first but sits at index 1, so indexes must not be taken from the order of
    // insertion.
    EXPECT_EQ(1, list->getCurrentSelectionIndex());
    EXPECT_TRUE(list->setSelectedData(&data));
    EXPECT_EQ(&data, list->deleteItem("b"));
    EXPECT_EQ(nullptr, list->getCurrentSelection());
    EXPECT_EQ(nullptr, list->getItemFromData(&data));
    list->changeItemLabel("a", "c");
    EXPECT_EQ("c", text(list->getItemFromIndex(0)->getLabel()));
    EXPECT_EQ(nullptr, list->getItemFromLabel("a"));
    list->insertItem("d", nullptr);
    // Renaming to a label that another item already has must not merge or drop items.
    list->changeItemLabel("c", "d");
    EXPECT_EQ(2u, list->getItemCount());
}

TEST_F(UiTest, TreeViewItems)
{
    auto* tree = create<TreeView>("tree", TREE_VIEW);
    TreeView::Item* root = tree->insertItem("root", nullptr, nullptr);
    root->setCollapsed(true);
    TreeView::Item* child = tree->insertItem("child", nullptr, root);
    EXPECT_TRUE(child->getCollapsed());
    TreeView::Item* grandChild = tree->insertItem("grandChild", nullptr, child);
    int data = 0;
    TreeView::Item* other = tree->insertItem("other", &data, nullptr);
    EXPECT_EQ(other, tree->getItemFromData(&data));

    // Reaches the top level only: root opens, while its child stays collapsed.
    tree->collapseAll(false);
    EXPECT_FALSE(root->getCollapsed());
    EXPECT_TRUE(child->getCollapsed());

    // With true the children survive: child moves up to the top level and keeps grandChild below
    // it. The count covers all levels, 4 - 1 = 3, while the description has only the two top items
    // in its entries.
    tree->deleteItem(root, true);
    EXPECT_EQ(3u, tree->getItemCount());
    EXPECT_EQ(nullptr, child->getParentItem());
    EXPECT_EQ(child, grandChild->getParentItem());
    qvExport::Node node;
    tree->exportIntrospection(&node);
    EXPECT_EQ(2u, node.getMemberValue("entries")->getArraySize());

    // With false the whole branch goes, so grandChild is deleted along with child and its pointer
    // is dead afterwards.
    tree->deleteItem(child, false);
    EXPECT_EQ(1u, tree->getItemCount());
    EXPECT_EQ(other, tree->getItem(0));
}

// addChild is public: an item listed twice, or under its own child, is deleted once (it was freed twice, or
// walked for ever).
TEST_F(UiTest, TreeViewDeletesAnItemListedTwiceOnce)
{
    auto* tree = create<TreeView>("tree", TREE_VIEW);
    TreeView::Item* root = tree->insertItem("root", nullptr, nullptr);
    TreeView::Item* child = tree->insertItem("child", nullptr, root);
    // Root now lists child twice, and the next line closes a loop between them. The delete has to
    // remember which items it has met, both to end and to free each one once.
    root->addChild(child);
    child->addChild(root);
    TreeView::Item* other = tree->insertItem("other", nullptr, nullptr);
    tree->deleteItem(root, false);
    ASSERT_EQ(1u, tree->getItemCount());
    EXPECT_EQ(other, tree->getItem(0));
}

TEST_F(UiTest, TabWindowTabs)
{
    auto* tabs = create<TabWindow>("tabs", TAB_WIN);
    TabWindow::Tab* a = tabs->addTab("A");
    TabWindow::Tab* b = tabs->addTab("B");
    TabWindow::Tab* c = tabs->addTab("C");
    tabs->setActiveTab(c);
    tabs->eraseTab(c);
    // Erasing the last tab while it is active selects the one before it. Erasing the first,
    // further down, selects the tab that takes over its index.
    EXPECT_EQ(b, tabs->getActiveTab());
    TabWindow::Tab* d = tabs->addTab("D");
    tabs->setActiveTab(a);
    tabs->eraseTab(a);
    EXPECT_EQ(b, tabs->getActiveTab());
    EXPECT_EQ(0, tabs->getTabIndex(b));

    // Identifiers stay unique after an erase.
    EXPECT_EQ(b, tabs->getTabById(1));
    EXPECT_EQ(d, tabs->getTabById(3));
    EXPECT_EQ(nullptr, tabs->getTabById(0));

    // A target index beyond the end is clamped to the last position.
    tabs->reorderTab(b, 99);
    EXPECT_EQ(b, tabs->getTabByIndex(1));
    EXPECT_EQ(d, tabs->getTabByLabel("D"));

    auto* stranger = create<TabWindow>("stranger", TAB_WIN);
    TabWindow::Tab* foreign = stranger->addTab("F");
    // A tab of another window is left alone by both windows.
    tabs->eraseTab(foreign);
    EXPECT_EQ(2u, tabs->getTabCount());
    EXPECT_EQ(foreign, stranger->getTabByIndex(0));
}

TEST_F(UiTest, TabWindowLayoutHidesTheActiveTabsWindow)
{
    auto* tabs = create<TabWindow>("tabs", TAB_WIN);
    TabWindow::Tab* scene = tabs->addTab("Scene");
    tabs->setActiveTab(scene);
    tabs->setVisibility(true);
    Window* shown = scene->getAssociatedWin();
    ASSERT_TRUE(shown->isInitialized());
    // Drops the calls made during the set-up, so that the last entry can only come from setLayout.
    journal().calls.clear();
    // A layout on the tab window takes the place of the active tab's own window, which is hidden
    // meanwhile and shown again once the layout is removed.
    tabs->setLayout(GRID);
    EXPECT_EQ("setVisible tabs::tab0 false", journal().calls.back());
    tabs->setLayout(NO_LAYOUT);
    EXPECT_EQ("setVisible tabs::tab0 true", journal().calls.back());
}
