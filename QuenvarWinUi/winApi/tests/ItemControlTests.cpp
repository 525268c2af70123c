/*
 * Drives the combo box, list box, context menu and tool bar with window messages, and checks what
 * they select, call back, capture and show. Clicks are posted and pumped one at a time, while
 * wheel notches are sent directly with screen coordinates. Expected positions are worked out from
 * the line or row height a control reports, so they follow the font in use. The file explorer is
 * tested only through the structure it prepares, without opening a dialog. Two tests also save a
 * screen capture of the open control.
 */
#include "WinApiTestFixture.h"

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiComboBox.h>
#include <QuenvarWinUi/winApi/WinApiContextMenu.h>
#include <QuenvarWinUi/winApi/WinApiToolBar.h>
#include <QuenvarWinUi/winApi/WinApiFileExplorer.h>
#include <QuenvarWinUi/winApi/WinApiListBox.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>

#include <string>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    using ItemControlTest = HostedControlTest;
}

TEST_F(ItemControlTest, ComboBoxOpensChoosesAndCloses)
{
    auto* combo = child<WinApiComboBox>("combo", COMBO_BOX, qvMaths::Rectangle(10, 10, 200, 30));
    for (const char* label : {"delta", "alpha", "charlie", "bravo"})
        combo->insertEntry(label, nullptr);
    // The first inserted entry becomes the selection and stays selected when later ones arrive,
    // although "delta" comes last in label order: alpha, bravo, charlie, delta.
    ASSERT_EQ(std::string("delta"), std::string(combo->getCurrentSelection()->getLabel().getData()));
    int calls = 0;
    combo->setSelectionCallback([&](ComboBox*) { ++calls; });
    HWND field = combo->getWindowHandle();
    const int h = combo->getLineHeight();
    ASSERT_GT(h, 0);

    postAndPump(field, WM_MOUSEMOVE, 0, clientPoint(50, 10));
    postAndPump(field, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(50, 10));
    // The press alone must leave the list hidden. It opens on the release.
    EXPECT_FALSE(IsWindowVisible(combo->getListWindow()));
    postAndPump(field, WM_LBUTTONUP, 0, clientPoint(50, 10));
    ASSERT_TRUE(combo->isListOpen());
    EXPECT_TRUE(IsWindowVisible(combo->getListWindow()));
    // With the capture held by the field, mouse input over the list arrives at the field in the
    // field's client coordinates. That is why the row messages below are posted to the field and
    // not to the list window.
    EXPECT_EQ(field, GetCapture());

    // The third row in label order, "charlie", while the list is open.
    const int rowY = h + 10 + 2 + 2 * (h + 4) + 3;
    // With a line height of 16, rowY is 26 + 2 + 40 + 3 = 71: h + 10 down to the list, a 2 pixel
    // inset, two rows of h + 4, then 3 pixels into the third row. That row has index 2.
    EXPECT_EQ(2, combo->indexAt(qvMaths::Point(50.f, float(rowY))));
    postAndPump(field, WM_MOUSEMOVE, 0, clientPoint(50, rowY));
    RECT list = {};
    GetWindowRect(combo->getListWindow(), &list);
    RECT shot = {};
    GetWindowRect(field, &shot);
    UnionRect(&shot, &shot, &list);
    // RDW_UPDATENOW paints both windows before the calls return, so the capture taken next already
    // shows the hovered row.
    RedrawWindow(combo->getListWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawWindow(field, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const qvImages::Image open = captureScreen(shot);
    saveArtifact(open, "openComboBox");
    // The hovered row is one shade above the list.
    const uint32_t z = combo->getZDepth();
    // Subtracting the corner of the shot turns screen coordinates into image coordinates. With a
    // line height of 16 the sample lies 2 + 40 + 1 = 43 pixels below the top of the list, just
    // inside the third row.
    EXPECT_EQ(opaque(drawing::backgroundAt(combo, z + 2)),
              pixelAt(open, unsigned(list.left - shot.left + 2), unsigned(list.top - shot.top + 2 + 2 * (h + 4) + 1)));

    postAndPump(field, WM_LBUTTONUP, 0, clientPoint(50, rowY));
    EXPECT_EQ(std::string("charlie"), std::string(combo->getCurrentSelection()->getLabel().getData()));
    EXPECT_EQ(1, calls);
    EXPECT_FALSE(combo->isListOpen());
    EXPECT_FALSE(IsWindowVisible(combo->getListWindow()));

    // Open again, then a press far outside closes it and changes nothing.
    postAndPump(field, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(50, 10));
    postAndPump(field, WM_LBUTTONUP, 0, clientPoint(50, 10));
    ASSERT_TRUE(combo->isListOpen());
    // The field still has the capture, so a press elsewhere on the screen would reach it like
    // this, with a point outside both the field and the list.
    postAndPump(field, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(400, 300));
    EXPECT_FALSE(combo->isListOpen());
    EXPECT_FALSE(IsWindowVisible(combo->getListWindow()));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(std::string("charlie"), std::string(combo->getCurrentSelection()->getLabel().getData()));
}

TEST_F(ItemControlTest, ComboBoxWheelStepsThroughLabelOrderAndScrollsLongLists)
{
    auto* combo = child<WinApiComboBox>("wheel", COMBO_BOX, qvMaths::Rectangle(10, 10, 200, 30));
    for (int i = 0; i < 12; ++i)
        combo->insertEntry(("item" + std::to_string(10 + i)).c_str(), nullptr);
    HWND field = combo->getWindowHandle();
    POINT screen = {20, 10};
    ClientToScreen(field, &screen);
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages, hence the
    // conversion. The wheel distance is a signed value in the high word, so -120 has to pass
    // through int16_t to WORD, which gives 0xFF88.
    const LPARAM at = MAKELPARAM(screen.x, screen.y);
    // Closed: toward the user moves to the next label, away to the previous, no wrap.
    SendMessageA(field, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))), at);
    EXPECT_EQ(std::string("item11"), std::string(combo->getCurrentSelection()->getLabel().getData()));
    // Two notches away from the user start at item11. The first gives item10, and the second must
    // stay there instead of wrapping round to item21.
    SendMessageA(field, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(120))), at);
    SendMessageA(field, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(120))), at);
    EXPECT_EQ(std::string("item10"), std::string(combo->getCurrentSelection()->getLabel().getData()));

    // Twelve entries: the open list shows ten rows and its scroll bar; one notch scrolls one row.
    postAndPump(field, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(50, 10));
    postAndPump(field, WM_LBUTTONUP, 0, clientPoint(50, 10));
    ASSERT_TRUE(combo->isListOpen());
    WinApiScrollBar* scroll = combo->getScrollBar();
    ASSERT_TRUE(scroll->isShown());
    // The scroll range is in pixels, not rows. With a line height of 16 a row takes 20, so the
    // visible part spans 200 of the 240 pixels that twelve rows need.
    EXPECT_EQ((combo->getLineHeight() + 4) * 10, scroll->getCurrentMax() - scroll->getCurrentMin());
    SendMessageA(field, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))), at);
    EXPECT_EQ(combo->getLineHeight() + 4, scroll->getCurrentMin());
}

