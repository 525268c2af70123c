/*
 * Exercises the life of MainSystem: building its managers, sharing or keeping them private,
 * starting the back-end, running and shutting down. The UiTest cases begin with a system that is
 * already initialised and watch it through the journal of back-end calls and the capturing logger.
 * The standalone cases build the system themselves and work on process-wide state, namely the
 * singletons, the log receiver and the back-end factory. They therefore detach their logger, kill
 * the singletons and put a replaced factory back, so that the next test starts from the same
 * state.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/CursorManager.h>
#include <QuenvarWinUi/FontManager.h>
#include <QuenvarWinUi/ImageManager.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/ThemeManager.h>

using namespace qvWinUi;

// The pointers are taken before the second initialize and compared after it, so a rebuilt manager
// or windowing system would show up as a changed address. The journal count must be zero: the
// back-end is not started again by the repeated call.
TEST_F(UiTest, InitializeTwiceBuildsNothingNew)
{
    ComponentManager* components = system->getComponentManager();
    WindowingSystem* windowing = system->getWindowingSystem();
    EXPECT_TRUE(system->initialize());
    EXPECT_EQ(components, system->getComponentManager());
    EXPECT_EQ(windowing, system->getWindowingSystem());
    EXPECT_EQ(0u, journal().count("windowing initialize"));
}

TEST_F(UiTest, ProcessWideSystemUsesProcessWideManagers)
{
    EXPECT_EQ(ComponentManager::getInstanceIfExisting(), system->getComponentManager());
    EXPECT_EQ(CursorManager::getInstanceIfExisting(), system->getCursorManager());
    EXPECT_EQ(FontManager::getInstanceIfExisting(), system->getFontManager());
    EXPECT_EQ(ImageManager::getInstanceIfExisting(), system->getImageManager());
    EXPECT_EQ(InputSystem::getInstanceIfExisting(), system->getInputSystem());
    EXPECT_EQ(LogManager::getInstanceIfExisting(), system->getLogManager());
    EXPECT_EQ(ThemeManager::getInstanceIfExisting(), system->getThemeManager());
    EXPECT_NE(nullptr, system->getClipboard());
}

TEST_F(UiTest, FreelyBuiltSystemsHavePrivateManagers)
{
    // Taken before the private systems exist, so that the check after the inner scope can tell
    // whether their destructors changed the process-wide pointer.
    ComponentManager* shared = ComponentManager::getInstanceIfExisting();
    {
        MainSystem first;
        MainSystem second;
        ASSERT_TRUE(first.initialize());
        ASSERT_TRUE(second.initialize());
        EXPECT_NE(first.getComponentManager(), second.getComponentManager());
        EXPECT_NE(shared, first.getComponentManager());
        EXPECT_NE(system->getLogManager(), first.getLogManager());
        // A private log manager starts without receiver: nothing reaches the host's logger.
        first.getComponentManager()->createOrRetrieve("x", COMPONENT_TYPE(19));
        EXPECT_TRUE(logger.entries.empty());
        Component* inFirst = first.getComponentManager()->createOrRetrieve("w", WINDOW);
        EXPECT_EQ(&first, inFirst->getParentSystem());
        // Names are registered per manager: "w" exists in the first system and stays unknown to
        // the shared one.
        EXPECT_EQ(nullptr, shared->get("w"));
    }
    // Destroying private managers leaves the process-wide pointers alone.
    EXPECT_EQ(shared, ComponentManager::getInstanceIfExisting());
}

// Shutdown releases the managers but keeps the windowing system object, which has been told to
// shut down exactly once. A non-null windowing system is therefore no sign that the system is
// initialised; isInitialized is.
TEST_F(UiTest, ShutdownReleasesManagersAndNullsProcessWidePointers)
{
    system->shutdown();
    EXPECT_FALSE(system->isInitialized());
    EXPECT_EQ(nullptr, system->getComponentManager());
    EXPECT_EQ(nullptr, ComponentManager::getInstanceIfExisting());
    EXPECT_EQ(nullptr, ThemeManager::getInstanceIfExisting());
    EXPECT_NE(nullptr, system->getWindowingSystem());
    EXPECT_EQ(1u, journal().count("windowing shutdown"));
}

TEST(MainSystemStandalone, UninitialisedSystemIgnoresShutdownAndPrepare)
{
    // The journal is shared by the whole process, so calls recorded by earlier tests must be
    // cleared before an empty list can prove anything.
    qvTestSupport::UiJournal::instance().reset();
    MainSystem system;
    system.prepareForShutdown();
    system.shutdown();
    EXPECT_TRUE(qvTestSupport::UiJournal::instance().calls.empty());
    EXPECT_FALSE(system.isInitialized());
}

TEST(MainSystemStandalone, WithoutBackEndInitializeFailsWithTheMessage)
{
    qvTestSupport::CapturingLogger logger;
    // The factory is static state of MainSystem. It is saved here and restored last, because later
    // tests read it or build systems from it.
    const MainSystem::BackEndFactory registered = MainSystem::getBackEndFactory();
    MainSystem::setBackEndFactory(nullptr);
    // The receiver has to be in place before initialize runs, or the failure message would be
    // lost.
    LogManager::getInstance()->setReceiver(&logger);
    EXPECT_FALSE(MainSystem::getInstance()->initialize());
    ASSERT_EQ(1u, logger.entries.size());
    EXPECT_EQ("Error while loading windowing system. Aborting.", logger.entries[0].message);
    EXPECT_EQ("MainSystem", logger.entries[0].source);
    // The receiver is a local of this test, so it is detached while it still exists and before the
    // managers are torn down.
    LogManager::getInstance()->setReceiver(nullptr);
    MainSystem::kill();
    LogManager::kill();
    MainSystem::setBackEndFactory(registered);
}

namespace
{
    // The accessor is inline and the MinGW build of the library exports no copy of it: callers must inline
    // it, which long test bodies do not always do.
    __attribute__((flatten)) MainSystem* processWideSystem() { return MainSystem::getInstance(); }
}

TEST(MainSystemStandalone, FailingBackEndKeepsSystemUninitialised)
{
    qvTestSupport::CapturingLogger logger;
    const MainSystem::BackEndFactory registered = MainSystem::getBackEndFactory();
    qvTestSupport::UiJournal::instance().reset();
    // The recording back-end is created normally but reports failure when started, unlike the
    // previous test, where there is no back-end to create.
    qvTestSupport::UiJournal::instance().initializeResult = false;
    MainSystem::setBackEndFactory(&qvTestSupport::RecordingWindowingSystem::create);
    // A log manager built before initialize is the one initialize takes over.
    LogManager::getInstance()->setReceiver(&logger);
    MainSystem* system = processWideSystem();
    EXPECT_FALSE(system->initialize());
    EXPECT_FALSE(system->isInitialized());
    // A failed initialize does not roll the managers back: the component manager is still there
    // although the system counts as uninitialised. Killing the system is what releases it, as the
    // last check of this test shows.
    EXPECT_NE(nullptr, system->getComponentManager());
    ASSERT_EQ(1u, logger.entries.size());
    // The same message as for an absent back-end, so the log alone does not tell the two causes
    // apart.
    EXPECT_EQ("Error while loading windowing system. Aborting.", logger.entries[0].message);
    LogManager::getInstance()->setReceiver(nullptr);
    MainSystem::kill();
    LogManager::kill();
    MainSystem::setBackEndFactory(registered);
    EXPECT_EQ(nullptr, MainSystem::getInstanceIfExisting());
    EXPECT_EQ(nullptr, ComponentManager::getInstanceIfExisting());
}

// Loading the library on Windows plugs its Win32 back-end in; the native build has none.
TEST(MainSystemStandalone, InitializeSucceedsOnlyWhereTheLibraryBringsABackEnd)
{
    qvTestSupport::CapturingLogger logger;
    LogManager::getInstance()->setReceiver(&logger);
    MainSystem* system = processWideSystem();
#if defined(_WIN32)
    ASSERT_NE(nullptr, MainSystem::getBackEndFactory());
    EXPECT_TRUE(system->initialize());
    // Has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(nullptr, system->getWindowingSystem());
    EXPECT_EQ(WIN_API, system->getWindowingSystem()->getSystemType());
    EXPECT_NE(nullptr, system->getClipboard());
    EXPECT_TRUE(logger.entries.empty());
#else
    EXPECT_EQ(nullptr, MainSystem::getBackEndFactory());
    EXPECT_FALSE(system->initialize());
    ASSERT_EQ(1u, logger.entries.size());
    EXPECT_EQ("Error while loading windowing system. Aborting.", logger.entries[0].message);
#endif
    LogManager::getInstance()->setReceiver(nullptr);
    MainSystem::kill();
    LogManager::kill();
}

// The first kill also removes an instance an earlier test may have left, so the null check holds
// in any test order. The directly built system lives through the last kill, which concerns the
// singleton alone.
TEST(MaybeSingleton, KillWithoutInstanceDoesNothing)
{
    MainSystem::kill();
    EXPECT_EQ(nullptr, MainSystem::getInstanceIfExisting());
    MainSystem* made = MainSystem::getInstance();
    EXPECT_TRUE(made->isTheSingletonInstance());
    MainSystem other;
    EXPECT_FALSE(other.isTheSingletonInstance());
    MainSystem::kill();
    EXPECT_EQ(nullptr, MainSystem::getInstanceIfExisting());
}

TEST_F(UiTest, RunEndsWhenTheCallbackReturnsFalse)
{
    system->setRunCallback([] { return false; });
    system->run();
    EXPECT_EQ(1, journal().runCallbackCalls);

    int turns = 0;
    // The counter is raised before the comparison: calls one and two return true, the third
    // compares 3 < 3 and ends the run. It is captured by reference, so it must outlive run.
    system->setRunCallback([&turns] { return ++turns < 3; });
    system->run();
    EXPECT_EQ(3, turns);
}

TEST_F(UiTest, DefaultThemeIsActiveWithItsColours)
{
    Theme* theme = system->getThemeManager()->getActiveTheme();
    ASSERT_NE(nullptr, theme);
    EXPECT_TRUE(theme->getName() == "QVWINUI_DEFAULT_THEME");
    const ThemeColors& colors = theme->getColors();
    // The order of these pointers must match the rows of the expected table, as both are read with
    // the same index.
    const Color* all[] = {&colors.background, &colors.highlight, &colors.accentDark, &colors.accentLight, &colors.text};
    const unsigned expected[5][4] = {
        {12, 12, 12, 255}, {138, 56, 54, 255}, {81, 69, 21, 255}, {163, 139, 43, 255}, {191, 191, 191, 255}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expected[i][0], all[i]->getR255()) << i;
        EXPECT_EQ(expected[i][1], all[i]->getG255()) << i;
        EXPECT_EQ(expected[i][2], all[i]->getB255()) << i;
        EXPECT_EQ(expected[i][3], all[i]->getA255()) << i;
    }
    // The plain getter gives the channel as a fraction of 255, so 12 reads as about 0.047.
    EXPECT_FLOAT_EQ(12.f / 255.f, colors.background.getR());
}
