#include <QuenvarCalverin/ShIrradianceHelpers.h>

#include <gtest/gtest.h>

#include <vector>

namespace qvCalverinTests
{
    namespace
    {
        // The counts asked for after each of a sequence of runs, idle for the given share of each.
        std::vector<unsigned int> helpersAfter(unsigned int most, const std::vector<double>& idleShares)
        {
            qvCalverin::ShIrradianceHelpers helpers(most);
            std::vector<unsigned int> counts;
            for (double share : idleShares)
            {
                helpers.learn(share * 2.0, 2.0);
                counts.push_back(helpers.next());
            }
            return counts;
        }
    }

    TEST(ShIrradianceHelpers, RunsWithoutWaitingKeepEveryHelperAndLongWaitsHalveThem)
    {
        EXPECT_EQ(qvCalverin::ShIrradianceHelpers(7).next(), 7u);
        // A quarter of the run idle is still calm.
        EXPECT_EQ(helpersAfter(7, std::vector<double>(20, 0.25)), std::vector<unsigned int>(20, 7u));
        EXPECT_EQ(helpersAfter(7, {0.5, 0.3, 0.9, 1.0, 0.6}), (std::vector<unsigned int>{3, 1, 0, 0, 0}));
    }

    TEST(ShIrradianceHelpers, EightCalmRunsInARowAddOneHelperUpToThePoolsSize)
    {
        // Down to none, then one more after every eighth calm run; a wait on the way starts the count again.
        std::vector<double> shares = {1.0, 1.0, 1.0};
        std::vector<unsigned int> expected = {1, 0, 0};
        for (int run = 0; run < 7; ++run)
            shares.push_back(0.0), expected.push_back(0);
        shares.push_back(0.0), expected.push_back(1);
        for (int run = 0; run < 5; ++run)
            shares.push_back(0.1), expected.push_back(1);
        shares.push_back(0.8), expected.push_back(0);
        for (int run = 0; run < 7; ++run)
            shares.push_back(0.0), expected.push_back(0);
        shares.push_back(0.0), expected.push_back(1);
        EXPECT_EQ(helpersAfter(3, shares), expected);

        // Never above the pool's size.
        EXPECT_EQ(helpersAfter(1, std::vector<double>(30, 0.0)), std::vector<unsigned int>(30, 1u));
    }
}