TEST_F(ItemControlTest, ListBoxSelectsTheRowUnderAClickInTheScrolledView)
{
    auto* list = child<WinApiListBox>("list", LIST_BOX, qvMaths::Rectangle(10, 10, 150, 100));
    const int rowHeight = list->getRowHeight();
    // The row height divides the click position further down, so a zero must stop the test here.
    ASSERT_GT(rowHeight, 4);
    // Items added after loading can be scrolled to.
    for (int i = 0; i < 12; ++i)
        list->insertItem(("row" + std::to_string(10 + i)).c_str(), nullptr);
    WinApiScrollBar* scroll = list->getScrollBar();
    ASSERT_TRUE(scroll->isShown());
    // The maximum covers the height of all twelve rows, while the distance between the current
    // minimum and maximum is the 100 pixel height of the box.
    EXPECT_EQ(rowHeight * 12, scroll->getMax());
    EXPECT_EQ(100, scroll->getCurrentMax() - scroll->getCurrentMin());

    scroll->moveCurrentMinTo(30);
    int calls = 0;
    list->setSelectionCallback([&](ListBox*) { ++calls; });
    HWND hwnd = list->getWindowHandle();
    postAndPump(hwnd, WM_MOUSEMOVE, 0, clientPoint(20, 45));
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(20, 45));
    postAndPump(hwnd, WM_LBUTTONUP, 0, clientPoint(20, 45));
    // The scroll offset counts toward the row. With rows of 20 pixels, (30 + 45) / 20 gives row 3,
    // whereas ignoring the offset would give 45 / 20, row 2.
    const int expected = (30 + 45) / rowHeight;
    EXPECT_EQ(expected, list->getCurrentSelectionIndex());
    EXPECT_EQ(1, calls);
    // A release without its press selects nothing; a click on the same row calls back again.
    postAndPump(hwnd, WM_LBUTTONUP, 0, clientPoint(20, 5));
    EXPECT_EQ(expected, list->getCurrentSelectionIndex());
    EXPECT_EQ(1, calls);
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(20, 45));
    postAndPump(hwnd, WM_LBUTTONUP, 0, clientPoint(20, 45));
    EXPECT_EQ(2, calls);

    // The wheel toward the user moves the view one row down.
    POINT screen = {20, 45};
    ClientToScreen(hwnd, &screen);
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))), MAKELPARAM(screen.x, screen.y));
    // The notch is added to the offset as it stands and does not snap to a row edge: with rows of
    // 20 pixels the view goes from 30 to 50.
    EXPECT_EQ(30 + rowHeight, scroll->getCurrentMin());
}

