/*
 * Checks that a program tracker works as a counted cache of shader programs. An info goes through
 * an id generator to an id, the id becomes a registered name, and repeated acquires of the same
 * info share the program behind that name until the last release or the tracker's end. The tests
 * look programs up by their literal names in the ProgramManager, so they see what the tracker
 * really registers and erases. A second generator adds a key, which covers ids that collide.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/ProgramTracker.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace qvCalverinTests
{
    namespace
    {
        struct TestInfo
        {
            uint64_t id = 0;
            // Tells programs apart in the keyed family only.
            int variant = 0;
        };

        // Has no key, unlike KeyedIdGenerator, so the tests that use it tell programs apart by id
        // and leave variant at 0.
        struct TestIdGenerator
        {
            uint64_t operator()(const TestInfo& info) const { return info.id; }
        };

        // A family whose id can collide: programs are shared by (id, variant).
        struct KeyedIdGenerator
        {
            struct Key
            {
                uint64_t id;
                int variant;
                bool operator==(const Key& other) const { return id == other.id && variant == other.variant; }
            };
            // Leaves variant out on purpose: {6, 0} and {6, 1} both give 6, and the key alone
            // separates them.
            uint64_t operator()(const TestInfo& info) const { return info.id; }
            static Key key(const TestInfo& info) { return Key{info.id, info.variant}; }
        };

        // A string literal cannot be a template argument, so the prefix needs a named array with
        // static storage.
        constexpr char TEST_PREFIX[] = "QV_TEST_FAMILY_PROGRAM_";
        using TestNames = qvCalverin::PrefixedProgramName<TEST_PREFIX>;

        template <class IdGenerator>
        class TestTracker : public qvCalverin::ProgramTracker<TestInfo, IdGenerator, TestNames>
        {
        };

        // Null means that no program has this name, which is how the tests recognise an erased
        // one.
        qvGraphics::Program* registered(const char* name)
        {
            return qvGraphics::ProgramManager::getInstanceRef().get(name);
        }
    }

    class ProgramTrackerTest : public CalverinTest
    {
    };

    TEST_F(ProgramTrackerTest, HoldersShareOneHiddenProgramThatGoesWithTheLastRelease)
    {
        TestTracker<TestIdGenerator> tracker;
        const TestInfo info{9};
        qvGraphics::Program* first = tracker.acquireProgram(info);
        qvGraphics::Program* second = tracker.acquireProgram(info);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_EQ(tracker.getHolderCount(info), 2);
        EXPECT_TRUE(first->getHidden());
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_9"), first);
        // The lookup by name just found the program, so a null here comes from hiding and not from
        // a missing registration.
        EXPECT_EQ(qvGraphics::ProgramManager::getInstanceRef().getByIndex(0), nullptr) << "hidden from listings";

        // Two acquires need two releases: the count goes from 2 to 1 with the program kept, then
        // to 0 with it erased.
        tracker.releaseProgram(info);
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_9"), first);
        EXPECT_EQ(tracker.getHolderCount(info), 1);
        tracker.releaseProgram(info);
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_9"), nullptr);
        EXPECT_EQ(tracker.getProgramCount(), 0u);
    }

    TEST_F(ProgramTrackerTest, NamesArePrefixAndUnsignedDecimalId)
    {
        // The large ids catch a narrowed or signed conversion: cut to 32 bits, 1 << 39 would print
        // as 0, and read as signed, UINT64_MAX would print as -1.
        const struct
        {
            uint64_t id;
            const char* name;
        } cases[] = {{0, "QV_TEST_FAMILY_PROGRAM_0"},
                     {7, "QV_TEST_FAMILY_PROGRAM_7"},
                     {1ull << 39, "QV_TEST_FAMILY_PROGRAM_549755813888"},
                     {UINT64_MAX, "QV_TEST_FAMILY_PROGRAM_18446744073709551615"}};
        TestTracker<TestIdGenerator> tracker;
        for (const auto& entry : cases)
        {
            qvGraphics::Program* program = tracker.acquireProgram(TestInfo{entry.id});
            EXPECT_NE(program, nullptr);
            EXPECT_EQ(registered(entry.name), program) << entry.name;
        }
    }

    TEST_F(ProgramTrackerTest, DestructionErasesWhatIsStillHeld)
    {
        {
            // The inner block ends the tracker before the checks. Id 1 still has two holders then,
            // so destruction has to erase regardless of the count.
            TestTracker<TestIdGenerator> tracker;
            tracker.acquireProgram(TestInfo{1});
            tracker.acquireProgram(TestInfo{1});
            tracker.acquireProgram(TestInfo{2});
        }
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_1"), nullptr);
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_2"), nullptr);
    }

    TEST_F(ProgramTrackerTest, AProgramRegisteredUnderTheNameIsTakenOverAndErasedAtTheEnd)
    {
        qvGraphics::Program* foreign =
            qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve("QV_TEST_FAMILY_PROGRAM_4");
        ASSERT_FALSE(foreign->getHidden());
        TestTracker<TestIdGenerator> tracker;
        EXPECT_EQ(tracker.acquireProgram(TestInfo{4}), foreign);
        EXPECT_TRUE(foreign->getHidden());
        // One release is enough: the earlier createOrRetrieve does not count as a holder.
        tracker.releaseProgram(TestInfo{4});
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_4"), nullptr);
    }

    TEST_F(ProgramTrackerTest, ReleasingAnUntrackedIdChangesNothing)
    {
        TestTracker<TestIdGenerator> tracker;
        qvGraphics::Program* held = tracker.acquireProgram(TestInfo{3});
        tracker.releaseProgram(TestInfo{5});
        EXPECT_EQ(tracker.getHolderCount(TestInfo{3}), 1);
        EXPECT_EQ(tracker.getProgramCount(), 1u);
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_3"), held);
    }

    TEST_F(ProgramTrackerTest, KeysThatShareAnIdGetProgramsOfTheirOwnUnderFreeNames)
    {
        TestTracker<KeyedIdGenerator> tracker;
        qvGraphics::Program* a = tracker.acquireProgram(TestInfo{6, 0});
        qvGraphics::Program* b = tracker.acquireProgram(TestInfo{6, 1});
        qvGraphics::Program* c = tracker.acquireProgram(TestInfo{6, 2});
        EXPECT_NE(a, b);
        EXPECT_NE(b, c);
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_6"), a);
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_6_1"), b);
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_6_2"), c);
        EXPECT_EQ(tracker.acquireProgram(TestInfo{6, 1}), b) << "an exact key match shares";

        // A name freed by a release is reused; one still held never is.
        tracker.releaseProgram(TestInfo{6, 0});
        // The suffix follows from which names are free, not from variant: variant 3 gets the bare
        // name that variant 0 gave up.
        qvGraphics::Program* d = tracker.acquireProgram(TestInfo{6, 3});
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_6"), d);
        EXPECT_EQ(registered("QV_TEST_FAMILY_PROGRAM_6_1"), b);
        // The programs are b, c and d; the second holder of b raises its holder count, not the
        // number of programs.
        EXPECT_EQ(tracker.getProgramCount(), 3u);
    }
}
