/*
 * Drives real tab and tree controls inside a hosted window: builds one, sends it Win32 mouse
 * messages, then compares its model (active tab, selection, visible rows, scroll range) with what
 * it paints. Message queue timing matters throughout. Changes to a tree are checked both before
 * the queue runs and after pumpPending, since the scroll range must be right on reading while
 * painting may wait. Expected positions derive from the measured row height, strip height or label
 * width, so the numbers follow the font in use.
 */
#include "WinApiTestFixture.h"

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ContentLoader.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/ImageManager.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>
#include <QuenvarWinUi/winApi/WinApiTabWindow.h>
#include <QuenvarWinUi/winApi/WinApiTreeView.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    using TabAndTreeTest = HostedControlTest;

    // The static_cast is unchecked, so the tab must come from a WinApiTabWindow and still have its
    // associated window. Visibility is asked of this native handle, not of the component.
    HWND windowOf(TabWindow::Tab* tab)
    {
        return static_cast<WinApiWindow*>(tab->getAssociatedWin())->getWindowHandle();
    }
}

// Follows one pair of tabs through a refused switch, an allowed one and the erasure of a pressed
// tab. The steps build on each other: the erasure at the end relies on the second tab being active
// by then.
TEST_F(TabAndTreeTest, TabClickSwitchesThroughTheCallbackAndSwapsTheTabWindows)
{
    auto* tabs = child<WinApiTabWindow>("tabs", TAB_WIN, qvMaths::Rectangle(10, 10, 400, 300));
    TabWindow::Tab* first = tabs->addTab("Scene");
    TabWindow::Tab* second = tabs->addTab("Materials");
    pumpPending();
    // The first tab added becomes active without a click, and adding a second does not take that
    // over.
    EXPECT_EQ(first, tabs->getActiveTab());
    EXPECT_TRUE(IsWindowVisible(windowOf(first)));
    EXPECT_FALSE(IsWindowVisible(windowOf(second)));
    // The tab windows name the control as their parent, yet are not counted among its children.
    // Code that walks the children will therefore not meet them.
    EXPECT_EQ(0u, tabs->getChildCount());
    EXPECT_EQ(tabs, second->getAssociatedWin()->getParentComponent());
    const int h = tabs->getStripTextHeight();
    ASSERT_GT(h, 0);
    const qvMaths::Rectangle area = second->getAssociatedWin()->getAreaInParent();
    // The 400-pixel control leaves 2 pixels on either side of the tab window, hence 396. Its top
    // lies 8 pixels below the strip text height: with h = 16, y is 24.
    EXPECT_EQ(2.f, area.x);
    EXPECT_EQ(float(h + 8), area.y);
    EXPECT_EQ(396.f, area.width);

    // Hit test: the first tab spans the open interval (0, w + 4); the next starts 2 pixels later.
    const int w = static_cast<WinApiTabWindow::WinApiTab*>(first)->getLabelWidth();
    // With a label 30 pixels wide, x = 1 to 33 hits the first tab, 34 to 36 hits none, and 37 is
    // the first whole pixel of the second. The point at 420 lies beyond the control's 400-pixel
    // width.
    const struct
    {
        float x;
        TabWindow::Tab* expected;
    } cases[] = {{0.f, nullptr},          {1.f, first},
                 {float(w + 3), first},   {float(w + 4), nullptr},
                 {float(w + 5), nullptr}, {float(w + 6), nullptr},
                 {float(w + 7), second},  {420.f, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, tabs->getTabFromPoint(qvMaths::Point(c.x, 5.f))) << c.x;

    std::vector<std::pair<TabWindow::Tab*, bool>> calls;
    // The callback's return value decides whether the switch goes ahead. It is captured by
    // reference, so the test can turn refusal into consent without installing a new callback.
    bool allow = false;
    tabs->setTabSwitchCallback([&](TabWindow*, TabWindow::Tab* tab, bool before) {
        calls.push_back({tab, before});
        return allow;
    });
    HWND hwnd = tabs->getWindowHandle();
    // The second tab begins after w + 6, so this point is 14 pixels inside it.
    const int x = w + 20;
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(x, 5));
    postAndPump(hwnd, WM_LBUTTONUP, 0, clientPoint(x, 5));
    // A refusal ends the sequence after the "before" call. No "after" call follows, and the active
    // tab stays as it was.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(first, tabs->getActiveTab());

    allow = true;
    calls.clear();
    // Pressed on the tab, released elsewhere: the pressed tab still wins.
    postAndPump(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, clientPoint(x, 5));
    postAndPump(hwnd, WM_RBUTTONUP, 0, clientPoint(300, 200));
    ASSERT_EQ(2u, calls.size());
    // An allowed switch reports the same tab twice, first with before = true and then with false.
    // The order matters to a callback that prepares something ahead of the change.
    EXPECT_TRUE(calls[0].first == second && calls[0].second);
    EXPECT_TRUE(calls[1].first == second && !calls[1].second);
    EXPECT_EQ(second, tabs->getActiveTab());
    EXPECT_FALSE(IsWindowVisible(windowOf(first)));
    EXPECT_TRUE(IsWindowVisible(windowOf(second)));

    // The switch has to be settled before the picture is taken, because the pixels below are those
    // of the new active tab.
    pumpPending();
    const qvImages::Image shot = tabs->paintToImage(false);
    saveArtifact(shot, "tabWindow");
    const ThemeColors colors = drawing::themeColorsOf(tabs);
    // The first pixel is in the header of the second tab, just past its left edge. The second lies
    // at h + 5, in the band between the strip and the tab window at h + 8, so header and band must
    // share the highlight colour.
    EXPECT_EQ(opaque(drawing::toColorRef(colors.highlight)), pixelAt(shot, unsigned(w + 8), 1u));
    EXPECT_EQ(opaque(drawing::toColorRef(colors.highlight)), pixelAt(shot, 300, unsigned(h + 5)));

    // A pressed tab that is erased is forgotten: the release reaches nothing freed.
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(5, 5));
    // The press only records the tab; the switch waits for the release. That leaves a span in
    // which the recorded tab can be erased.
    EXPECT_EQ(first, tabs->getPressedTab());
    tabs->eraseTab(first);
    EXPECT_EQ(nullptr, tabs->getPressedTab());
    postAndPump(hwnd, WM_LBUTTONUP, 0, clientPoint(5, 5));
    // The release after the erasure must neither activate another tab nor fail, so the tab that
    // was active before the press remains so.
    EXPECT_EQ(second, tabs->getActiveTab());
    EXPECT_EQ(1u, tabs->getTabCount());
}