TEST_F(ItemControlTest, FileExplorerDescribesItsDialogs)
{
    auto* explorer = create<WinApiFileExplorer>("files", FILE_EXPLORER);
    ASSERT_NE(nullptr, explorer);
    // The parent is what gives the dialog its owner window, checked below as hwndOwner.
    host->addChild(explorer, false);
    explorer->addFilter("Images", "png;jpg");
    explorer->addFilter("Scenes", "qvs");
    explorer->setCurrentDir("C:/data/scenes");
    // Starts with text in the buffer so the check on file[0] proves that describeDialog empties
    // it. Otherwise the dialog would offer the old content as a file name.
    char file[MAX_PATH] = "junk";
    const OPENFILENAMEA open = explorer->describeDialog(false, file);
    // The length is passed because the filter holds null characters, and a plain literal would end
    // at the first one. The parts take 21 + 12 + 15 + 6 + 16 + 4 characters with their
    // terminators, and the final null that ends the list makes 75.
    const std::string expected("Images (*.png;*.jpg)\0*.png;*.jpg\0Scenes (*.qvs)\0*.qvs\0All Files (*.*)\0*.*\0\0", 75);
    ASSERT_EQ(expected.size(), explorer->getDialogFilterSize());
    EXPECT_EQ(expected, std::string(open.lpstrFilter, explorer->getDialogFilterSize()));
    EXPECT_EQ(DWORD(0x8100E), open.Flags);
    EXPECT_EQ(DWORD(sizeof(OPENFILENAMEA)), open.lStructSize);
    EXPECT_EQ(DWORD(MAX_PATH), open.nMaxFile);
    EXPECT_EQ('\0', file[0]);
    EXPECT_EQ(host->getWindowHandle(), open.hwndOwner);
    // The directory was given with forward slashes and must come out with backslashes.
    EXPECT_STREQ("C:\\data\\scenes", open.lpstrInitialDir);

    // Saving names a file that need not exist yet.
    const OPENFILENAMEA save = explorer->describeDialog(true, file);
    EXPECT_EQ(DWORD(0x8100E & ~OFN_FILEMUSTEXIST), save.Flags);
    EXPECT_TRUE((save.Flags & OFN_OVERWRITEPROMPT) != 0);
    // A name typed without an extension gets the first filter's before the overwrite check.
    EXPECT_STREQ("png", save.lpstrDefExt);

    // With no filter, directory or parent, just the catch-all filter remains, 16 + 4 + 1 = 21
    // characters, and the optional pointers are null.
    auto* bare = create<WinApiFileExplorer>("bare", FILE_EXPLORER);
    const OPENFILENAMEA plain = bare->describeDialog(false, file);
    EXPECT_EQ(std::string("All Files (*.*)\0*.*\0\0", 21), std::string(plain.lpstrFilter, bare->getDialogFilterSize()));
    EXPECT_EQ(nullptr, plain.lpstrDefExt);
    EXPECT_EQ(nullptr, plain.lpstrInitialDir);
    EXPECT_EQ(nullptr, plain.hwndOwner);
}

