/*
 * Checks a queue that holds objects back until a fence value shows that the GPU is done with them.
 * Objects go in with a tag and come back through a callback, oldest first, once the completed
 * value reaches their tag.
 */
#include <QuenvarGraphics/dx12/portable/Dx12DeferredReleases.h>

#include <gtest/gtest.h>

#include <vector>

using namespace qvGraphics::dx12;

namespace
{
    TEST(Dx12DeferredReleasesTest, TheFirstSignalValueIsNeverATagSinceANewFenceAlreadyReportsIt)
    {
        // A fence made at 0 reports 0 complete before any signal: an object tagged 0 would come back while
        // the work submitted before the first signal still runs.
        EXPECT_EQ(deferredReleaseTag(0), 1u);
        // Only 0 is raised; from 1 upwards the tag is the signal value itself.
        EXPECT_EQ(deferredReleaseTag(1), 1u);
        EXPECT_EQ(deferredReleaseTag(10), 10u);

        int object = 0;
        Dx12DeferredReleases<int> pending;
        // Asked for 0 the object gets tag 1, so completed value 0 returns nothing and 1 releases
        // it.
        pending.add(&object, deferredReleaseTag(0));
        std::vector<int*> back;
        // The completed value of a new fence.
        EXPECT_EQ(pending.giveBackCompleted(0, [&](int* given) { back.push_back(given); }), 0u);
        EXPECT_TRUE(back.empty());
        EXPECT_TRUE(pending.holds(&object));
        EXPECT_EQ(pending.giveBackCompleted(1, [&](int* given) { back.push_back(given); }), 1u);
        EXPECT_EQ(back, std::vector<int*>{&object});
        EXPECT_TRUE(pending.empty());
    }

    TEST(Dx12DeferredReleasesTest, ObjectsComeBackOldestFirstUpToTheCompletedValueAndTheRestWait)
    {
        int objects[4] = {};
        Dx12DeferredReleases<int> pending;
        pending.add(&objects[0], 3);
        pending.add(&objects[1], 5);
        pending.add(&objects[2], 5);
        pending.add(&objects[3], 9);
        std::vector<int*> back;
        auto collect = [&](int* given) { back.push_back(given); };

        EXPECT_EQ(pending.giveBackCompleted(2, collect), 0u);
        EXPECT_EQ(pending.size(), 4u);
        EXPECT_EQ(pending.frontTag(), 3u);
        // Equality counts as completed: with tags 3, 5, 5 and 9, value 5 releases three objects
        // and leaves 9 at the front.
        EXPECT_EQ(pending.giveBackCompleted(5, collect), 3u);
        EXPECT_EQ(back, (std::vector<int*>{&objects[0], &objects[1], &objects[2]}));
        EXPECT_FALSE(pending.holds(&objects[1]));
        EXPECT_TRUE(pending.holds(&objects[3]));
        EXPECT_EQ(pending.frontTag(), 9u);

        // Returns what is left without regard to the tag, here 9 although only 5 was reported.
        pending.giveBackAll(collect);
        EXPECT_EQ(back.back(), &objects[3]);
        EXPECT_TRUE(pending.empty());
    }
}
