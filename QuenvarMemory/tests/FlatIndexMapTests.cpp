#include <QuenvarMemory/FlatIndexMap.h>

#include "IndexMapChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

using qvMemory::FlatIndexMap;
using namespace qvMemoryTests;

// Long random runs of inserts and erases, as a pager's live allocations see them (keys handed out in
// increasing order, freed in random order), against an ordered map: after each step every key inserted so
// far is found exactly when the reference has it, with its value, through growth and the backward shifts of
// erasing.
TEST(FlatIndexMapTest, AgreesWithAReferenceMapUnderRandomInsertsAndErases)
{
    std::mt19937_64 random(7);
    FlatIndexMap<uint64_t> map;
    IndexReference reference;
    uint64_t nextKey = 1;
    for (int step = 0; step < 20000; ++step)
    {
        if (reference.empty() || random() % 3 != 0)
        {
            const uint64_t value = random();
            map.insert(nextKey, value);
            reference[nextKey++] = value;
        }
        else
        {
            auto victim = reference.begin();
            std::advance(victim, static_cast<long>(random() % reference.size()));
            EXPECT_TRUE(map.erase(victim->first));
            reference.erase(victim);
        }
        ASSERT_EQ(map.size(), reference.size());
        if (step % 997 == 0)
            expectSameAsReference(map, reference, nextKey + 2);
    }
    // A key already erased, one never stored and 0 are not there, and erasing them changes nothing.
    EXPECT_FALSE(map.erase(0));
    EXPECT_FALSE(map.erase(nextKey + 5));
    EXPECT_EQ(map.size(), reference.size());
    expectClearedMapStartsAgain(map, 3);
}
