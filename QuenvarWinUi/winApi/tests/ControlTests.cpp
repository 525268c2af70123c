/*
 * Runs the basic controls as real child windows of a panel loaded from a description file, and
 * checks them from outside. The fixture shows the panel afresh for each test; the tests then look
 * controls up by name, feed them messages and read back values, callback counts, window state or
 * painted pixels. Posted messages go through the thread's queue and are waited for, while sent
 * ones have been handled when the call returns. Coordinates and expected values depend on the
 * layout and starting values in the description file, so the two must change together.
 */
#include "WinApiTestFixture.h"

#include <QuenvarWinUi/ContentLoader.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/ImageManager.h>
#include <QuenvarWinUi/winApi/DrawingSupport.h>
#include <QuenvarWinUi/winApi/WinApiButton.h>
#include <QuenvarWinUi/winApi/WinApiCheckBox.h>
#include <QuenvarWinUi/winApi/WinApiGroupBox.h>
#include <QuenvarWinUi/winApi/WinApiImageDisplay.h>
#include <QuenvarWinUi/winApi/WinApiScrollBar.h>
#include <QuenvarWinUi/winApi/WinApiSlider.h>
#include <QuenvarWinUi/winApi/WinApiProgressBar.h>
#include <QuenvarWinUi/winApi/WinApiStatic.h>
#include <QuenvarWinUi/winApi/WinApiWindow.h>
#include <QuenvarResources/ResourceManager.h>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    // The panel of the description file, shown on screen with every basic control in it.
    class ControlTest : public WinApiTest
    {
    protected:
        // A fatal failure here keeps the test body from running, so the tests may use panel
        // without checking it.
        void SetUp() override
        {
            WinApiTest::SetUp();
            qvResources::ResourceManager::getInstance()->setWorkingPath("");
            Component* root = ContentLoader::loadInterfaceDeclaration(QV_TEST_SOURCE_DIR_FROM_BIN "/fixtures/controls.json");
            // The first log entry, if there is one, becomes the failure text, so that a failed
            // load shows its reason.
            ASSERT_NE(nullptr, root) << (logger.entries.empty() ? std::string() : logger.entries.front().message);
            panel = dynamic_cast<WinApiWindow*>(root);
            ASSERT_NE(nullptr, panel);
            panel->setAreaInScreen(qvMaths::Rectangle(100, 100, 420, 300));
            panel->setVisibility(true);
            pumpPending();
        }

        template <class T>
        T* get(const char* name)
        {
            // Gives null when the component found is not a T, so the name and type asked for must
            // match the description file.
            return dynamic_cast<T*>(system->getComponentManager()->get(name));
        }

        // Posts a real mouse message to the control's window and waits until it was handled.
        void postMouse(Component* control, UINT message, int x, int y)
        {
            HWND hwnd = getComponentHwnd(control);
            bool handled = false;
            // x and y are client coordinates of the control. Only a button press carries
            // MK_LBUTTON; moves during a drag carry no flag, so a control has to remember the
            // press itself. Being posted to the window, a message reaches it even when the point
            // lies outside.
            PostMessageA(hwnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
            // A message posted after it comes back once the first is dispatched.
            const UINT marker = RegisterWindowMessageA("QuenvarTestMarker");
            PostMessageA(hwnd, marker, 0, 0);
            // The queue is looked at without removing anything, and the wait ends once nothing is
            // left for this window. An invalidated window reports WM_PAINT here too, so its
            // repaint is also waited for.
            ASSERT_TRUE(pumpUntil([&]() {
                MSG pending;
                handled = !PeekMessageA(&pending, hwnd, 0, 0, PM_NOREMOVE);
                return handled;
            }));
        }

        WinApiWindow* panel = nullptr;
    };

    // Cells are 8 pixels wide, red where the cell's column and row add up to an even number. Pixel
    // (2, 2) is in cell (0, 0), so red; pixel (10, 2) is in cell (1, 0), so blue.
    qvImages::Image checkerImage(unsigned int size)
    {
        // Three bytes per pixel with no padding between rows, which the offset computed in the
        // loop relies on.
        qvMemory::Buffer data(size_t(size) * size * 3);
        for (unsigned int y = 0; y < size; ++y)
            for (unsigned int x = 0; x < size; ++x)
            {
                unsigned char* p = data.getData() + (size_t(y) * size + x) * 3;
                const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
                p[0] = dark ? 200 : 30;
                p[1] = dark ? 40 : 30;
                p[2] = dark ? 40 : 220;
            }
        return qvImages::Image(std::move(data), size, size, 1, qvImages::RGB8, 0, 0, 0);
    }
}

