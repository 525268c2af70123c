/*
 * Checks radixSort against std::stable_sort on keys that differ in different bytes. Each case
 * builds its items from a key function, sorts one copy with the reference and one with radixSort,
 * and compares every field. Because each item carries its original position, a sort that swaps
 * equal keys is caught as well.
 */
#include <QuenvarGraphics/scene/RadixSort.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using qvGraphics::RadixSortItem;

namespace
{
    // The high word decides and the low word breaks ties. The value is left out on purpose: it has
    // to follow its key without affecting the order.
    bool keyLess(const RadixSortItem& a, const RadixSortItem& b)
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }

    // This form of std::equal takes both ends, so lists of different length compare as unequal
    // instead of being read past the end.
    bool sameItems(const std::vector<RadixSortItem>& a, const std::vector<RadixSortItem>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RadixSortItem& x, const RadixSortItem& y) {
            return x.high == y.high && x.low == y.low && x.value == y.value;
        });
    }

    // Items numbered in their first order, so that a stable reference sort fixes the order of equal keys too.
    std::vector<RadixSortItem> makeItems(size_t count, const std::function<RadixSortItem(std::mt19937_64&)>& key)
    {
        // The seed is fixed, so a failing case fails with the same items on every run.
        std::mt19937_64 random(11);
        std::vector<RadixSortItem> items;
        for (size_t i = 0; i < count; ++i)
        {
            RadixSortItem item = key(random);
            // Replaces whatever value the key function gave, which is why the table can leave it
            // at 0.
            item.value = static_cast<uint32_t>(i);
            items.push_back(item);
        }
        return items;
    }
}

TEST(RadixSortTest, OrdersLikeAStableSortWhicheverBytesDiffer)
{
    struct Case
    {
        const char* what;
        size_t count;
        std::function<RadixSortItem(std::mt19937_64&)> key;
    };
    const Case cases[] = {
        {"empty", 0,
         [](std::mt19937_64& r) {
             return RadixSortItem{r(), 0, 0};
         }},
        {"one item", 1,
         [](std::mt19937_64& r) {
             return RadixSortItem{r(), static_cast<uint32_t>(r()), 0};
         }},
        {"every byte random", 5000,
         [](std::mt19937_64& r) {
             return RadixSortItem{r(), static_cast<uint32_t>(r()), 0};
         }},
        {"all keys equal", 300,
         [](std::mt19937_64&) {
             return RadixSortItem{0x0102030405060708u, 0x090a0b0cu, 0};
         }},
        {"only the top byte differs", 700,
         [](std::mt19937_64& r) {
             // The lower 56 bits are all ones in each key, so only the top byte varies, from 0 to
             // 4.
             return RadixSortItem{(r() % 5) << 56 | 0x00ffffffffffffffu, 7, 0};
         }},
        {"only the lowest byte differs", 700,
         [](std::mt19937_64& r) {
             return RadixSortItem{3, static_cast<uint32_t>(0xabcd00u | (r() % 9)), 0};
         }},
        {"few high words, random low words", 4000,
         [](std::mt19937_64& r) {
             return RadixSortItem{(r() % 20) << 32 | (r() % 100), static_cast<uint32_t>(r()), 0};
         }},
        {"many duplicates across both words", 4000,
         [](std::mt19937_64& r) {
             // The remainder is taken before the shift, giving 3 high words and 4 low words. 4000
             // items share at most 12 keys, so nearly all the order rests on stability.
             return RadixSortItem{r() % 3 << 40, static_cast<uint32_t>(r() % 4) << 24, 0};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<RadixSortItem> items = makeItems(c.count, c.key);
        std::vector<RadixSortItem> expected = items;
        std::stable_sort(expected.begin(), expected.end(), keyLess);
        // The scratch storage may come in holding anything, of any size.
        std::vector<RadixSortItem> scratch(13, RadixSortItem{1, 2, 3});
        qvGraphics::radixSort(items, scratch);
        EXPECT_TRUE(sameItems(items, expected));
        // Sorting sorted items changes nothing.
        qvGraphics::radixSort(items, scratch);
        EXPECT_TRUE(sameItems(items, expected));
    }
}
