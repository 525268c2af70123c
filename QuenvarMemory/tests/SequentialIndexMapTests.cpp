#include <QuenvarMemory/SequentialIndexMap.h>

#include "IndexMapChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

using qvMemory::SequentialIndexMap;
using namespace qvMemoryTests;

namespace
{
    // How a run of steps hands out keys and which it erases.
    struct Pattern
    {
        const char* name;
        // Inserts one step in this many are erases instead (when anything is there).
        unsigned eraseOneIn;
        // One key in this many is never erased: it outlives the ring's window and moves to the older keys.
        unsigned keptOneIn;
        // The gap to the next key: 1 as a pager hands them out, larger ones jumping over empty stretches.
        unsigned maximumGap;
        // One key in this many is a large jump, past any length the ring reaches.
        unsigned farJumpOneIn;
        // One insert in this many puts back a key erased before, below the newest: an insert out of order.
        unsigned reinsertOneIn;
    };

    const Pattern patterns[] = {
        {"as a pager: the next key each time, random frees", 3, 0, 1, 0, 0},
        {"one key in five kept for good", 3, 5, 1, 0, 0},
        {"gaps between keys and far jumps", 3, 7, 40, 500, 0},
        {"erased keys put back out of order", 3, 9, 3, 0, 4},
        {"as many erases as inserts: the window moves with the keys", 2, 0, 1, 0, 0},
        {"as many erases as inserts, some keys kept", 2, 50, 1, 0, 0},
        {"mostly erases: the map empties and refills", 1, 0, 1, 0, 0},
    };
}

// Long runs of inserts and erases against an ordered map, through the ring's growth, keys leaving its window
// for the older ones, jumps past it and inserts below the newest key: after each step the sizes agree, each
// erase finds exactly the keys the reference has with their values, and now and then every key is checked.
TEST(SequentialIndexMapTest, AgreesWithAReferenceMapWhateverTheOrderOfKeys)
{
    for (const Pattern& pattern : patterns)
    {
        SCOPED_TRACE(pattern.name);
        std::mt19937_64 random(11);
        SequentialIndexMap<uint64_t> map;
        IndexReference reference;
        // The live keys in no order, for picking one at random; kept ones are left out.
        std::vector<uint64_t> erasable;
        std::vector<uint64_t> erased;
        uint64_t lastKey = 0;
        for (int step = 0; step < 30000; ++step)
        {
            if (!erasable.empty() && random() % pattern.eraseOneIn == 0)
            {
                const size_t at = static_cast<size_t>(random() % erasable.size());
                const uint64_t key = erasable[at];
                erasable[at] = erasable.back();
                erasable.pop_back();
                uint64_t value = 0;
                ASSERT_TRUE(map.take(key, value)) << key;
                EXPECT_EQ(value, reference.at(key));
                EXPECT_FALSE(map.take(key, value)) << key;
                erased.push_back(key);
                reference.erase(key);
            }
            else
            {
                uint64_t key = 0;
                if (pattern.reinsertOneIn != 0 && !erased.empty() && random() % pattern.reinsertOneIn == 0)
                {
                    const size_t at = static_cast<size_t>(random() % erased.size());
                    key = erased[at];
                    erased[at] = erased.back();
                    erased.pop_back();
                }
                else
                {
                    const bool far = pattern.farJumpOneIn != 0 && random() % pattern.farJumpOneIn == 0;
                    key = lastKey + (far ? 1000000 : 1 + random() % pattern.maximumGap);
                    lastKey = key;
                }
                const uint64_t value = random();
                map.insert(key, value);
                reference[key] = value;
                if (pattern.keptOneIn == 0 || random() % pattern.keptOneIn != 0)
                    erasable.push_back(key);
            }
            ASSERT_EQ(map.size(), reference.size());
            if (step % 4999 == 0)
                expectSameAsReference(map, reference, lastKey < 100000 ? lastKey + 2 : 0);
        }
        expectSameAsReference(map, reference, lastKey < 100000 ? lastKey + 2 : 0);
    }
}

// Key 0, a key never stored, one beyond the newest and one already erased are not there, and erasing them
// changes nothing; a cleared map is empty and starts again from any key.
TEST(SequentialIndexMapTest, KeysNotThereAreNotFoundAndAClearedMapStartsAgain)
{
    SequentialIndexMap<uint64_t> map;
    EXPECT_FALSE(map.erase(1));
    for (uint64_t key = 1; key <= 100; ++key)
        map.insert(key, key * 3);
    EXPECT_TRUE(map.erase(40));
    const uint64_t absent[] = {0, 40, 101, 1u << 20};
    for (uint64_t key : absent)
    {
        EXPECT_EQ(map.find(key), nullptr) << key;
        EXPECT_FALSE(map.erase(key)) << key;
    }
    EXPECT_EQ(map.size(), 99u);
    expectClearedMapStartsAgain(map, 7);
}
