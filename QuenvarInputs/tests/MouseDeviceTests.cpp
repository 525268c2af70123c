/*
 * Drives mouse devices with injected moves, wheel turns and buttons, and with SetCursorPos, then
 * checks what they report. Movement and wheel are relative amounts that cover one update, whereas
 * the cursor is an absolute position held until the next read. Because an injected event may
 * arrive late or in pieces, movements are summed over several updates and buttons are polled with
 * updateUntil. The last test covers a device constructed while no input system exists.
 */
#include "InputTestFixture.h"

#include <QuenvarInputs/MouseDeviceManager.h>
#include <QuenvarInputs/directInput/DirectInputMouseDevice.h>

using namespace qvInputs;
using namespace qvInputsTest;

namespace
{
    class MouseDeviceTest : public InputTest
    {
    protected:
        void SetUp() override
        {
            InputTest::SetUp();
            // The cursor is placed before any test creates its device, since a new device starts
            // from the cursor position of that moment.
            SetCursorPos(400, 300);
        }

        MouseDevice* mouse(const char* name) { return MouseDeviceManager::getInstance()->createOrRetrieve(name); }

        // Updates until the summed movements reach the target, and returns the sums.
        static void sumMoves(MouseDevice* device, int32_t targetX, int32_t targetY, int32_t targetWheel, int32_t& x,
                             int32_t& y, int32_t& wheel)
        {
            x = y = wheel = 0;
            // The result is dropped because callers check the sums themselves. The match is exact:
            // if the sums pass the target and do not come back, all attempts run out and the
            // caller's expectations fail.
            updateUntil(
                [&] {
                    device->updateDevice();
                    // Each update replaces the previous amounts, so a move of 10 read as 4 and
                    // then 6 is only complete when added up.
                    x += device->getMoveX();
                    y += device->getMoveY();
                    wheel += device->getWheelMove();
                },
                [&] { return x == targetX && y == targetY && wheel == targetWheel; });
        }

        // With pointer acceleration on, a move of 10 could shift the cursor by another distance
        // and miss the expected 400 + 10 = 410.
        ExactMouseMoves exactMoves;
    };
}

TEST_F(MouseDeviceTest, AFreshDeviceReportsTheCursorOfItsCreationAndNoMovement)
{
    MouseDevice* device = mouse("camera");
    ASSERT_NE(nullptr, device);

    EXPECT_EQ(400, device->getCursorX());
    EXPECT_EQ(300, device->getCursorY());
    EXPECT_EQ(0, device->getMoveX());
    EXPECT_EQ(0, device->getMoveY());
    EXPECT_EQ(0, device->getWheelMove());
    EXPECT_FALSE(device->isButton0Down());
    EXPECT_FALSE(device->isButton1Down());
    EXPECT_FALSE(device->isButton2Down());
}

TEST_F(MouseDeviceTest, InjectedMovesAndWheelAreSeenAsRelativeAmounts)
{
    MouseDevice* device = mouse("camera");
    // Takes up any motion already pending, so that it does not count towards the sums below.
    device->updateDevice();

    int32_t x, y, wheel;
    sendMouse(MOUSEEVENTF_MOVE, 10, 5);
    sumMoves(device, 10, 5, 0, x, y, wheel);
    EXPECT_EQ(10, x);
    EXPECT_EQ(5, y);
    EXPECT_EQ(0, wheel);
    EXPECT_EQ(410, device->getCursorX());
    EXPECT_EQ(305, device->getCursorY());

    // Between reads nothing moved: the next read reports no movement.
    device->updateDevice();
    EXPECT_EQ(0, device->getMoveX());
    EXPECT_EQ(0, device->getMoveY());

    sendMouse(MOUSEEVENTF_MOVE, -7, -3);
    sumMoves(device, -7, -3, 0, x, y, wheel);
    EXPECT_EQ(-7, x);
    EXPECT_EQ(-3, y);

    sendMouse(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA);
    // The wheel amount is expected in raw units, one notch being WHEEL_DELTA, not as a count of
    // notches.
    sumMoves(device, 0, 0, WHEEL_DELTA, x, y, wheel);
    EXPECT_EQ(WHEEL_DELTA, wheel);
}

TEST_F(MouseDeviceTest, InjectedButtonsAreSeenWhileHeld)
{
    struct Case
    {
        DWORD down;
        DWORD up;
        // Index into the vector that the buttons lambda returns.
        int button;
    };
    const Case cases[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0},
                          {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 1},
                          {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 2}};
    MouseDevice* device = mouse("camera");
    auto buttons = [&] {
        return std::vector<bool>{device->isButton0Down(), device->isButton1Down(), device->isButton2Down()};
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        std::vector<bool> held(3, false);
        held[c.button] = true;
        sendMouse(c.down);
        // Comparing all three buttons at once also catches a wrong one: for the right button only
        // {false, true, false} passes.
        EXPECT_TRUE(updateUntil([&] { device->updateDevice(); }, [&] { return buttons() == held; }));
        sendMouse(c.up);
        EXPECT_TRUE(
            updateUntil([&] { device->updateDevice(); }, [&] { return buttons() == std::vector<bool>(3, false); }));
    }
}

TEST_F(MouseDeviceTest, TheCursorIsReadByUpdatesOnly)
{
    MouseDevice* device = mouse("camera");
    SetCursorPos(250, 260);
    // The device still shows the position from its creation, although the cursor has moved.
    EXPECT_EQ(400, device->getCursorX());

    // Refreshes the cursor alone, without reading the DirectInput device.
    device->updateCursorPosition();
    EXPECT_EQ(250, device->getCursorX());
    EXPECT_EQ(260, device->getCursorY());

    SetCursorPos(120, 130);
    device->updateDevice();
    EXPECT_EQ(120, device->getCursorX());
    EXPECT_EQ(130, device->getCursorY());
}

TEST_F(MouseDeviceTest, AMouseWithoutDirectInputLogsAndKeepsItsLastCursor)
{
    MainSystem::kill();
    logger.entries.clear();

    // Constructed directly, with the system killed, so there is no DirectInput to create the
    // device from.
    DirectInputMouseDevice device;

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Erreur lors de l'initialisation d'un device souris DirectInput...", "MouseDevice"}};
    EXPECT_EQ(expected, pairs(logger.entries));
    EXPECT_EQ(nullptr, device.getDirectInputDevice());
    // The real cursor was set to 400, 300 in SetUp; zero shows that a failed creation does not
    // read it.
    EXPECT_EQ(0, device.getCursorX());

    sendMouse(MOUSEEVENTF_MOVE, 10, 5);
    device.updateDevice();
    EXPECT_EQ(0, device.getMoveX());
    EXPECT_EQ(0, device.getCursorX());
    EXPECT_EQ(0, device.getCursorY());

    SetCursorPos(222, 111);
    // The explicit cursor read works even without a DirectInput device, unlike updateDevice above,
    // which left the position at zero.
    device.updateCursorPosition();
    EXPECT_EQ(222, device.getCursorX());
    EXPECT_EQ(111, device.getCursorY());
}
