/*
 * Checks colour arithmetic, theme activation, input tracking and the input event record through
 * their public calls. The Color and InputDescriptor tests work on plain values, while the UiTest
 * ones run a UI system on a recording back-end. Those act through the system's managers, then
 * compare the journal of back-end calls and the captured log entries with exact strings. Wording
 * and call order are therefore part of what is tested.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/Color.h>
#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/ThemeManager.h>

using namespace qvWinUi;

namespace
{
    void expectColor(const Color& c, float r, float g, float b, float a)
    {
        EXPECT_NEAR(r, c.getR(), 1e-5f);
        EXPECT_NEAR(g, c.getG(), 1e-5f);
        EXPECT_NEAR(b, c.getB(), 1e-5f);
        EXPECT_NEAR(a, c.getA(), 1e-5f);
    }
}

TEST(Color, ConstructionAndScale255)
{
    expectColor(Color(), 0, 0, 0, 1);
    // The casts pick the constructor: bytes here, 64-bit integers on a 0 to 255 scale below, where
    // 51 / 255 gives 0.2.
    const Color bytes(uint8_t(255), uint8_t(0), uint8_t(128), uint8_t(255));
    EXPECT_EQ(255u, bytes.getR255());
    EXPECT_EQ(0u, bytes.getG255());
    EXPECT_EQ(128u, bytes.getB255());
    expectColor(Color(int64_t(51), int64_t(102), int64_t(0), int64_t(255)), 0.2f, 0.4f, 0.f, 1.f);
    // 0.5 * 255 is 127.5 and must come out as 128, and 2.0 must stop at 255 instead of wrapping.
    const std::pair<float, uint32_t> cases[] = {{0.5f, 128}, {0.999f, 255}, {1.f, 255}, {2.f, 255}, {0.f, 0}};
    for (const auto& test : cases)
        EXPECT_EQ(test.second, Color(test.first, 0.f, 0.f, 1.f).getR255()) << test.first;
}

TEST(Color, DepthShading)
{
    const Color dark(0.2f, 0.2f, 0.2f, 1.f);
    expectColor(dark.getColorForDepth(0), 0.2f, 0.2f, 0.2f, 1.f);
    // A dark colour moves towards white with depth: 0.2 * 0.91 + 0.09 = 0.272. One with a bright
    // channel is scaled down instead, 0.8 * 0.95 = 0.76, and alpha is kept in both cases.
    expectColor(dark.getColorForDepth(2), 0.272f, 0.272f, 0.272f, 1.f);
    expectColor(Color(0.8f, 0.2f, 0.2f, 0.5f).getColorForDepth(1), 0.76f, 0.19f, 0.19f, 0.5f);
    const Color deep = dark.getColorForDepth(9);
    // The shade stops changing at depth 9, so deeper nesting must give the same colour.
    for (uint32_t depth : {10u, 1000u})
        expectColor(dark.getColorForDepth(depth), deep.getR(), deep.getG(), deep.getB(), deep.getA());
    expectColor(deep, 0.2f * 0.65f + 0.35f, 0.2f * 0.65f + 0.35f, 0.2f * 0.65f + 0.35f, 1.f);
}

TEST(Color, MixAssociateAndScale)
{
    const Color a(0.f, 0.f, 0.f, 0.f);
    const Color b(1.f, 0.8f, 0.4f, 1.f);
    // The mix factor is limited to 0..1, so -1 yields the first colour and 2 the second. Alpha is
    // mixed like the other channels.
    expectColor(a.mix(b, -1.f), 0, 0, 0, 0);
    expectColor(a.mix(b, 2.f), 1, 0.8f, 0.4f, 1);
    expectColor(a.mix(b, 0.25f), 0.25f, 0.2f, 0.1f, 0.25f);
    expectColor(Color(0.4f, 0.3f, 0.1f, 1.f).getAssociateColor(2.f), 0.8f, 0.6f, 0.2f, 1.f);
    // Here 0.6 * 2 would exceed 1, and the expected colour is divided by the factor instead of
    // multiplied.
    expectColor(Color(0.6f, 0.3f, 0.1f, 1.f).getAssociateColor(2.f), 0.3f, 0.15f, 0.05f, 1.f);
    expectColor(b * 0.5f, 0.5f, 0.4f, 0.2f, 0.5f);
}

TEST_F(UiTest, ThemeManagerRegistryAndActivation)
{
    ThemeManager* themes = system->getThemeManager();
    Theme* dark = themes->createOrRetrieve("dark");
    EXPECT_EQ(dark, themes->createOrRetrieve("dark"));
    expectColor(dark->getColors().highlight, 0, 0, 0, 1);
    EXPECT_EQ(nullptr, themes->get("light"));

    Component* top = window("top");
    Component* inner = window("inner");
    top->addChild(inner, true);
    // The journal is compared as a whole below, so entries from building the tree must go first.
    journal().calls.clear();
    themes->setActiveTheme(nullptr);
    EXPECT_TRUE(journal().calls.empty());
    EXPECT_NE(dark, themes->getActiveTheme());
    themes->setActiveTheme(dark);
    EXPECT_EQ(dark, themes->getActiveTheme());
    // Only the root is redrawn by request; inner, being a child of top, gets no call of its own.
    EXPECT_EQ(std::vector<std::string>{"redraw top"}, journal().calls);
}

TEST_F(UiTest, TrackingRegistry)
{
    InputSystem* input = system->getInputSystem();
    Component* c = window("c");
    // A repeated registration and a null component must both leave the single entry unchanged.
    input->registerToTrack(CLICK, c);
    input->registerToTrack(CLICK, c);
    input->registerToTrack(CLICK, nullptr);
    ASSERT_EQ(1u, input->getTrackedComponents().count(CLICK));
    EXPECT_EQ(1u, input->getTrackedComponents().at(CLICK).size());
    input->unregisterTracking(KEY, c);
    EXPECT_EQ(1u, input->getTrackedComponents().at(CLICK).size());
    input->unregisterTracking(CLICK, c);
    // Removing the last component drops the event's key too, not just the contents of its list.
    EXPECT_EQ(0u, input->getTrackedComponents().count(CLICK));
}

TEST_F(UiTest, WindowFollowAsksTheBackEndOnlyWhenNeeded)
{
    InputSystem* input = system->getInputSystem();
    Component* c = window("c");
    // Stopping a window that was never followed must not reach the back-end, and a repeated start
    // must reach it once.
    input->requestWindowFollow(c, false);
    EXPECT_EQ(0u, journal().count("trackMouseLeave"));
    input->requestWindowFollow(c, true);
    input->requestWindowFollow(c, true);
    EXPECT_EQ(1u, journal().count("trackMouseLeave c true"));
    EXPECT_TRUE(input->getFollowedWindows().at(c).first);

    journal().trackResult = false;
    input->requestWindowFollow(c, false);
    // A failed stop leaves the flag set, because the back-end may still be tracking.
    EXPECT_TRUE(input->getFollowedWindows().at(c).first);
    ASSERT_EQ(1u, logger.entries.size());
    EXPECT_EQ("Error while trying to stop tracking mouse moves in component 'c'. Component might still be tracked.",
              logger.entries[0].message);
    EXPECT_EQ("InputSystem", logger.entries[0].source);

    Component* d = window("d");
    input->requestWindowFollow(d, true);
    // A failed start still leaves an entry, with its flag false, so the next request asks the
    // back-end again.
    EXPECT_FALSE(input->getFollowedWindows().at(d).first);
    EXPECT_EQ("Error while trying to track mouse moves in component 'd'. Component not tracked as a result.",
              logger.entries.back().message);
    journal().trackResult = true;
    input->requestWindowFollow(d, true);
    EXPECT_TRUE(input->getFollowedWindows().at(d).first);
}

TEST(InputDescriptor, KeepsTheRecord)
{
    WheelEventData wheel;
    wheel.position = qvMaths::Point(3.f, 4.f);
    wheel.delta = -2.f;
    wheel.controlDown = true;
    wheel.secondExtraButtonDown = true;
    InputDescriptor descriptor(wheel);
    // Starts as a key event so that the assignment has to replace the type as well as the data.
    InputDescriptor copy(KeyEventData{});
    copy = descriptor;
    EXPECT_EQ(WHEEL, copy.getType());
    EXPECT_EQ(-2.f, copy.getWheelEvent().delta);
    EXPECT_EQ(4.f, copy.getWheelEvent().position.y);
    EXPECT_TRUE(copy.getWheelEvent().controlDown);
    EXPECT_FALSE(copy.getWheelEvent().shiftDown);
    EXPECT_TRUE(copy.getWheelEvent().secondExtraButtonDown);
    ClickEventData click;
    click.button = 16;
    click.pressed = true;
    InputDescriptor clicked(click);
    EXPECT_EQ(CLICK, clicked.getType());
    EXPECT_EQ(16, clicked.getClickEvent().button);
}

TEST_F(UiTest, SimulateEventReachesTheBackEnd)
{
    Component* c = window("c");
    c->simulateEvent(InputDescriptor(KeyEventData{65, true}));
    // The journal is not cleared after window(), so this also requires that creating the component
    // records no call.
    EXPECT_EQ(std::vector<std::string>{"simulateEvent c 4"}, journal().calls);
}
