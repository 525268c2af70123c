/*
 * Runs the same registry tests on the keyboard and the mouse manager, against real DirectInput
 * devices. Each kind supplies its manager, the concrete device class and the expected log source.
 * The tests cover creation, lookup, renaming and erasing by name, and check the captured log for
 * refusals or unexpected lines.
 */
#include "InputTestFixture.h"

#include <QuenvarInputs/KeyboardDeviceManager.h>
#include <QuenvarInputs/MouseDeviceManager.h>
#include <QuenvarInputs/directInput/DirectInputKeyboardDevice.h>
#include <QuenvarInputs/directInput/DirectInputMouseDevice.h>

using namespace qvInputs;
using namespace qvInputsTest;

namespace
{
    struct KeyboardKind
    {
        using ManagerType = KeyboardDeviceManager;
        using DirectInputType = DirectInputKeyboardDevice;
        // Written out rather than taken from LOG_SOURCE, so a change to that constant makes the
        // rename test fail.
        static constexpr const char* SOURCE = "KeyboardDeviceManager";
        static KeyboardDeviceManager* manager() { return KeyboardDeviceManager::getInstance(); }
    };

    struct MouseKind
    {
        using ManagerType = MouseDeviceManager;
        using DirectInputType = DirectInputMouseDevice;
        static constexpr const char* SOURCE = "MouseDeviceManager";
        static MouseDeviceManager* manager() { return MouseDeviceManager::getInstance(); }
    };

    template <class K>
    class DeviceManagerTest : public InputTest
    {
    protected:
        // Test bodies reach this and the logger through this->, because the fixture is a dependent
        // base there.
        typename K::ManagerType* manager() { return K::manager(); }
    };

    using Kinds = ::testing::Types<KeyboardKind, MouseKind>;
    TYPED_TEST_SUITE(DeviceManagerTest, Kinds);
}

TYPED_TEST(DeviceManagerTest, CreateOrRetrieveGivesOneDirectInputDevicePerName)
{
    auto* first = this->manager()->createOrRetrieve("first");
    ASSERT_NE(nullptr, first);
    auto* directInput = dynamic_cast<typename TypeParam::DirectInputType*>(first);
    // The cast result is checked before use, as another back-end's device would give null.
    ASSERT_NE(nullptr, directInput);
    EXPECT_NE(nullptr, directInput->getDirectInputDevice());

    EXPECT_EQ(first, this->manager()->createOrRetrieve("first"));
    EXPECT_EQ(first, this->manager()->get("first"));

    auto* second = this->manager()->createOrRetrieve("second");
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // Two names must not share one platform device, even though both open the same hardware.
    EXPECT_NE(directInput->getDirectInputDevice(),
              dynamic_cast<typename TypeParam::DirectInputType*>(second)->getDirectInputDevice());
    // A failed device creation or a refused data format would have left a line here.
    EXPECT_TRUE(this->logger.entries.empty());
}

TYPED_TEST(DeviceManagerTest, NothingIsCreatedBeforeTheMainSystemIsInitialised)
{
    // Without an input system, createOrRetrieve returns before it reaches the factory or the
    // registry.
    MainSystem::kill();

    EXPECT_EQ(nullptr, this->manager()->createOrRetrieve("early"));
    EXPECT_EQ(nullptr, this->manager()->get("early"));
    EXPECT_FALSE(MainSystem::getInstance()->isInitialized());
}

TYPED_TEST(DeviceManagerTest, GetOfAnAbsentNameCreatesNothing)
{
    EXPECT_EQ(nullptr, this->manager()->get("absent"));
    // The second lookup shows that the first added no entry.
    EXPECT_EQ(nullptr, this->manager()->get("absent"));
    this->manager()->erase("absent");
    // Renaming an absent name is silent: only a taken target name is logged.
    this->manager()->rename("absent", "other");
    EXPECT_EQ(nullptr, this->manager()->get("other"));
    EXPECT_TRUE(this->logger.entries.empty());
}

TYPED_TEST(DeviceManagerTest, RenameMovesTheDevice)
{
    auto* device = this->manager()->createOrRetrieve("old");

    this->manager()->rename("old", "new");

    EXPECT_EQ(nullptr, this->manager()->get("old"));
    EXPECT_EQ(device, this->manager()->get("new"));
    EXPECT_EQ(device, this->manager()->createOrRetrieve("new"));
    // Renaming a device to its own name must not count as a taken name.
    this->manager()->rename("new", "new");
    EXPECT_EQ(device, this->manager()->get("new"));
    EXPECT_TRUE(this->logger.entries.empty());
}

TYPED_TEST(DeviceManagerTest, RenameOntoATakenNameIsRefusedWithALogLine)
{
    auto* moving = this->manager()->createOrRetrieve("moving");
    auto* staying = this->manager()->createOrRetrieve("staying");

    this->manager()->rename("moving", "staying");

    // A refused rename leaves both entries as they were.
    EXPECT_EQ(moving, this->manager()->get("moving"));
    EXPECT_EQ(staying, this->manager()->get("staying"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Cannot rename 'moving' to 'staying': that name is already registered.",
         TypeParam::SOURCE}};
    // The whole log is compared, so an extra line fails the test too.
    EXPECT_EQ(expected, pairs(this->logger.entries));
}

TYPED_TEST(DeviceManagerTest, EraseDeletesTheDeviceAndFreesItsName)
{
    auto* kept = this->manager()->createOrRetrieve("kept");
    this->manager()->createOrRetrieve("erased");

    this->manager()->erase("erased");

    EXPECT_EQ(nullptr, this->manager()->get("erased"));
    EXPECT_EQ(kept, this->manager()->get("kept"));
    // The freed name goes through the factory again.
    auto* fresh = this->manager()->createOrRetrieve("erased");
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(fresh, this->manager()->get("erased"));
    // Compared with the kept device only: a new device may reuse the erased one's address.
    EXPECT_NE(kept, fresh);
}