// Compares single pixels of the painted panel with shades computed from its theme, so a change of
// the theme's colours needs no change here.
TEST_F(ControlTest, DescribedPanelShowsEveryBasicControlInTheThemesShades)
{
    const char* names[] = {"okButton", "optionBox", "settingsGroup", "caption",
                           "level",    "scroller",  "progress",      "picture"};
    for (const char* name : names)
    {
        Component* control = system->getComponentManager()->get(name);
        ASSERT_NE(nullptr, control) << name;
        ASSERT_TRUE(control->isInitialized()) << name;
        HWND hwnd = getComponentHwnd(control);
        ASSERT_TRUE(IsWindow(hwnd)) << name;
        EXPECT_EQ(panel->getWindowHandle(), GetParent(hwnd)) << name;
    }
    auto* picture = get<WinApiImageDisplay>("picture");
    Image* image = system->getImageManager()->createOrRetrieve("checker");
    image->setFromImageForward(checkerImage(64));
    picture->setImage(image);
    picture->setDisplayMethod(KEEP_RATIO);
    ASSERT_TRUE(image->load());
    // The pixel checks below look for what is set here: a check mark, and a thumb over 40 units of
    // the scroll bar.
    get<WinApiCheckBox>("optionBox")->setChecked(true);
    get<ScrollBar>("scroller")->setActiveRange(40);
    pumpPending();

    const qvImages::Image shot = panel->paintToImage(false);
    saveArtifact(shot, "basicControls");
    ASSERT_EQ(420u, shot.getWidth(0));
    ASSERT_EQ(300u, shot.getHeight(0));

    const ThemeColors colors = drawing::themeColorsOf(panel);
    const uint32_t depth = get<Component>("okButton")->getZDepth();
    // The button's face is compared with at(1) below, which holds only while the button sits at
    // depth 1.
    ASSERT_EQ(1u, depth);
    auto at = [&](uint32_t d) { return opaque(drawing::toColorRef(colors.background.getColorForDepth(d))); };
    // Panel background, the button's face, the group box's panel, the static's fill.
    EXPECT_EQ(opaque(drawing::toColorRef(colors.background)), pixelAt(shot, 400, 280));
    // From here on a point is written as a control's corner in the panel plus an offset inside the
    // control.
    EXPECT_EQ(at(1), pixelAt(shot, 10 + 50, 10 + 20));
    EXPECT_EQ(at(1), pixelAt(shot, 150 + 75, 10 + 80));
    EXPECT_EQ(at(0), pixelAt(shot, 10 + 115, 90 + 15));
    // The scroll bar's thumb covers the top 40 % of its track; below it the bare track.
    EXPECT_EQ(opaque(drawing::toColorRef(colors.text.getAssociateColor(0.5f))), pixelAt(shot, 380 + 8, 10 + 30));
    EXPECT_EQ(opaque(drawing::toColorRef(colors.background)), pixelAt(shot, 380 + 8, 10 + 150));
    // The picture at its own size in the middle of the display: (28, 28) inside it is a red square.
    EXPECT_EQ(opaque(RGB(200, 40, 40)), pixelAt(shot, 230 + 28 + 2, 130 + 28 + 2));
    // The display is 120 wide and the image 64, which leaves a margin of (120 - 64) / 2 = 28
    // pixels. Offset 28 + 2 hits image pixel (2, 2), in a red cell, while offset 5 is in the
    // margin and shows the display's own fill.
    EXPECT_EQ(at(0), pixelAt(shot, 230 + 5, 130 + 5));
    // The check mark, halfway from the background to the text.
    const uint32_t mark = opaque(drawing::toColorRef(colors.background.mix(colors.text, 0.5f)));
    // Top of a 14-pixel box placed from the text line's height: a height of 20 gives (20 - 14) / 2
    // + 2 = 5, and the sample lies 7 further down, halfway through the box. A height of 8 would
    // give -1, which is raised to 0.
    const int boxTop = std::max((get<WinApiCheckBox>("optionBox")->getLineHeight() - 14) / 2 + 2, 0);
    EXPECT_EQ(mark, pixelAt(shot, 10 + 7, 60 + unsigned(boxTop) + 7));
}

// A click needs both the press and the release on the face, so three rounds try both inside, then
// the press outside, then the release outside.
TEST_F(ControlTest, ButtonFiresOnceForAPressAndReleaseInside)
{
    auto* button = get<WinApiButton>("okButton");
    int clicks = 0;
    button->setButtonClickCallback([&](Button* clicked) {
        EXPECT_EQ(button, clicked);
        ++clicks;
    });
    postMouse(button, WM_MOUSEMOVE, 50, 20);
    postMouse(button, WM_LBUTTONDOWN, 50, 20);
    EXPECT_TRUE(button->isPressed());
    postMouse(button, WM_LBUTTONUP, 50, 20);
    EXPECT_EQ(1, clicks);

    // Pressed outside the face band, released inside: no click.
    const qvMaths::Rectangle face = button->faceArea();
    // The press at y 1 is a miss only if the face starts lower than that.
    ASSERT_GT(face.y, 1.f);
    postMouse(button, WM_LBUTTONDOWN, 50, 1);
    postMouse(button, WM_LBUTTONUP, 50, 20);
    EXPECT_EQ(1, clicks);
    // Pressed inside, released outside: no click and nothing stays pressed.
    postMouse(button, WM_LBUTTONDOWN, 50, 20);
    postMouse(button, WM_LBUTTONUP, 50, 39);
    EXPECT_EQ(1, clicks);
    EXPECT_FALSE(button->isPressed());
}

