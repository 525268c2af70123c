#include "WinApiTestFixture.h"

#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiComboBox.h>
#include <QuenvarWinUi/winApi/WinApiScrollControls.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>

#include <string>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    class ItemControlTest : public WinApiTest
    {
    protected:
        void SetUp() override
        {
            WinApiTest::SetUp();
            host = create<WinApiWindow>("itemHost", WINDOW);
            host->setAreaInScreen(qvMaths::Rectangle(200, 150, 500, 400));
            host->load();
        }

        template <class T>
        T* child(const char* name, COMPONENT_TYPE type, const qvMaths::Rectangle& area)
        {
            T* control = create<T>(name, type);
            host->addChild(control, false);
            control->setAreaInParent(area);
            control->load();
            pumpPending();
            return control;
        }

        WinApiWindow* host = nullptr;
    };
}

TEST_F(ItemControlTest, ComboBoxOpensChoosesAndCloses)
{
    auto* combo = child<WinApiComboBox>("combo", COMBO_BOX, qvMaths::Rectangle(10, 10, 200, 30));
    for (const char* label : {"delta", "alpha", "charlie", "bravo"})
        combo->insertEntry(label, nullptr);
    ASSERT_EQ(std::string("delta"), std::string(combo->getCurrentSelection()->getLabel().getData()));
    int calls = 0;
    combo->setSelectionCallback([&](ComboBox*) { ++calls; });
    HWND field = combo->getWindowHandle();
    const int h = combo->getLineHeight();
    ASSERT_GT(h, 0);

    postAndPump(field, WM_MOUSEMOVE, 0, clientPoint(50, 10));
    postAndPump(field, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(50, 10));
    EXPECT_FALSE(IsWindowVisible(combo->getListWindow()));
    postAndPump(field, WM_LBUTTONUP, 0, clientPoint(50, 10));
    ASSERT_TRUE(combo->isListOpen());
    EXPECT_TRUE(IsWindowVisible(combo->getListWindow()));
    EXPECT_EQ(field, GetCapture());

    // The third row in label order, "charlie", while the list is open.
    const int rowY = h + 10 + 2 + 2 * (h + 4) + 3;
    EXPECT_EQ(2, combo->indexAt(qvMaths::Point(50.f, float(rowY))));
    postAndPump(field, WM_MOUSEMOVE, 0, clientPoint(50, rowY));
    RECT list = {};
    GetWindowRect(combo->getListWindow(), &list);
    RECT shot = {};
    GetWindowRect(field, &shot);
    UnionRect(&shot, &shot, &list);
    RedrawWindow(combo->getListWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawWindow(field, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const qvImages::Image open = captureScreen(shot);
    saveArtifact(open, "openComboBox");
    // The hovered row is one shade above the list.
    const uint32_t z = combo->getZDepth();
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
    const LPARAM at = MAKELPARAM(screen.x, screen.y);
    // Closed: toward the user moves to the next label, away to the previous, no wrap.
    SendMessageA(field, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))), at);
    EXPECT_EQ(std::string("item11"), std::string(combo->getCurrentSelection()->getLabel().getData()));
    SendMessageA(field, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(120))), at);
    SendMessageA(field, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(120))), at);
    EXPECT_EQ(std::string("item10"), std::string(combo->getCurrentSelection()->getLabel().getData()));

    // Twelve entries: the open list shows ten rows and its scroll bar; one notch scrolls one row.
    postAndPump(field, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(50, 10));
    postAndPump(field, WM_LBUTTONUP, 0, clientPoint(50, 10));
    ASSERT_TRUE(combo->isListOpen());
    WinApiScrollBar* scroll = combo->getScrollBar();
    ASSERT_TRUE(scroll->isShown());
    EXPECT_EQ((combo->getLineHeight() + 4) * 10, scroll->getCurrentMax() - scroll->getCurrentMin());
    SendMessageA(field, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))), at);
    EXPECT_EQ(combo->getLineHeight() + 4, scroll->getCurrentMin());
}