// The tab windows are created by the control itself, so writing them out with the host would
// describe them a second time. The test saves the host to disk and searches the text.
TEST_F(TabAndTreeTest, TabWindowsStayOutOfTheSavedDescription)
{
    auto* tabs = child<WinApiTabWindow>("savedTabs", TAB_WIN, qvMaths::Rectangle(10, 10, 300, 200));
    tabs->addTab("One");
    tabs->addTab("Two");
    qvResources::ResourceManager::getInstance()->setWorkingPath("");
    ASSERT_TRUE(ContentLoader::saveObjectDeclaration(host, "qvWinApiTabs.json"));
    std::ifstream file("qvWinApiTabs.json");
    std::stringstream text;
    text << file.rdbuf();
    // The stream must be closed before the removal, since Windows refuses to delete a file that is
    // still open without delete sharing.
    file.close();
    std::remove("qvWinApiTabs.json");
    // Finding the control's own name proves that the host was written. Without it the absence
    // check below would also pass on an empty file.
    EXPECT_NE(std::string::npos, text.str().find("savedTabs"));
    EXPECT_EQ(std::string::npos, text.str().find("savedTabs_TAB")) << text.str();
}

namespace
{
    // Builds the strings from pointer and size, so it does not depend on a terminator. Row order
    // is kept, which lets one comparison check both content and order.
    std::vector<std::string> labelsOf(const std::vector<TreeView::Item*>& rows)
    {
        std::vector<std::string> labels;
        for (TreeView::Item* item : rows)
            labels.emplace_back(item->getText().getData(), item->getText().getSize());
        return labels;
    }
}