TEST_F(ControlTest, CheckBoxTogglesOnceOnAReleaseAfterAPressInside)
{
    auto* box = get<WinApiCheckBox>("optionBox");
    int calls = 0;
    box->setCheckCallback([&](CheckBox*) { ++calls; });
    box->setChecked(true);
    // A state set from code leaves the callback silent; only the user's click is counted.
    EXPECT_EQ(0, calls);
    // Cleared again, so that the one click has to end in the checked state.
    box->setChecked(false);
    postMouse(box, WM_LBUTTONDOWN, 5, 5);
    postMouse(box, WM_LBUTTONUP, 5, 5);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(1, calls);
    // A release without a new press changes nothing.
    postMouse(box, WM_LBUTTONUP, 5, 5);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(1, calls);
}

// A press at x 50 sets 0.25, and a drag to x 400, past the slider's end, stops at 1. The second
// press at 400 finds the value already at 1, so the callback stays silent and only two values are
// recorded.
TEST_F(ControlTest, SliderPressSetsTheValueUnderThePointer)
{
    auto* slider = get<WinApiSlider>("level");
    std::vector<float> values;
    slider->setValueChangeCallback([&](Slider*, float value) { values.push_back(value); });
    postMouse(slider, WM_LBUTTONDOWN, 50, 10);
    EXPECT_FLOAT_EQ(0.25f, slider->getCurrent());
    postMouse(slider, WM_MOUSEMOVE, 400, 10);
    EXPECT_FLOAT_EQ(1.f, slider->getCurrent());
    postMouse(slider, WM_LBUTTONUP, 400, 10);
    postMouse(slider, WM_LBUTTONDOWN, 400, 10);
    postMouse(slider, WM_LBUTTONUP, 400, 10);
    ASSERT_EQ(2u, values.size());
    EXPECT_FLOAT_EQ(0.25f, values[0]);
    EXPECT_FLOAT_EQ(1.f, values[1]);
}

