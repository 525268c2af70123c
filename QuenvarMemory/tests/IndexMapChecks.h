#pragma once

// Checks shared by the tests of the maps from allocation indices: each map against an ordered reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace qvMemoryTests
{
    using IndexReference = std::map<uint64_t, uint64_t>;

    // Every key below keysBelow is found exactly when the reference has it, and every key of the reference
    // is found, each with the reference's value.
    template <class Map>
    void expectSameAsReference(Map& map, const IndexReference& reference, uint64_t keysBelow)
    {
        ASSERT_EQ(map.size(), reference.size());
        for (uint64_t key = 0; key < keysBelow; ++key)
        {
            const auto expected = reference.find(key);
            const uint64_t* found = map.find(key);
            ASSERT_EQ(found != nullptr, expected != reference.end()) << key;
            if (found != nullptr)
            {
                EXPECT_EQ(*found, expected->second) << key;
            }
        }
        for (const auto& entry : reference)
        {
            const uint64_t* found = map.find(entry.first);
            ASSERT_NE(found, nullptr) << entry.first;
            EXPECT_EQ(*found, entry.second) << entry.first;
        }
    }

    // A cleared map holds nothing and takes a key again.
    template <class Map>
    void expectClearedMapStartsAgain(Map& map, uint64_t key)
    {
        map.clear();
        EXPECT_EQ(map.size(), 0u);
        EXPECT_EQ(map.find(1), nullptr);
        map.insert(key, 9);
        ASSERT_NE(map.find(key), nullptr);
        EXPECT_EQ(*map.find(key), 9u);
        EXPECT_EQ(map.find(key + 1), nullptr);
    }
}
