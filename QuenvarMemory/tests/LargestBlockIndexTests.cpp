#include <QuenvarMemory/LargestBlockIndex.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
    using qvMemory::LargestBlockIndex;
    // A copy of the library's own: the checks take it by reference, which an imported constant cannot give.
    constexpr size_t NO_PAGE = LargestBlockIndex::NONE;

    // The question asked of a plain list of every page's maxima, newest first.
    size_t lastHoldingInList(const std::vector<LargestBlockIndex::Maxima>& pages, int kind, size_t limit, uint64_t size)
    {
        for (size_t page = std::min(limit, pages.size()); page > 0; --page)
            if (pages[page - 1].of[kind] >= size)
                return page - 1;
        return NO_PAGE;
    }

    // Pages added one by one up to some hundreds or thousands (many groups of pages), their maxima raised
    // and lowered at random, few values so that ties and a maximum shared by several pages are common; after
    // each change, questions of every kind and size agree with the list. Either at random limits, or as the
    // pager asks: from the newest page, then below each page answered, until none is left.
    TEST(LargestBlockIndexTest, AnswersAsAPlainListOfThePagesDoes)
    {
        struct Pattern
        {
            const char* name;
            size_t mostPages;
            int steps;
            bool asThePager;
        };
        for (const Pattern& pattern : {Pattern{"random limits", 700, 30000, false},
                                       Pattern{"as the pager, many groups", 2100, 12000, true}})
            for (unsigned int seed : {2u, 19u})
            {
                SCOPED_TRACE(pattern.name);
                SCOPED_TRACE(seed);
                std::mt19937_64 random(seed);
                LargestBlockIndex index;
                std::vector<LargestBlockIndex::Maxima> pages;
                for (int step = 0; step < pattern.steps; ++step)
                {
                    size_t page;
                    if (pages.empty() || (pages.size() < pattern.mostPages && random() % 8 == 0))
                    {
                        page = pages.size();
                        pages.emplace_back();
                    }
                    else
                        page = static_cast<size_t>(random() % pages.size());
                    for (int kind = 0; kind < LargestBlockIndex::KINDS; ++kind)
                        pages[page].of[kind] = random() % 4 == 0 ? 0 : random() % 24;
                    index.set(page, pages[page]);
                    for (int question = 0; question < 4; ++question)
                    {
                        const int kind = static_cast<int>(random() % LargestBlockIndex::KINDS);
                        const uint64_t size = random() % 26;
                        size_t limit = pattern.asThePager ? pages.size() : static_cast<size_t>(random() % (pages.size() + 1));
                        for (int asked = 0; asked < (pattern.asThePager ? 6 : 1); ++asked)
                        {
                            const size_t expected = lastHoldingInList(pages, kind, limit, size);
                            ASSERT_EQ(index.lastHolding(kind, limit, size), expected)
                                << "step " << step << " kind " << kind << " limit " << limit << " size " << size;
                            if (expected == NO_PAGE)
                                break;
                            limit = expected;
                        }
                    }
                }
            }
        EXPECT_EQ(LargestBlockIndex().lastHolding(0, 5, 1), NO_PAGE);
    }
}
