/*
 * Checks planMipDraws, which turns a texture's size, slice count, mip range and starting state
 * into a list of draws, each with the state transitions to make before and after it. The first
 * test replays those transitions on a plain map of subresource states, so no device is needed, and
 * then compares the final states with the starting one and counts the barriers. The second test
 * looks at viewport sizes and at where a chain ends.
 */
#include <QuenvarGraphics/dx12/portable/Dx12MipPlan.h>

#include <gtest/gtest.h>

#include <map>

using namespace qvGraphics::dx12;

namespace
{
    // Applies every transition in order, checking each starts from the state its subresource is in.
    std::map<uint32_t, uint32_t> mipPlanStatesAfter(const std::vector<Dx12MipDraw>& draws, const Dx12MipPlanInput& input)
    {
        // Holds one state per mip of each slice. A transition naming a subresource outside this
        // range would add an entry of its own, which the caller then sees among the final states.
        std::map<uint32_t, uint32_t> states;
        for (uint32_t subresource = 0; subresource < input.slices * input.mipLevels; ++subresource)
            states[subresource] = input.state;
        const auto apply = [&states](const std::vector<Dx12MipTransition>& transitions) {
            for (const Dx12MipTransition& transition : transitions)
            {
                EXPECT_EQ(states[transition.subresource], transition.before) << "subresource " << transition.subresource;
                states[transition.subresource] = transition.after;
            }
        };
        for (const Dx12MipDraw& draw : draws)
        {
            // The order matters: the states are checked between the two lists, as they stand at
            // the moment of the draw. The mips of a slice are numbered consecutively, so the
            // source is the subresource just before the target.
            apply(draw.before);
            // Drawn: the source readable, the target a render target.
            EXPECT_EQ(states[draw.targetSubresource - 1], DX12_MIP_SOURCE_STATE);
            EXPECT_EQ(states[draw.targetSubresource], DX12_MIP_TARGET_STATE);
            apply(draw.after);
        }
        return states;
    }

    TEST(Dx12MipPlanTest, EverySubresourceIsDrawnFromAReadableSourceAndEndsInItsState)
    {
        // Two of the starting states are those of a source and of a target, the cases in which a
        // barrier would change nothing and must be left out.
        for (uint32_t state : {0u, 0x800u, DX12_MIP_SOURCE_STATE, DX12_MIP_TARGET_STATE})
        {
            Dx12MipPlanInput input;
            input.width = input.height = 64;
            input.slices = 6;
            input.mipLevels = 5;
            input.sourceMip = 0;
            input.mipCount = 4;
            input.state = state;
            const std::vector<Dx12MipDraw> draws = planMipDraws(input);
            // 6 slices times 4 generated mips.
            ASSERT_EQ(draws.size(), 24u) << state;
            for (const auto& entry : mipPlanStatesAfter(draws, input))
                EXPECT_EQ(entry.second, state) << "subresource " << entry.first << " from state " << state;
            // Already readable: no barrier on the source; already a target: none on the targets.
            size_t sourceBarriers = 0;
            size_t targetBarriers = 0;
            for (const Dx12MipDraw& draw : draws)
                for (const Dx12MipTransition& transition : draw.before)
                    ++(transition.subresource == draw.targetSubresource ? targetBarriers : sourceBarriers);
            // Six is one per slice, for mip 0. Each later source was the target of an earlier
            // draw, so its change to readable has to come in an after list for this count to hold.
            EXPECT_EQ(sourceBarriers, state == DX12_MIP_SOURCE_STATE ? 0u : 6u) << state;
            EXPECT_EQ(targetBarriers, state == DX12_MIP_TARGET_STATE ? 0u : 24u) << state;
        }
    }

    TEST(Dx12MipPlanTest, ViewportsHalveFromTheSourceMipAndStopAtOnePixel)
    {
        Dx12MipPlanInput input;
        input.width = input.height = 256;
        input.mipLevels = 5;
        input.sourceMip = 2;
        input.mipCount = 2;
        const std::vector<Dx12MipDraw> draws = planMipDraws(input);
        ASSERT_EQ(draws.size(), 2u);
        // Sizes count from mip 0, not from the source mip: 256 is 64 at mip 2, so the targets,
        // mips 3 and 4, are 32 and 16.
        EXPECT_EQ(draws[0].targetMip, 3u);
        EXPECT_EQ(draws[0].viewportWidth, 32u);
        EXPECT_EQ(draws[0].viewportHeight, 32u);
        EXPECT_EQ(draws[1].viewportWidth, 16u);

        Dx12MipPlanInput thin;
        thin.width = 4;
        thin.height = 1;
        thin.mipLevels = 3;
        thin.mipCount = 2;
        const std::vector<Dx12MipDraw> narrow = planMipDraws(thin);
        ASSERT_EQ(narrow.size(), 2u);
        // 4 x 1 goes to 2 x 1 and then 1 x 1; halving the height without a lower limit would give
        // 0.
        EXPECT_EQ(narrow[1].viewportWidth, 1u);
        EXPECT_EQ(narrow[1].viewportHeight, 1u);
        // A chain asked past the last mip stops there; a source past it draws nothing.
        thin.mipCount = 9;
        // The source is mip 0 of 3, so only mips 1 and 2 are left to draw.
        EXPECT_EQ(planMipDraws(thin).size(), 2u);
        // The mips are 0 to 2, so 3 is the first index past the end.
        thin.sourceMip = 3;
        EXPECT_TRUE(planMipDraws(thin).empty());
    }
}
