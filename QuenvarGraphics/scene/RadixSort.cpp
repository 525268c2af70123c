/*
 * Sorts by counting one key byte at a time, moving the items back and forth between two buffers.
 * The histograms are taken once up front and stay valid because passes only reorder items.
 */
#include <QuenvarGraphics/scene/RadixSort.h>

#include <array>
#include <cstddef>
#include <utility>

namespace qvGraphics
{
    namespace
    {
        constexpr unsigned int KEY_BYTES = 12;
        constexpr unsigned int BUCKETS = 256;

        // Byte 0 is the least significant byte of the low word, byte 11 the most significant of the high word.
        unsigned int keyByte(const RadixSortItem& item, unsigned int byte)
        {
            const uint64_t word = byte < 4 ? item.low : item.high;
            const unsigned int shift = 8 * (byte < 4 ? byte : byte - 4);
            return static_cast<unsigned int>(word >> shift) & (BUCKETS - 1);
        }
    }

    void radixSort(std::vector<RadixSortItem>& items, std::vector<RadixSortItem>& scratch)
    {
        const size_t count = items.size();
        if (count < 2)
            return;

        // Every byte's histogram in one read of the items.
        std::array<std::array<size_t, BUCKETS>, KEY_BYTES> histograms{};
        for (const RadixSortItem& item : items)
            for (unsigned int byte = 0; byte < KEY_BYTES; ++byte)
                ++histograms[byte][keyByte(item, byte)];

        scratch.resize(count);
        RadixSortItem* from = items.data();
        RadixSortItem* to = scratch.data();
        for (unsigned int byte = 0; byte < KEY_BYTES; ++byte)
        {
            const std::array<size_t, BUCKETS>& histogram = histograms[byte];
            // If the first item's bucket holds all items, the pass would copy them in unchanged
            // order.
            if (histogram[keyByte(items.front(), byte)] == count)
                continue;
            std::array<size_t, BUCKETS> next;
            size_t start = 0;
            for (unsigned int bucket = 0; bucket < BUCKETS; ++bucket)
            {
                // Each bucket starts where the smaller ones end: counts 2, 0, 3 give starts 0, 2,
                // 2.
                next[bucket] = start;
                start += histogram[bucket];
            }
            // Reading forwards keeps items with equal bytes in order, which preserves the work of
            // earlier passes.
            for (size_t i = 0; i < count; ++i)
                to[next[keyByte(from[i], byte)]++] = from[i];
            std::swap(from, to);
        }
        // After an odd number of passes the result lies in scratch.
        if (from != items.data())
            items.swap(scratch);
    }
}
