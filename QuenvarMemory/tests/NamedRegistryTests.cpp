/*
 * Checks the name hash against known FNV-1a values, then a registry that owns the objects stored
 * under its names. The objects count their own deletions in an int of the test, so each step can
 * be checked for what it deleted as well as for what a lookup answers. Renames must delete
 * nothing; erase, clear and the registry's end must delete what they remove.
 */
#include <QuenvarMemory/NamedRegistry.h>

#include <gtest/gtest.h>

using qvCommon::NamedRegistry;
using qvCommon::RENAME_RESULT;

namespace
{
    // Counts its deletions, so that the tests see what the registry owns.
    struct DeletionCounted
    {
        explicit DeletionCounted(int& deletions) : deletions(deletions) {}
        ~DeletionCounted() { ++deletions; }
        // Refers to the test's counter, which is declared before the registry and so outlives the
        // objects in it.
        int& deletions;
    };
}

TEST(NameHash, IsSixtyFourBitFnv1aOverTheBytes)
{
    const qvCommon::NameHash hash;
    EXPECT_EQ(static_cast<size_t>(0xcbf29ce484222325ull), hash(""));
    EXPECT_EQ(static_cast<size_t>(0xaf63dc4c8601ec8cull), hash("a"));
    EXPECT_EQ(static_cast<size_t>(0x85944171f73967e8ull), hash("foobar"));
    // The explicit length of 3 keeps the byte after the nul. A hash that stopped at the nul would
    // see "a" both times.
    EXPECT_NE(hash(std::string("a\0b", 3)), hash(std::string("a\0c", 3)));
}

TEST(NamedRegistry, RenameResults)
{
    struct Case
    {
        const char* from;
        const char* to;
        RENAME_RESULT result;
        // The name under which the first object must be found after the attempt: the new one only
        // if the rename was done.
        const char* holderOfFirst;
    };
    // Renaming to the same name is DONE, not NAME_TAKEN, although that name is in use.
    const Case cases[] = {{"first", "moved", RENAME_RESULT::DONE, "moved"},
                          {"first", "first", RENAME_RESULT::DONE, "first"},
                          {"first", "second", RENAME_RESULT::NAME_TAKEN, "first"},
                          {"absent", "other", RENAME_RESULT::UNKNOWN_NAME, "first"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        int deletions = 0;
        {
            NamedRegistry<DeletionCounted> registry;
            DeletionCounted* first = new DeletionCounted(deletions);
            DeletionCounted* second = new DeletionCounted(deletions);
            registry.add("first", first);
            registry.add("second", second);

            EXPECT_EQ(c.result, registry.rename(c.from, c.to));

            EXPECT_EQ(first, registry.get(c.holderOfFirst));
            EXPECT_EQ(second, registry.get("second"));
            EXPECT_EQ(2u, registry.getCount());
            EXPECT_EQ(0, deletions);
        }
        // The registry's end deletes both objects, once each, also after a refused rename.
        EXPECT_EQ(2, deletions);
    }
}

TEST(NamedRegistry, EraseAndClearDeleteWhatTheyRemove)
{
    int deletions = 0;
    NamedRegistry<DeletionCounted> registry;
    registry.add("a", new DeletionCounted(deletions));
    registry.add("b", new DeletionCounted(deletions));
    registry.add("c", new DeletionCounted(deletions));

    registry.erase("absent");
    EXPECT_EQ(0, deletions);
    registry.erase("b");
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(nullptr, registry.get("b"));
    EXPECT_EQ(2u, registry.getCount());

    registry.clear();
    // The two left, a and c, add to the one deletion of b: 1 + 2 = 3.
    EXPECT_EQ(3, deletions);
    EXPECT_EQ(0u, registry.getCount());
    EXPECT_EQ(nullptr, registry.get("a"));
}