// Uses a two-root tree with "sun" at depth 2, first collapsing items directly and then by pressing
// on an expander. The visible rows and the scroll range must agree after either way.
TEST_F(TabAndTreeTest, TreeViewWalksExpandsAndCollapsesThroughItsExpanders)
{
    auto* tree = child<WinApiTreeView>("tree", TREE_VIEW, qvMaths::Rectangle(10, 10, 300, 100));
    TreeView::Item* scene = tree->insertItem("scene", nullptr, nullptr);
    TreeView::Item* lights = tree->insertItem("lights", nullptr, scene);
    tree->insertItem("sun", nullptr, lights);
    tree->insertItem("camera", nullptr, scene);
    TreeView::Item* assets = tree->insertItem("assets", nullptr, nullptr);
    tree->insertItem("rock", nullptr, assets);
    const int h = tree->getRowHeight();
    ASSERT_GT(h, 2);

    // The item to collapse before the rows are compared; null leaves the tree as it is.
    struct Case
    {
        TreeView::Item* collapse;
        std::vector<std::string> rows;
    };
    // The collapses add up, as no row undoes the one before it. When "scene" closes, "lights" is
    // already closed, and "camera" disappears with it; closing "assets" then hides "rock" as well,
    // leaving two rows.
    const Case cases[] = {
        {nullptr, {"scene", "lights", "sun", "camera", "assets", "rock"}},
        {lights, {"scene", "lights", "camera", "assets", "rock"}},
        {scene, {"scene", "assets", "rock"}},
        {assets, {"scene", "assets"}},
    };
    for (const Case& c : cases)
    {
        if (c.collapse != nullptr)
            c.collapse->setCollapsed(true);
        EXPECT_EQ(c.rows, labelsOf(tree->visibleRows()));
    }
    // "sun" shows again only once both "scene" and "lights" are open. The six-row state is needed
    // for the range and positions below.
    scene->setCollapsed(false);
    assets->setCollapsed(false);
    lights->setCollapsed(false);
    // Six rows of h pixels overflow a 100-pixel view only when 6h > 100.
    WinApiScrollBar* scroll = tree->getScrollBar();
    ASSERT_NE(nullptr, scroll);
    // The range holds one row more than is visible: six rows give 7h. With h = 18 that is 126,
    // while the bar's visibility goes by the rows alone, 108 against 100.
    EXPECT_EQ(7 * h, scroll->getMax());
    EXPECT_EQ(6 * h > 100, scroll->isShown());

    // The expander of "lights" (depth 1) spans x 24..24 + h on its row.
    HWND hwnd = tree->getWindowHandle();
    // The middle of the second row, where "lights" stands while the view is unscrolled. With h =
    // 18 this is 18 + 9 = 27.
    const int rowY = h + h / 2;
    postAndPump(hwnd, WM_MOUSEMOVE, 0, clientPoint(30, rowY));
    EXPECT_EQ(lights, tree->getHoveredItem());
    int selections = 0;
    tree->setSelectionCallback([&](TreeView*) { ++selections; });
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(30, rowY));
    // The expander acts on the press itself, with no release sent. Hiding "sun" leaves five rows,
    // so the range falls to 6h, and neither the selection nor its callback is touched.
    EXPECT_TRUE(lights->getCollapsed());
    EXPECT_EQ(6 * h, scroll->getMax());
    EXPECT_EQ(0, selections);
    EXPECT_EQ(nullptr, tree->getSelectedItem());
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(30, rowY));
    EXPECT_FALSE(lights->getCollapsed());
    EXPECT_EQ(7 * h, scroll->getMax());

    // Right of the expander a press selects and calls back.
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(120, rowY));
    EXPECT_EQ(lights, tree->getSelectedItem());
    EXPECT_EQ(1, selections);
    pumpPending();
    saveArtifact(tree->paintToImage(false), "treeView");

    // Deleting the selected item empties the selection; a press below the rows too.
    tree->deleteItem(lights, false);
    EXPECT_EQ(nullptr, tree->getSelectedItem());
    // "sun" goes with its parent "lights", although only the parent was named in the deletion.
    EXPECT_EQ((std::vector<std::string>{"scene", "camera", "assets", "rock"}), labelsOf(tree->visibleRows()));
}

