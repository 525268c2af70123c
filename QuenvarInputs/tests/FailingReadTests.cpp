#include "InputTestFixture.h"

#include <QuenvarInputs/directInput/DirectInputKeyboardDevice.h>
#include <QuenvarInputs/directInput/DirectInputMouseDevice.h>

using namespace qvInputs;
using namespace qvInputsTest;

namespace
{
    struct Failure
    {
        const char* name;
        HRESULT result;
        // Whether the device acquires itself again after such a read.
        bool reacquires;
    };
    const Failure FAILURES[] = {{"input lost", DIERR_INPUTLOST, true},
                                {"not acquired", DIERR_NOTACQUIRED, true},
                                {"other failure", E_FAIL, false},
                                {"not initialised", DIERR_NOTINITIALIZED, false}};

    class KeyboardFailureTest : public InputTest
    {
    protected:
        void TearDown() override
        {
            sendKey(KEY_W, false);
            sendKey(KEY_A, false);
            updateUntil([&] { device.updateDevice(); }, [&] { return !device.isKeyDown(KEY_W); });
            InputTest::TearDown();
        }

        FailingReads<DirectInputKeyboardDevice> device;
    };

    class MouseFailureTest : public InputTest
    {
    protected:
        ExactMouseMoves exactMoves;
    };
}

TEST_F(KeyboardFailureTest, AFailedReadLeavesNoKeyDown)
{
    sendKey(KEY_W, true);
    ASSERT_TRUE(updateUntil([&] { device.updateDevice(); }, [&] { return device.isKeyDown(KEY_W); }));

    for (const Failure& failure : FAILURES)
    {
        SCOPED_TRACE(failure.name);
        device.failNextRead(failure.result);
        device.updateDevice();
        for (uint32_t key = 0; key < DirectInputKeyboardDevice::STATE_SIZE; ++key)
            EXPECT_FALSE(device.isKeyDown(static_cast<KEY_CODE>(key))) << key;

        // The key is still held: a later read sees it again.
        EXPECT_TRUE(updateUntil([&] { device.updateDevice(); }, [&] { return device.isKeyDown(KEY_W); }));
    }
}

TEST_F(KeyboardFailureTest, LostOrUnacquiredInputIsAcquiredAgainByTheFailedUpdate)
{
    // S_OK: no failure put in, the read meets the unacquired device itself.
    std::vector<Failure> failures(std::begin(FAILURES), std::end(FAILURES));
    failures.push_back({"device itself unacquired", S_OK, true});

    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.name);
        // The window lost the device.
        device.getDirectInputDevice()->Unacquire();
        device.failNextRead(failure.result);
        device.updateDevice();

        // Acquiring an acquired device does nothing: that tells whether the update acquired it.
        EXPECT_EQ(failure.reacquires ? DI_NOEFFECT : DI_OK, device.getDirectInputDevice()->Acquire());

        // Acquired, the device reads what happens next.
        sendKey(KEY_A, true);
        EXPECT_TRUE(updateUntil([&] { device.updateDevice(); }, [&] { return device.isKeyDown(KEY_A); }));
        sendKey(KEY_A, false);
        EXPECT_TRUE(updateUntil([&] { device.updateDevice(); }, [&] { return !device.isKeyDown(KEY_A); }));
    }
}

TEST_F(MouseFailureTest, AFailedReadLeavesNoMotionNorButtonAndTheCursorFollowsOnlyAReacquisition)
{
    FailingReads<DirectInputMouseDevice> device;

    for (const Failure& failure : FAILURES)
    {
        SCOPED_TRACE(failure.name);
        SetCursorPos(200, 210);
        device.updateDevice();
        ASSERT_EQ(200, device.getCursorX());

        // A movement waits in the device, and the device was taken from the window.
        sendMouse(MOUSEEVENTF_MOVE, 10, 5);
        Sleep(20);
        TestWindow::pumpMessages();
        device.getDirectInputDevice()->Unacquire();
        SetCursorPos(250, 260);
        device.failNextRead(failure.result);
        device.updateDevice();

        EXPECT_EQ(0, device.getMoveX());
        EXPECT_EQ(0, device.getMoveY());
        EXPECT_EQ(0, device.getWheelMove());
        EXPECT_FALSE(device.isButton0Down());
        EXPECT_FALSE(device.isButton1Down());
        EXPECT_FALSE(device.isButton2Down());
        EXPECT_EQ(failure.reacquires ? 250 : 200, device.getCursorX());
        EXPECT_EQ(failure.reacquires ? 260 : 210, device.getCursorY());

        // Whichever road, two updates later the device reads the cursor again.
        device.updateDevice();
        device.updateDevice();
        EXPECT_EQ(250, device.getCursorX());
        EXPECT_EQ(260, device.getCursorY());
    }
}
