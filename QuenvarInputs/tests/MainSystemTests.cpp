/*
 * Checks the life cycle of the MainSystem singleton through initialize, shutdown and kill,
 * together with the log lines each step leaves. Unlike InputTest, the fixture starts with no live
 * system, so each test initialises it when it needs to. Log checks compare the whole list of
 * message and source pairs, so an extra, missing or reordered line fails; tests interested in a
 * later step clear the entries first.
 */
#include "InputTestFixture.h"

#include <QuenvarInputs/KeyboardDeviceManager.h>
#include <QuenvarInputs/MouseDeviceManager.h>
#include <QuenvarInputs/directInput/DirectInputInputSystem.h>

using namespace qvInputs;
using namespace qvInputsTest;
using Lines = std::vector<std::pair<std::string, std::string>>;

namespace
{
    // One shutdown logs these two lines in this order, whether or not the managers were ever
    // created.
    const Lines SHUTDOWN_LINES = {{"Erasing the KeyboardDeviceManager...", "System"},
                                  {"Erasing the MouseDeviceManager...", "System"}};

    class MainSystemTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // An instance left over from earlier is killed before the receiver is installed, which
            // keeps its shutdown lines out of this test's log.
            MainSystem::kill();
            LogManager::getInstance()->setReceiver(&logger);
        }
        void TearDown() override
        {
            MainSystem::kill();
            // The LogManager outlives the fixture, so it must drop its pointer before the logger
            // member is destroyed; kill comes first because it still logs.
            LogManager::getInstance()->setReceiver(nullptr);
        }

        qvTestSupport::CapturingLogger logger;
    };
}

TEST_F(MainSystemTest, InitialiseCreatesTheDirectInputSystemAndLogsItsLines)
{
    MainSystem* system = MainSystem::getInstance();
    EXPECT_FALSE(system->isInitialized());

    ASSERT_TRUE(system->initialize());

    const Lines expected = {{"Launching System...", "System"},
                            {"", "x"},
                            {"--------------- Input System initialisation... ---------------", "DirectInputInputSystem"},
                            {"--------------- Input System initialisation done ---------------", "DirectInputInputSystem"},
                            {"", "x"}};
    EXPECT_EQ(expected, pairs(logger.entries));
    EXPECT_TRUE(system->isInitialized());
    // The cast gives null for any other kind of input system, and the assertion then stops the
    // test before the pointer is used.
    auto* directInput = dynamic_cast<DirectInputInputSystem*>(system->getInputSystem());
    ASSERT_NE(nullptr, directInput);
    EXPECT_NE(nullptr, directInput->getDirectInput());
    EXPECT_EQ(directInput, DirectInputInputSystem::getCurrent());
    EXPECT_NE(nullptr, directInput->getDataAllocator());
}

TEST_F(MainSystemTest, SecondInitialiseIsRefusedSilently)
{
    MainSystem* system = MainSystem::getInstance();
    ASSERT_TRUE(system->initialize());
    InputSystem* first = system->getInputSystem();
    logger.entries.clear();

    EXPECT_FALSE(system->initialize());

    EXPECT_TRUE(logger.entries.empty());
    // The same pointer shows that the refused call left the running input system in place.
    EXPECT_EQ(first, system->getInputSystem());
}

TEST_F(MainSystemTest, ShutdownOfANeverInitialisedSystemOnlyLogsTheManagerLines)
{
    MainSystem* system = MainSystem::getInstance();
    system->shutdown();
    // Repeating the call shows that shutdown can follow shutdown: two lines each time, four in
    // all.
    system->shutdown();

    Lines expected = SHUTDOWN_LINES;
    expected.insert(expected.end(), SHUTDOWN_LINES.begin(), SHUTDOWN_LINES.end());
    EXPECT_EQ(expected, pairs(logger.entries));
    EXPECT_FALSE(system->isInitialized());
    // getInstanceIfExisting is used because getInstance would create the manager whose absence is
    // being checked.
    EXPECT_EQ(nullptr, KeyboardDeviceManager::getInstanceIfExisting());
    EXPECT_EQ(nullptr, MouseDeviceManager::getInstanceIfExisting());
}

TEST_F(MainSystemTest, ShutdownEmptiesTheManagersAndAllowsANewInitialise)
{
    MainSystem* system = MainSystem::getInstance();
    ASSERT_TRUE(system->initialize());
    ASSERT_NE(nullptr, KeyboardDeviceManager::getInstance()->createOrRetrieve("keys"));
    ASSERT_NE(nullptr, MouseDeviceManager::getInstance()->createOrRetrieve("mouse"));
    logger.entries.clear();

    system->shutdown();

    EXPECT_EQ(SHUTDOWN_LINES, pairs(logger.entries));
    EXPECT_FALSE(system->isInitialized());
    EXPECT_EQ(nullptr, system->getInputSystem());
    EXPECT_EQ(nullptr, DirectInputInputSystem::getCurrent());
    EXPECT_EQ(nullptr, KeyboardDeviceManager::getInstanceIfExisting());
    EXPECT_EQ(nullptr, MouseDeviceManager::getInstanceIfExisting());
    // From here getInstance makes new managers, so these lookups must follow the null checks
    // above; they show that device names do not survive a shutdown.
    EXPECT_EQ(nullptr, KeyboardDeviceManager::getInstance()->get("keys"));
    EXPECT_EQ(nullptr, MouseDeviceManager::getInstance()->get("mouse"));

    ASSERT_TRUE(system->initialize());
    EXPECT_NE(nullptr, system->getInputSystem());
    EXPECT_EQ(system->getInputSystem(), DirectInputInputSystem::getCurrent());
}

TEST_F(MainSystemTest, KillRunsShutdown)
{
    ASSERT_TRUE(MainSystem::getInstance()->initialize());
    ASSERT_NE(nullptr, KeyboardDeviceManager::getInstance()->createOrRetrieve("keys"));
    logger.entries.clear();

    MainSystem::kill();

    EXPECT_EQ(SHUTDOWN_LINES, pairs(logger.entries));
    // Unlike shutdown, kill also removes the MainSystem instance itself.
    EXPECT_EQ(nullptr, MainSystem::getInstanceIfExisting());
    EXPECT_EQ(nullptr, KeyboardDeviceManager::getInstanceIfExisting());
    EXPECT_EQ(nullptr, DirectInputInputSystem::getCurrent());
}