// Checks the two pointers an item holds to things outside itself: its tree, which must survive
// unload and load, and its icon, which must be cleared when the image manager erases the image.
TEST_F(TabAndTreeTest, TreeItemsKeepTheirTreeAndDropADestroyedIcon)
{
    auto* tree = child<WinApiTreeView>("iconTree", TREE_VIEW, qvMaths::Rectangle(10, 10, 300, 100));
    TreeView::Item* item = tree->insertItem("textured", nullptr, nullptr);
    Image* image = system->getImageManager()->createOrRetrieve("icon");
    // One RGBA8 image of 16 by 16 pixels at 4 bytes each, 1024 bytes in all. The buffer is moved
    // into the image, so it must not be used afterwards.
    qvMemory::Buffer pixels(16 * 16 * 4);
    image->setFromImageForward(qvImages::Image(std::move(pixels), 16, 16, 1, qvImages::RGBA8, 0, 0, 0));
    ASSERT_TRUE(image->load());
    item->setIcon(image);
    tree->unload();
    EXPECT_EQ(tree, item->getParentTree());
    // Changing an item of an unloaded tree redraws nothing and breaks nothing.
    item->setText("renamed");
    tree->load();
    EXPECT_EQ(tree, item->getParentTree());
    EXPECT_TRUE(IsWindow(tree->getWindowHandle()));
    system->getImageManager()->erase("icon");
    EXPECT_EQ(nullptr, item->getIcon());
    // Runs the queued messages after the image is gone, so that a repaint still holding the old
    // icon would show itself here.
    pumpPending();
}

// A press acts on the row under the pointer where it is pressed, though the hover names another row: the
// rows moved under a still pointer (a wheel notch), or the press came without a move. The click callback of
// the right release sees that row selected, as a context menu opened from it does.
TEST_F(TabAndTreeTest, TreePressesSelectTheRowUnderThePointerNotAStaleHover)
{
    // The view is only 60 pixels high so that eight rows overflow it; the wheel step below depends
    // on a visible scroll bar.
    auto* tree = child<WinApiTreeView>("pressTree", TREE_VIEW, qvMaths::Rectangle(10, 10, 300, 60));
    std::vector<TreeView::Item*> items;
    for (const char* label : {"a", "b", "c", "d", "e", "f", "g", "h"})
        items.push_back(tree->insertItem(label, nullptr, nullptr));
    const int h = tree->getRowHeight();
    ASSERT_GT(h, 2);
    ASSERT_TRUE(tree->getScrollBar()->isShown());
    HWND hwnd = tree->getWindowHandle();
    // Written by the click callback on the right button's release and compared after the press. It
    // captures what was selected at that moment, which a check made later could not tell apart.
    TreeView::Item* selectedAtRelease = nullptr;
    tree->setClickCallback([&](Component*, const ClickEventData& click) {
        if (click.button == 2 && !click.pressed)
            selectedAtRelease = tree->getSelectedItem();
    });

    // The pointer rests on row 0 ("a"); one notch down brings "b" under it.
    postAndPump(hwnd, WM_MOUSEMOVE, 0, clientPoint(60, h / 2));
    ASSERT_EQ(items[0], tree->getHoveredItem());
    // WM_MOUSEWHEEL carries screen coordinates, unlike the move and press messages, which carry
    // client ones. Hence the conversion before the same point is sent.
    POINT screen = {60, h / 2};
    ClientToScreen(hwnd, &screen);
    // The delta travels as a signed value in the high word of wParam. A negative notch moves the
    // view down, and here by exactly one row.
    postAndPump(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-WHEEL_DELTA))), clientPoint(screen.x, screen.y));
    ASSERT_EQ(h, int(tree->getScrollBar()->getCurrentMin()));

    struct Press
    {
        UINT down, up;
        int row;
        TreeView::Item* selected;
    };
    // Rows count from the top of the view, which has moved down by one item, so row n shows
    // items[n + 1]. Row 2 is therefore items[3], "d".
    const Press presses[] = {
        {WM_RBUTTONDOWN, WM_RBUTTONUP, 0, items[1]},
        // Straight to another row, no move first.
        {WM_RBUTTONDOWN, WM_RBUTTONUP, 2, items[3]},
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 1, items[2]},
    };
    for (const Press& press : presses)
    {
        const LPARAM point = clientPoint(120, press.row * h + h / 2);
        postAndPump(hwnd, press.down, press.down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, point);
        postAndPump(hwnd, press.up, 0, point);
        EXPECT_EQ(press.selected, tree->getSelectedItem()) << "row " << press.row;
        // The press also brings the hover up to date, even where no move message came first.
        EXPECT_EQ(press.selected, tree->getHoveredItem()) << "row " << press.row;
        // A left press does not write selectedAtRelease, which still holds the item of the right
        // press before it, so only right presses are compared.
        if (press.down == WM_RBUTTONDOWN)
        {
            EXPECT_EQ(press.selected, selectedAtRelease) << "row " << press.row;
        }
    }
}