TEST_F(ControlTest, SliderTipWritesTheValueUnderTheKnobWhileHoveredOrDragged)
{
    auto* slider = get<WinApiSlider>("level");
    HWND tip = slider->getValueTip();
    ASSERT_NE(nullptr, tip);
    const auto tipText = [&]() {
        char text[80] = {};
        GetWindowTextA(tip, text, sizeof(text));
        return std::string(text);
    };
    EXPECT_FALSE(IsWindowVisible(tip));
    // The pointer really over the slider, so that Win32 does not end the hover at once.
    POINT over = {50, 10};
    ClientToScreen(getComponentHwnd(slider), &over);
    SetCursorPos(over.x, over.y);
    postMouse(slider, WM_MOUSEMOVE, 50, 10);
    EXPECT_TRUE(IsWindowVisible(tip));
    // Hovering leaves the starting value of 0.5 alone, though x 50 stands for 0.25; the press
    // below applies it.
    EXPECT_EQ("0.50", tipText());
    postMouse(slider, WM_LBUTTONDOWN, 50, 10);
    EXPECT_EQ("0.25", tipText());
    RECT placed = {};
    GetWindowRect(tip, &placed);
    // The point was turned into screen coordinates above, which GetWindowRect also uses, so the
    // two compare directly.
    EXPECT_NEAR(over.x, placed.left, 8) << "the tip starts under the knob";
    EXPECT_GE(placed.top, over.y + 10) << "below the slider";
    postMouse(slider, WM_LBUTTONUP, 50, 10);
    // The tip has to follow a value set from code as well, not only one set by the pointer.
    slider->setCurrent(0.8f);
    EXPECT_EQ("0.80", tipText());
    // A leave while the pointer is still over the slider (as a capture's start or end sends) keeps the tip;
    // the pointer gone, it goes.
    SendMessageA(getComponentHwnd(slider), WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(tip));
    // The screen's corner is outside the panel, which starts at (100, 100), so the same message is
    // now a real leave.
    SetCursorPos(0, 0);
    SendMessageA(getComponentHwnd(slider), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ControlTest, ScrollBarMovesByWheelStepsArrowsAndThumbDrags)
{
    auto* scroller = get<WinApiScrollBar>("scroller");
    scroller->setActiveRange(20);
    scroller->setScrollStep(20.f);
    int moved = 0;
    scroller->setScrollCallback([&](ScrollBar*) { ++moved; });
    HWND hwnd = getComponentHwnd(scroller);
    POINT screen = {8, 100};
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages used here, which
    // carry client ones.
    ClientToScreen(hwnd, &screen);
    // One notch toward the user scrolls one step toward max.
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))), MAKELPARAM(screen.x, screen.y));
    // A delta of -120 is one notch, so the range 0 to 20 moves by one step of 20 to 20 to 40. The
    // delta of 240 below is two notches back, 20 - 40 = -20, held at 0. The callback comes once
    // per message, not per notch, hence two calls.
    EXPECT_EQ(20, scroller->getCurrentMin());
    EXPECT_EQ(40, scroller->getCurrentMax());
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(240))), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(0, scroller->getCurrentMin());
    EXPECT_EQ(2, moved);

    // The second arrow: hover, then press.
    postMouse(scroller, WM_MOUSEMOVE, 8, 190);
    postMouse(scroller, WM_LBUTTONDOWN, 8, 190);
    postMouse(scroller, WM_LBUTTONUP, 8, 190);
    EXPECT_EQ(20, scroller->getCurrentMin());

    // A slow drag: a pixel at a time, each worth less than a unit, still moves the thumb.
    scroller->setScrollStep(1.f);
    const controlGeometry::ScrollBarGeometry geometry = scroller->getGeometry();
    // With a unit or more per pixel the thumb would move even if fractions were dropped at each
    // step, and the drag would prove nothing.
    ASSERT_LT(geometry.unitsPerPixel, 1.f);
    const int thumbY = int(geometry.thumb.y + geometry.thumb.height / 2.f);
    postMouse(scroller, WM_MOUSEMOVE, 8, thumbY);
    postMouse(scroller, WM_LBUTTONDOWN, 8, thumbY);
    for (int i = 1; i <= 20; ++i)
        postMouse(scroller, WM_MOUSEMOVE, 8, thumbY + i);
    postMouse(scroller, WM_LBUTTONUP, 8, thumbY + 20);
    // Fractions have to add up over the drag. With 0.625 units per pixel, 20 pixels make 12.5, cut
    // to 12, and the minimum ends at 32; cutting each pixel's 0.625 to 0 would leave it at 20.
    EXPECT_EQ(20 + int(20 * geometry.unitsPerPixel), scroller->getCurrentMin());
}

TEST_F(ControlTest, ProgressBarIsTheSystemControl)
{
    auto* progress = get<WinApiProgressBar>("progress");
    HWND hwnd = getComponentHwnd(progress);
    char className[64] = {};
    GetClassNameA(hwnd, className, sizeof(className));
    // The class name of the common controls' progress bar.
    EXPECT_STREQ("msctls_progress32", className);
    // The position goes straight to the window by message, without the progress object in between.
    SendMessageA(hwnd, PBM_SETPOS, 42, 0);
    EXPECT_EQ(42, SendMessageA(hwnd, PBM_GETPOS, 0, 0));
}

// Setting an image twice must not tie the display to it twice, and setting another must end the
// old tie. Otherwise erasing the first image could still reach the display and disturb the second.
TEST_F(ControlTest, ImageDisplayListensToItsImageOnce)
{
    auto* picture = get<WinApiImageDisplay>("picture");
    auto* first = dynamic_cast<WinApiImage*>(system->getImageManager()->createOrRetrieve("first"));
    auto* second = dynamic_cast<WinApiImage*>(system->getImageManager()->createOrRetrieve("second"));
    // Only the first image gets pixels; for the second just its removal matters.
    first->setFromImageForward(checkerImage(16));
    picture->setImage(first);
    picture->setImage(first);
    picture->setImage(second);
    // The first image goes: the display no longer knows it; the second goes and the display forgets it.
    system->getImageManager()->erase("first");
    EXPECT_EQ(second, picture->getImage());
    system->getImageManager()->erase("second");
    EXPECT_EQ(nullptr, picture->getImage());
    // With its image gone the display must still paint, showing plain background in its middle.
    const qvImages::Image shot = picture->paintToImage(false);
    ASSERT_EQ(120u, shot.getWidth(0));
    EXPECT_EQ(opaque(drawing::backgroundShade(picture)), pixelAt(shot, 60, 60));
}

// Unloading the panel takes the children's windows with it, but the button object itself stays and
// can still be asked for its state.
TEST_F(ControlTest, DestroyingThePanelsWindowUnloadsItsControls)
{
    auto* button = get<WinApiButton>("okButton");
    panel->unload();
    EXPECT_FALSE(button->isInitialized());
    EXPECT_EQ(nullptr, button->getWindowHandle());
}