TEST_F(ItemControlTest, ContextMenuRunsTheChosenActionBeforeItClosesAndFlipsAtTheScreenEdge)
{
    auto* menu = create<WinApiContextMenu>("menu", CONTEXT_MENU);
    // The item actions and the close callback write to one log, so comparing it also checks the
    // order in which they ran.
    std::vector<std::string> events;
    menu->addItem("Open", [&]() { events.push_back("open"); });
    menu->addSeparator();
    menu->addItem("A much longer label", [&]() { events.push_back("long"); });
    menu->setCloseCallback([&](bool chosen) { events.push_back(chosen ? "closed chosen" : "closed"); });
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // Leaves 20 pixels to the right edge of the screen, too few for the menu, so it has to open on
    // the other side of the point.
    menu->setPositionInScreen(qvMaths::Point(float(screenWidth - 20), 100.f));
    menu->popup();
    HWND hwnd = menu->getWindowHandle();
    ASSERT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(hwnd, GetCapture());
    const float line = menu->getLineHeight();
    // Each of the two items takes the line height plus 12, and the separator adds the other 13.
    // With a line height of 16 that is 56 + 13 = 69.
    EXPECT_FLOAT_EQ(2.f * (line + 12.f) + 13.f, menu->getHeight());
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    // Opened to the left of its point.
    EXPECT_EQ(screenWidth - 20 - int(menu->getWidth()), rect.left);

    // A separator neither closes the menu nor runs anything.
    const int separatorY = int(line + 12.f) + 6;
    // With a line height of 16 the first item ends at 28, so separatorY is 34, near the middle of
    // the 13 pixel separator.
    postAndPump(hwnd, WM_MOUSEMOVE, 0, clientPoint(40, separatorY));
    EXPECT_EQ(nullptr, menu->getHoveredItem());
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(40, separatorY));
    postAndPump(hwnd, WM_LBUTTONUP, 0, clientPoint(40, separatorY));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(IsWindowVisible(hwnd));

    postAndPump(hwnd, WM_MOUSEMOVE, 0, clientPoint(40, 8));
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(40, 8));
    postAndPump(hwnd, WM_LBUTTONUP, 0, clientPoint(40, 8));
    const std::vector<std::string> expected = {"open", "closed chosen"};
    EXPECT_EQ(expected, events);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_NE(hwnd, GetCapture());

    // A click outside closes it without a choice.
    menu->popup();
    // Negative client coordinates lie above and to the left of the menu, as a window with the
    // capture would receive them for a press elsewhere.
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(-50, -50));
    // The log still holds the two entries of the first popup, so just the newest is compared.
    EXPECT_EQ("closed", events.back());
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(ItemControlTest, ToolBarClickOpensTheItemsMenuAndAChoiceClosesIt)
{
    auto* bar = child<WinApiToolBar>("bar", TOOL_BAR, qvMaths::Rectangle(0, 0, 400, 24));
    int fileClicks = 0;
    ToolBar::Item* file = bar->addItem("File", [&]() { ++fileClicks; });
    bar->addItem("Edit", nullptr);
    std::vector<std::string> events;
    file->getContextMenu()->addItem("New scene", [&]() { events.push_back("new"); });
    file->getContextMenu()->addItem("Quit", [&]() { events.push_back("quit"); });
    bar->computeAutomaticSize();
    HWND hwnd = bar->getWindowHandle();
    postAndPump(hwnd, WM_MOUSEMOVE, 0, clientPoint(10, 10));
    postAndPump(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(10, 10));
    postAndPump(hwnd, WM_LBUTTONUP, 0, clientPoint(10, 10));
    // One click does two things: it runs the callback of the item itself and opens the item's
    // menu.
    EXPECT_EQ(1, fileClicks);
    // addItem returns the general item type. The cast reaches the menu and frame windows that
    // exist in this back end.
    auto* item = static_cast<WinApiToolBarItem*>(file);
    ASSERT_EQ(item, bar->getOpenItem());
    HWND menuWindow = item->getMenu()->getWindowHandle();
    ASSERT_TRUE(IsWindowVisible(menuWindow));
    EXPECT_EQ(menuWindow, GetCapture());
    // The frame sits under the item, one pixel around the menu.
    RECT frame = {};
    GetWindowRect(item->getFrameWindow()->getWindowHandle(), &frame);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    EXPECT_EQ(origin.x, frame.left);
    // The height is read back from the bar and not taken as 24, because computeAutomaticSize ran
    // after the bar was created.
    EXPECT_EQ(origin.y + int(bar->getHeight()), frame.top);
    EXPECT_EQ(int(item->getMenu()->getWidth()) + 2, frame.right - frame.left);

    // Hovers the first entry and paints at once, so that the saved picture shows the highlighted
    // row.
    postAndPump(menuWindow, WM_MOUSEMOVE, 0, clientPoint(40, 8));
    RedrawWindow(menuWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT shot = frame;
    // The frame rectangle was copied to shot just before, so the variable can be reused for the
    // bar. The union then covers both the bar and its menu.
    GetWindowRect(hwnd, &frame);
    UnionRect(&shot, &shot, &frame);
    saveArtifact(captureScreen(shot), "toolBarMenu");

    postAndPump(menuWindow, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(40, 8));
    postAndPump(menuWindow, WM_LBUTTONUP, 0, clientPoint(40, 8));
    EXPECT_EQ(std::vector<std::string>{"new"}, events);
    EXPECT_EQ(nullptr, bar->getOpenItem());
    EXPECT_FALSE(IsWindowVisible(menuWindow));
    EXPECT_FALSE(IsWindowVisible(item->getFrameWindow()->getWindowHandle()));

    bar->clearItems();
    EXPECT_EQ(0u, bar->getItemCount());
    // Asks Windows about the handle saved earlier and does not go through item, which clearItems
    // has just removed from the bar.
    EXPECT_FALSE(IsWindow(menuWindow));
}