// Inserts and deletes into a shown tree leave its scroll range to be brought up to date once per batch: read
// or hit-tested before the window's queue has run, the tree answers as the rows stand; after it, the same.
TEST_F(TabAndTreeTest, TreeRowChangesShowInTheScrollRangeAndHitTestsBeforeAndAfterTheQueueRuns)
{
    auto* tree = child<WinApiTreeView>("batchTree", TREE_VIEW, qvMaths::Rectangle(10, 10, 300, 100));
    const int h = tree->getRowHeight();
    ASSERT_GT(h, 2);
    std::vector<TreeView::Item*> roots;
    for (int i = 0; i < 40; ++i)
        roots.push_back(tree->insertItem(("root" + std::to_string(i)).c_str(), nullptr, nullptr));
    // The last root gets children deep enough that a deletion takes a whole subtree.
    TreeView::Item* parent = roots.back();
    // Each item is inserted under the one before, giving a chain 30 levels deep rather than 30
    // siblings. With the 40 roots that makes 70 rows.
    for (int i = 0; i < 30; ++i)
        parent = tree->insertItem(("deep" + std::to_string(i)).c_str(), nullptr, parent);

    // The row count and, for some row indexes, the label expected there. An empty label means that
    // the position must hit no item.
    struct Expected
    {
        int rows;
        std::vector<std::pair<int, std::string>> hits;
    };
    // Run with the same expectation on both sides of pumpPending. The points may lie far below the
    // 100-pixel view: row 37 with h = 18 is at y = 675, and the hit test must still find its item.
    auto check = [&](const Expected& expected, const char* when) {
        EXPECT_EQ((expected.rows + 1) * h, tree->getScrollBar()->getMax()) << when;
        EXPECT_EQ(expected.rows * h > 100, tree->getScrollBar()->isShown()) << when;
        EXPECT_EQ(size_t(expected.rows), tree->visibleRows().size()) << when;
        for (const auto& [row, label] : expected.hits)
        {
            TreeView::Item* hit = tree->getItemAtRelativePosition(qvMaths::Point(60.f, float(row * h + h / 2)));
            EXPECT_EQ(label, hit != nullptr ? std::string(hit->getText().getData(), hit->getText().getSize()) : "")
                << when << ", row " << row;
        }
    };
    const Expected filled{70, {{0, "root0"}, {3, "root3"}}};
    check(filled, "filled, before the queue ran");
    pumpPending();
    check(filled, "filled, after the queue ran");

    tree->deleteItem(roots[0], false);
    tree->deleteItem(roots.back(), false);
    // Deleting the first root takes 1 row and deleting the last takes 31, itself and its 30
    // descendants: 70 - 1 - 31 = 38. Rows 0 to 37 now hold root1 to root38, and row 38 is past the
    // end.
    const Expected deleted{38, {{0, "root1"}, {37, "root38"}, {38, ""}}};
    check(deleted, "deleted, before the queue ran");
    EXPECT_EQ(38u, tree->getItemCount());
    EXPECT_EQ(roots[1], tree->getItem(0));
    EXPECT_EQ(roots[38], tree->getItem(37));
    pumpPending();
    check(deleted, "deleted, after the queue ran");

    roots[1]->setCollapsed(true);
    tree->clearItems();
    // An empty tree keeps a range of one row height, (0 + 1) * h, and hides its bar.
    check({0, {{0, ""}}}, "cleared");
    pumpPending();
}

