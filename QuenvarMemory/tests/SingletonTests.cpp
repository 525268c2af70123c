/*
 * Covers the life of a singleton, the log manager built on the same calls, and a memory space
 * destroyed through its base. The log manager is shared by the whole process, so its tests kill it
 * first to start without a receiver left by others, and detach or kill it before their local
 * logger goes out of scope. Two plug-ins check that modules share one instance.
 */
#include <QuenvarMemory/LogManager.h>
#include <QuenvarMemory/MemorySpace.h>
#include <testSupport/CapturingLogger.h>

#include "plugins/SingletonPlugin.h"

#include <gtest/gtest.h>

#include <memory>

using qvMemory::LogManager;

namespace
{
    class Counter : public qvCommon::SingletonClass<Counter>
    {
    public:
        int value = 0;
    };
}

TEST(Singleton, LifeCycle)
{
    // Asking this way makes no instance, so it can be used to look without side effects.
    EXPECT_EQ(Counter::getInstanceIfExisting(), nullptr);
    Counter* first = Counter::getInstance();
    EXPECT_EQ(Counter::getInstance(), first);
    EXPECT_EQ(&Counter::getInstanceRef(), first);
    Counter::kill();
    EXPECT_EQ(Counter::getInstanceIfExisting(), nullptr);
    // A kill with no instance there must do no harm.
    Counter::kill();

    // A direct delete must clear the stored instance as kill does, or the next line would see a
    // dangling pointer.
    delete Counter::getInstance();
    EXPECT_EQ(Counter::getInstanceIfExisting(), nullptr);
}

TEST(LogManager, DeliversMessageAndSourceWithExactSizes)
{
    LogManager::kill();
    qvTestSupport::CapturingLogger logger;
    // Without a receiver a message is dropped, not kept for later: the logger set next ends up
    // with one entry, not two.
    LogManager::getInstance()->log("dropped", "Nobody");
    LogManager::getInstance()->setReceiver(&logger);
    EXPECT_EQ(LogManager::getInstance()->getReceiver(), &logger);

    const char message[] = {'a', '\0', 'b'};
    LogManager::getInstance()->log(qvMemory::StringView(message, 3), "BitStream");
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].message, std::string(message, 3));
    EXPECT_EQ(logger.entries[0].source, "BitStream");

    LogManager::getInstance()->setReceiver(nullptr);
    LogManager::getInstance()->log("dropped too", "Nobody");
    EXPECT_EQ(logger.entries.size(), 1u);

    LogManager::getInstance()->setReceiver(&logger);
    LogManager::kill();
    // The receiver belongs to the killed manager; the new one starts with none.
    EXPECT_EQ(LogManager::getInstance()->getReceiver(), nullptr);
}

TEST(LogManager, IsOneObjectAcrossModules)
{
    LogManager::kill();
    LogManager* own = LogManager::getInstance();
    EXPECT_EQ(pluginALogManager(), own);
    EXPECT_EQ(pluginBLogManager(), own);

    qvTestSupport::CapturingLogger logger;
    own->setReceiver(&logger);
    pluginALog("from A", "PluginA");
    pluginBLog("from B", "PluginB");
    own->setReceiver(nullptr);
    ASSERT_EQ(logger.entries.size(), 2u);
    EXPECT_EQ(logger.entries[0].source, "PluginA");
    EXPECT_EQ(logger.entries[1].message, "from B");

    // A manager made by a plug-in is the one this module sees.
    LogManager::kill();
    // Nothing exists after the kill, so this call from the plug-in makes the manager.
    LogManager* made = pluginBLogManager();
    EXPECT_EQ(LogManager::getInstanceIfExisting(), made);
    LogManager::kill();
}

TEST(MemorySpace, OffsetsAndVirtualDestruction)
{
    // Held by the base type, so the delete at the end needs a virtual destructor to reach the
    // derived one.
    std::unique_ptr<qvMemory::MemorySpace<char*>> space(new qvMemory::DefaultMemorySpace(64));
    EXPECT_EQ(space->getOffsetPtr(0), space->getBasePtr());
    EXPECT_EQ(space->getOffsetPtr(17), space->getBasePtr() + 17);
}
