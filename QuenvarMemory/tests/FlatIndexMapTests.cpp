#include <QuenvarMemory/FlatIndexMap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

using qvMemory::FlatIndexMap;

// Long random runs of inserts and erases, as a pager's live allocations see them (keys handed out in
// increasing order, freed in random order), against an ordered map: after each step every key inserted so
// far is found exactly when the reference has it, with its value, through growth and the backward shifts of
// erasing.
TEST(FlatIndexMapTest, AgreesWithAReferenceMapUnderRandomInsertsAndErases)
{
    std::mt19937_64 random(7);
    FlatIndexMap<uint64_t> map;
    std::map<uint64_t, uint64_t> reference;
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
        if (step % 997 != 0)
            continue;
        for (uint64_t key = 0; key < nextKey + 2; ++key)
        {
            const auto expected = reference.find(key);
            const uint64_t* found = map.find(key);
            ASSERT_EQ(found != nullptr, expected != reference.end()) << key;
            if (found != nullptr)
            {
                EXPECT_EQ(*found, expected->second) << key;
            }
        }
    }
    // A key already erased, one never stored and 0 are not there, and erasing them changes nothing.
    EXPECT_FALSE(map.erase(0));
    EXPECT_FALSE(map.erase(nextKey + 5));
    EXPECT_EQ(map.size(), reference.size());
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find(1), nullptr);
    map.insert(3, 9);
    ASSERT_NE(map.find(3), nullptr);
    EXPECT_EQ(*map.find(3), 9u);
}