namespace
{
    // What the window shows: its surface as the paints left it, read back like the screen.
    std::vector<uint32_t> shownPixels(HWND hwnd)
    {
        RECT client;
        GetClientRect(hwnd, &client);
        HDC window = GetDC(hwnd);
        HDC memory = CreateCompatibleDC(window);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = client.right;
        // A negative height makes the bitmap top-down, so the first pixel read is the top left
        // one, as in renderedPixels.
        info.bmiHeader.biHeight = -client.bottom;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel, rows need no padding, so the bitmap can be read as one run of width
        // times height values.
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, client.right, client.bottom, window, 0, 0, SRCCOPY);
        // GDI may batch its drawing calls. The bits are read directly from memory below, so the
        // copy must have finished first.
        GdiFlush();
        std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                     static_cast<const uint32_t*>(bits) + size_t(client.right) * client.bottom);
        // The bitmap has to be out of the device context before it can be deleted. The pixels were
        // copied above because their memory goes with it.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(hwnd, window);
        // GDI drawing does not keep a meaningful alpha byte, so it is set to opaque here and in
        // renderedPixels, and only colours are compared.
        for (uint32_t& pixel : pixels)
            pixel |= 0xFF000000u;
        return pixels;
    }

    // Paints the component afresh into an image, in the same row order as shownPixels, so that the
    // two vectors can be compared directly.
    std::vector<uint32_t> renderedPixels(Component* component)
    {
        const qvImages::Image image = component->paintToImage(false);
        std::vector<uint32_t> pixels;
        for (unsigned int y = 0; y < image.getHeight(0); ++y)
            for (unsigned int x = 0; x < image.getWidth(0); ++x)
                pixels.push_back(pixelAt(image, x, y) | 0xFF000000u);
        return pixels;
    }
}

