#include <QuenvarMemory/InlineVector.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

using qvMemory::InlineVector;

namespace
{
    constexpr uint32_t INLINE = 4;
    using Tested = InlineVector<uint64_t, INLINE>;

    void expectSame(const Tested& tested, const std::vector<uint64_t>& reference)
    {
        ASSERT_EQ(tested.size(), reference.size());
        EXPECT_EQ(tested.empty(), reference.empty());
        EXPECT_EQ(std::vector<uint64_t>(tested.begin(), tested.end()), reference);
    }

    // A vector of count elements 100, 101, ...
    Tested filled(uint32_t count)
    {
        Tested made;
        for (uint32_t value = 0; value < count; ++value)
            made.push_back(100 + value);
        return made;
    }
}

// Inserts and erases at random positions against a std::vector, growing well past the inline elements and
// shrinking back to none several times: the elements are the reference's at every step, they leave the
// object exactly when they outgrow it, and the heap room they then take stays when they shrink again.
TEST(InlineVectorTest, AgreesWithAStdVectorUnderRandomInsertsAndErasesAcrossTheInlineLimit)
{
    std::mt19937_64 random(11);
    Tested tested;
    std::vector<uint64_t> reference;
    bool everSpilled = false;
    for (int step = 0; step < 4000; ++step)
    {
        // Phases of growth and of shrinking, so that the size crosses the inline limit both ways.
        const bool growing = (step / 200) % 2 == 0;
        if (reference.empty() || (random() % 4 != 0) == growing)
        {
            const uint32_t position = static_cast<uint32_t>(random() % (reference.size() + 1));
            const uint64_t value = random();
            tested.insert(position, value);
            reference.insert(reference.begin() + position, value);
        }
        else
        {
            const uint32_t position = static_cast<uint32_t>(random() % reference.size());
            tested.erase(position);
            reference.erase(reference.begin() + position);
        }
        ASSERT_NO_FATAL_FAILURE(expectSame(tested, reference));
        everSpilled |= reference.size() > INLINE;
        ASSERT_EQ(tested.isInline(), !everSpilled) << step;
    }
    EXPECT_TRUE(everSpilled);
}

// Moving takes the elements whether they are inside the object or on the heap, leaving the source empty
// and inline, and usable again; heap elements change owner without being copied.
TEST(InlineVectorTest, MovingTakesInlineAndHeapElementsAndLeavesTheSourceEmptyAndInline)
{
    for (const uint32_t count : {0u, 1u, INLINE, INLINE + 1, 3 * INLINE})
    {
        SCOPED_TRACE(count);
        std::vector<uint64_t> reference;
        for (uint32_t value = 0; value < count; ++value)
            reference.push_back(100 + value);
        const bool onHeap = count > INLINE;

        Tested source = filled(count);
        const uint64_t* const heapElements = source.data();
        Tested constructed(std::move(source));
        expectSame(constructed, reference);
        EXPECT_EQ(constructed.isInline(), !onHeap);
        if (onHeap)
        {
            EXPECT_EQ(constructed.data(), heapElements);
        }
        EXPECT_TRUE(source.empty());
        EXPECT_TRUE(source.isInline());
        source.push_back(7);
        expectSame(source, {7});

        // Assigned over a vector that holds heap elements of its own, which it must give back.
        Tested assigned = filled(2 * INLINE);
        assigned = std::move(constructed);
        expectSame(assigned, reference);
        EXPECT_EQ(assigned.isInline(), !onHeap);
        EXPECT_TRUE(constructed.empty());
        EXPECT_TRUE(constructed.isInline());
    }
}

// An element of the vector inserted into it at the moment it outgrows its room: the value is read before the
// elements move to the heap.
TEST(InlineVectorTest, InsertingOneOfItsOwnElementsWhileGrowingCopiesTheValueFirst)
{
    for (const uint32_t count : {INLINE, 2 * INLINE})
    {
        SCOPED_TRACE(count);
        Tested tested = filled(count);
        const uint64_t last = tested[count - 1];
        tested.insert(0, tested[count - 1]);
        ASSERT_EQ(tested.size(), count + 1);
        EXPECT_EQ(tested[0], last);
        EXPECT_EQ(tested[count], last);
    }
}
