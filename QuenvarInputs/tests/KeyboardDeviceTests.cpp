/*
 * Drives keyboard devices with key events injected through sendKey and checks what isKeyDown
 * reports. Each device keeps its own snapshot of the keys, refreshed by updateDevice, so the tests
 * inject an event, poll with updateUntil until it shows, and then compare. Named devices come from
 * the KeyboardDeviceManager, while the last test constructs devices directly to control whether
 * the input system exists at that moment.
 */
#include "InputTestFixture.h"

#include <QuenvarInputs/KeyboardDeviceManager.h>
#include <QuenvarInputs/directInput/DirectInputKeyboardDevice.h>

using namespace qvInputs;
using namespace qvInputsTest;

namespace
{
    // Any key a test presses belongs in this list, since an injected key stays down until its
    // release is sent and would leak into the next test.
    const KEY_CODE CAMERA_KEYS[] = {KEY_W, KEY_A, KEY_S, KEY_D, KEY_LEFT_SHIFT};

    class KeyboardDeviceTest : public InputTest
    {
    protected:
        // Releases every key a test may have left down.
        void TearDown() override
        {
            // TearDown also runs after a failed ASSERT has cut a test short, before it could
            // release its key.
            for (KEY_CODE key : CAMERA_KEYS)
                sendKey(key, false);
            InputTest::TearDown();
        }

        KeyboardDevice* keyboard(const char* name) { return KeyboardDeviceManager::getInstance()->createOrRetrieve(name); }
    };
}

TEST_F(KeyboardDeviceTest, InjectedKeysAreSeenByScanCode)
{
    struct Case
    {
        KEY_CODE key;
        uint32_t scanCode;
    };
    // The codes are spelled out as numbers, so that a changed KEY_CODE value fails here instead of
    // changing both sides of the comparison.
    const Case cases[] = {{KEY_W, 17}, {KEY_A, 30}, {KEY_S, 31}, {KEY_D, 32}, {KEY_LEFT_SHIFT, 42}};
    KeyboardDevice* device = keyboard("camera");
    ASSERT_NE(nullptr, device);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scanCode);
        EXPECT_EQ(c.scanCode, static_cast<uint32_t>(c.key));
        sendKey(c.scanCode, true);
        EXPECT_TRUE(updateUntil([&] { device->updateDevice(); }, [&] { return device->isKeyDown(c.key); }));
        for (const Case& other : cases)
        {
            if (other.key != c.key)
            {
                EXPECT_FALSE(device->isKeyDown(other.key)) << other.scanCode;
            }
        }

        // Without this release the next case would find the key still down among its other keys.
        sendKey(c.scanCode, false);
        EXPECT_TRUE(updateUntil([&] { device->updateDevice(); }, [&] { return !device->isKeyDown(c.key); }));
    }
}

TEST_F(KeyboardDeviceTest, StateChangesOnlyOnUpdate)
{
    KeyboardDevice* first = keyboard("first");
    KeyboardDevice* second = keyboard("second");

    sendKey(KEY_W, true);
    ASSERT_TRUE(updateUntil([&] { first->updateDevice(); }, [&] { return first->isKeyDown(KEY_W); }));

    // The second device reads the same keyboard but has not been updated yet.
    EXPECT_FALSE(second->isKeyDown(KEY_W));
    second->updateDevice();
    EXPECT_TRUE(second->isKeyDown(KEY_W));

    sendKey(KEY_W, false);
    // Only the second device is updated here, so the first keeps showing W from its last update.
    ASSERT_TRUE(updateUntil([&] { second->updateDevice(); }, [&] { return !second->isKeyDown(KEY_W); }));
    EXPECT_TRUE(first->isKeyDown(KEY_W));
}

TEST_F(KeyboardDeviceTest, CodesOutsideTheStateAreNeverDown)
{
    KeyboardDevice* device = keyboard("camera");
    sendKey(KEY_W, true);
    ASSERT_TRUE(updateUntil([&] { device->updateDevice(); }, [&] { return device->isKeyDown(KEY_W); }));

    // 256 + 17 has W's code in its low byte: a lookup that cut the code to 8 bits would find the
    // held W and answer true.
    for (uint32_t code : {256u, 256u + 17u, 4096u, 0xFFFFFFFFu})
        EXPECT_FALSE(device->isKeyDown(static_cast<KEY_CODE>(code))) << code;
}

TEST_F(KeyboardDeviceTest, AKeyboardWithoutDirectInputLogsAndStaysUp)
{
    MainSystem::kill();
    logger.entries.clear();

    DirectInputKeyboardDevice device;

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Erreur lors de l'initialisation d'un device clavier DirectInput...", "KeyboardDevice"}};
    EXPECT_EQ(expected, pairs(logger.entries));
    EXPECT_EQ(nullptr, device.getDirectInputDevice());

    // W held, as a working device sees it.
    ASSERT_TRUE(MainSystem::getInstance()->initialize());
    // This second device proves that W really is held, so the false expected from the first one
    // comes from its failed creation.
    DirectInputKeyboardDevice reader;
    sendKey(KEY_W, true);
    ASSERT_TRUE(updateUntil([&] { reader.updateDevice(); }, [&] { return reader.isKeyDown(KEY_W); }));
    device.updateDevice();
    EXPECT_FALSE(device.isKeyDown(KEY_W));
}
