/*
 * Runs one shared contract of four typed tests over seven resource managers, covering creation by
 * name, listing by index, renaming and erasing. The managers are singletons, so the objects a test
 * makes stay in them until they are erased or the manager is killed. The fixture supplies the null
 * graphics set-up, whose log and journal show refused renames and deletions. Two further tests
 * stand apart: one asks for objects once the main system has been killed, the other drives the
 * sampler manager from four threads.
 */
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

using namespace qvGraphics;

namespace
{
    // The base class depends on the template parameter, which is why the typed tests reach
    // manager() and log through this->.
    template <class Manager>
    class ManagerContract : public qvTestSupport::NullGraphicsTest
    {
    protected:
        Manager& manager() { return Manager::getInstanceRef(); }
    };

    using Managers = ::testing::Types<SamplerManager, TextureManager, BufferManager, BlendStateManager, DepthStencilStateManager,
                                      RasterStateManager, ShaderManager>;
    // A manager added to the list must offer createOrRetrieve, get, getByIndex, rename and erase,
    // and its objects the accessors used below, or the suite stops compiling.
    TYPED_TEST_SUITE(ManagerContract, Managers);

    TYPED_TEST(ManagerContract, CreatesOnceByNameWithFreshResourceDefaults)
    {
        auto* a = this->manager().createOrRetrieve("a");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getResourceName(), "a");
        EXPECT_TRUE(a->getResourcePath().empty());
        EXPECT_EQ(a->getLoadState(), UNLOADED);
        EXPECT_FALSE(a->getHidden());
        EXPECT_TRUE(a->getGpuUploadCanBeDeferred());
        // The flag marks this object: a second createOrRetrieve must give it back with the mark
        // intact, not reset to the default.
        a->setHidden(true);
        EXPECT_EQ(this->manager().createOrRetrieve("a"), a);
        EXPECT_TRUE(a->getHidden());
        EXPECT_EQ(this->manager().get("a"), a);
        // A lookup with get does not create: an unknown name gives null.
        EXPECT_EQ(this->manager().get("b"), nullptr);
        // Names differ by case.
        auto* upper = this->manager().createOrRetrieve("A");
        EXPECT_NE(upper, a);
        EXPECT_EQ(upper->getResourceName(), "A");
    }

    TYPED_TEST(ManagerContract, ListingByIndexSkipsHiddenObjects)
    {
        // The engine's own objects are hidden: only what the test makes is listed.
        auto* a = this->manager().createOrRetrieve("a");
        a->setHidden(true);
        auto* b = this->manager().createOrRetrieve("b");
        // The index counts visible objects only. With a hidden, b is index 0 although it was made
        // second, and index 1 is already past the end.
        EXPECT_EQ(this->manager().getByIndex(0), b);
        EXPECT_EQ(this->manager().getByIndex(1), nullptr);
        EXPECT_EQ(this->manager().getByIndex(2), nullptr);
        EXPECT_EQ(this->manager().getByIndex(1000), nullptr);
    }

    TYPED_TEST(ManagerContract, RenamesMoveTheObjectAndNeverOntoATakenName)
    {
        auto* a = this->manager().createOrRetrieve("a");
        auto* b = this->manager().createOrRetrieve("b");
        this->manager().rename("a", "c");
        EXPECT_EQ(this->manager().get("a"), nullptr);
        EXPECT_EQ(this->manager().get("c"), a);
        EXPECT_EQ(a->getResourceName(), "c");

        // Emptied so that the size check below counts the refused rename alone.
        this->log.entries.clear();
        this->manager().rename("c", "b");
        EXPECT_EQ(this->manager().get("c"), a);
        EXPECT_EQ(this->manager().get("b"), b);
        EXPECT_EQ(a->getResourceName(), "c");
        EXPECT_EQ(b->getResourceName(), "b");
        ASSERT_EQ(this->log.entries.size(), 1u);
        EXPECT_EQ(this->log.entries[0].message,
                  "Could not rename 'c' to 'b' : that name is already taken. Both objects are kept as they were.");

        // An unknown source name must not bring an object into being under the target name.
        // Renaming c to itself must leave it in place, although that name is in use.
        this->manager().rename("missing", "d");
        EXPECT_EQ(this->manager().get("d"), nullptr);
        this->manager().rename("c", "c");
        EXPECT_EQ(this->manager().get("c"), a);
    }

    TYPED_TEST(ManagerContract, EraseDeletesAndTheNameGivesANewObjectAfterwards)
    {
        auto* a = this->manager().createOrRetrieve("a");
        a->setHidden(true);
        // Read before the erase, because a points to a deleted object afterwards.
        const std::string kind = qvTestSupport::textOf(StructToString::getResourceTypeString(a->getResourceTypeName()));
        this->manager().erase("a");
        EXPECT_EQ(this->manager().get("a"), nullptr);
        EXPECT_TRUE(qvTestSupport::NullGraphicsJournal::instance().contains("delete " + kind + " a"));
        auto* again = this->manager().createOrRetrieve("a");
        ASSERT_NE(again, nullptr);
        // The hidden flag tells the new object from the old one. Comparing pointers would prove
        // nothing, since the allocator may reuse the address.
        EXPECT_FALSE(again->getHidden());
        // Erasing an unknown name only has to return.
        this->manager().erase("never");
    }

    TEST(ManagerWithoutRenderer, CreatesNothingBeforeTheMainSystemHasARenderer)
    {
        MainSystem::kill();
        EXPECT_EQ(SamplerManager::getInstanceRef().createOrRetrieve("early"), nullptr);
        EXPECT_EQ(SamplerManager::getInstanceRef().get("early"), nullptr);
        EXPECT_EQ(TextureManager::getInstanceRef().createOrRetrieve("early"), nullptr);
        // No fixture cleans up here, so the test ends the two singletons it reached.
        SamplerManager::kill();
        TextureManager::kill();
    }
}

#include <thread>

namespace
{
    using ManagerThreads = qvTestSupport::NullGraphicsTest;

    TEST_F(ManagerThreads, ConcurrentCallersShareOneObjectPerName)
    {
        SamplerManager& manager = SamplerManager::getInstanceRef();
        constexpr int threadCount = 4;
        constexpr int names = 50;
        // Each thread writes its own row and the rows are read after the joins, so the array needs
        // no lock.
        Sampler* seen[threadCount][names] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&manager, &seen, t]() {
                for (int i = 0; i < names; ++i)
                {
                    const std::string shared = "shared" + std::to_string(i);
                    seen[t][i] = manager.createOrRetrieve(qvMemory::StringView(shared.data(), shared.size()));
                    const std::string own = "own" + std::to_string(t) + "_" + std::to_string(i);
                    // Private names are created and erased at once, so the manager's contents keep
                    // changing while other threads ask for the shared names.
                    manager.createOrRetrieve(qvMemory::StringView(own.data(), own.size()));
                    manager.erase(qvMemory::StringView(own.data(), own.size()));
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < names; ++i)
            for (int t = 1; t < threadCount; ++t)
                EXPECT_EQ(seen[t][i], seen[0][i]) << i;
        unsigned int listed = 0;
        while (manager.getByIndex(listed) != nullptr)
            ++listed;
        // The 4 x 50 private samplers are all erased, which leaves the 50 shared ones: index 49 is
        // the last to give an object and index 50 gives null.
        EXPECT_EQ(listed, static_cast<unsigned int>(names));
    }
}