TEST_F(TabAndTreeTest, TreeRowChangesRepaintOnlyTheRowsInViewFromTheChangedOneDown)
{
    auto* tree = child<WinApiTreeView>("partialTree", TREE_VIEW, qvMaths::Rectangle(10, 10, 300, 100));
    const int h = tree->getRowHeight();
    ASSERT_GT(h, 2);
    // Rows: root0, child0, child1, child2, root1 (collapsed over its child), root2, ... root39.
    std::vector<TreeView::Item*> roots;
    for (int i = 0; i < 40; ++i)
        roots.push_back(tree->insertItem(("root" + std::to_string(i)).c_str(), nullptr, nullptr));
    std::vector<TreeView::Item*> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(tree->insertItem(("child" + std::to_string(i)).c_str(), nullptr, roots[0]));
    TreeView::Item* hidden = tree->insertItem("hidden", nullptr, roots[1]);
    roots[1]->setCollapsed(true);
    HWND hwnd = tree->getWindowHandle();
    pumpPending();
    // Paints whatever is still invalid, so that the update region is empty before the first case
    // and later holds only what that case asked for.
    UpdateWindow(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // The text area ends where the scroll bar begins. Row repaints should stop at this edge.
    const LONG textRight = client.right - LONG(tree->getScrollBar()->getWidth());
    ASSERT_TRUE(tree->getScrollBar()->isShown());

    struct Case
    {
        const char* what;
        std::function<void()> change;
        // The first row repainted, -1 for none.
        int firstRow;
    };
    // The cases share one tree, so each row index counts the changes before it. Inserting
    // "grandchild" starts at its parent child1, row 2, and pushes root1 from row 4 to 5, where the
    // rename expects it. Deleting child0 starts at its parent, row 0. "unseen" goes in before
    // "hidden" is deleted, so root1 keeps a child and its own row stays as it was.
    const Case cases[] = {
        {"insert below the view", [&] { tree->insertItem("late", nullptr, roots[30]); }, -1},
        {"insert under a collapsed row in view", [&] { tree->insertItem("unseen", nullptr, roots[1]); }, -1},
        {"insert in view", [&] { tree->insertItem("grandchild", nullptr, children[1]); }, 2},
        {"label in view", [&] { tree->changeItemLabel(roots[1], "renamed"); }, 5},
        {"label below the view", [&] { tree->changeItemLabel(roots[35], "renamed too"); }, -1},
        {"delete under a collapsed row in view", [&] { tree->deleteItem(hidden, false); }, -1},
        {"delete in view", [&] { tree->deleteItem(children[0], false); }, 0},
        {"delete below the view", [&] { tree->deleteItem(roots[20], false); }, -1},
    };
    for (const Case& c : cases)
    {
        c.change();
        // The range is brought up to date where it is read, before the queue runs.
        EXPECT_EQ(int(tree->visibleRows().size() + 1) * h, tree->getScrollBar()->getMax()) << c.what;
        RECT asked = {};
        // FALSE asks for the rectangle without erasing the background. The query leaves the region
        // in place for the paint that follows.
        const bool any = GetUpdateRect(hwnd, &asked, FALSE) != FALSE;
        EXPECT_EQ(c.firstRow >= 0, any) << c.what;
        if (c.firstRow >= 0 && any)
        {
            // The region runs from the top of the first changed row to the bottom of the view,
            // since later rows may have moved. With h = 18 and row 2, it starts at y = 36.
            EXPECT_EQ(c.firstRow * h, asked.top) << c.what;
            EXPECT_EQ(client.bottom, asked.bottom) << c.what;
            EXPECT_EQ(textRight, asked.right) << c.what;
        }
        pumpPending();
        UpdateWindow(hwnd);
        // The rows left alone and those painted again show what a whole paint shows.
        EXPECT_EQ(renderedPixels(tree), shownPixels(hwnd)) << c.what;
    }
}

// With 2000 rows, one more changes the thumb by less than a pixel, so repainting the bar would be
// wasted work on every insertion into a long tree.
TEST_F(TabAndTreeTest, ARowAddedToALongTreeLeavesItsScrollBarUnpaintedWhenTheThumbStays)
{
    auto* tree = child<WinApiTreeView>("longTree", TREE_VIEW, qvMaths::Rectangle(10, 10, 300, 100));
    for (int i = 0; i < 2000; ++i)
        tree->insertItem(("row" + std::to_string(i)).c_str(), nullptr, nullptr);
    pumpPending();
    WinApiScrollBar* bar = tree->getScrollBar();
    ASSERT_TRUE(bar->isShown());
    HWND barWindow = bar->getWindowHandle();
    // Empties the bar's own update region. Otherwise an earlier request could be mistaken for one
    // caused by the insertion.
    UpdateWindow(barWindow);
    const controlGeometry::ScrollBarGeometry before = bar->getGeometry();

    tree->insertItem("one more", nullptr, nullptr);
    // 2001 rows and the spare one make 2002. Reading the range brings it up to date, so this has
    // to come before the geometry is taken.
    ASSERT_EQ(2002 * tree->getRowHeight(), tree->getScrollBar()->getMax());
    const controlGeometry::ScrollBarGeometry after = bar->getGeometry();
    // Compared in whole pixels, since a fractional shift does not alter what is drawn. If the
    // thumb did move, the check below would have no meaning, hence the ASSERT.
    ASSERT_EQ(int(before.thumb.y), int(after.thumb.y));
    ASSERT_EQ(int(before.thumb.height), int(after.thumb.height));
    RECT asked = {};
    EXPECT_FALSE(GetUpdateRect(barWindow, &asked, FALSE));
}
