/*
 * Plans mip generation as plain data and records nothing itself: for each slice, a chain of draws
 * with the state changes to make around them. Within a slice, the target of one draw becomes the
 * source of the next.
 */
#include <QuenvarGraphics/dx12/portable/Dx12MipPlan.h>

#include <algorithm>

namespace qvGraphics
{
    namespace dx12
    {
        std::vector<Dx12MipDraw> planMipDraws(const Dx12MipPlanInput& input)
        {
            std::vector<Dx12MipDraw> draws;
            // Without this return the unsigned subtraction below would wrap to a huge number.
            if (input.sourceMip >= input.mipLevels)
                return draws;
            // With 5 levels, source mip 1 and 8 mips asked for, min(8, 3) leaves targets 2, 3 and
            // 4.
            const uint32_t count = std::min(input.mipCount, input.mipLevels - input.sourceMip - 1);
            const uint32_t state = input.state;
            draws.reserve(static_cast<size_t>(input.slices) * count);
            for (uint32_t slice = 0; slice < input.slices; ++slice)
                for (uint32_t step = 0; step < count; ++step)
                {
                    Dx12MipDraw draw;
                    draw.slice = slice;
                    draw.targetMip = input.sourceMip + step + 1;
                    draw.targetSubresource = slice * input.mipLevels + draw.targetMip;
                    const uint32_t target = draw.targetSubresource;
                    // Same slice, one mip up: the target mip is at least 1, so this never reaches
                    // into the slice before.
                    const uint32_t source = target - 1;
                    draw.viewportWidth = std::max(1u, input.width >> draw.targetMip);
                    draw.viewportHeight = std::max(1u, input.height >> draw.targetMip);
                    // Later sources were left readable by the draw before.
                    if (step == 0 && state != DX12_MIP_SOURCE_STATE)
                        draw.before.push_back({source, state, DX12_MIP_SOURCE_STATE});
                    if (state != DX12_MIP_TARGET_STATE)
                        draw.before.push_back({target, state, DX12_MIP_TARGET_STATE});
                    // No later draw reads this source, so it returns to its resting state at once.
                    if (state != DX12_MIP_SOURCE_STATE)
                        draw.after.push_back({source, DX12_MIP_SOURCE_STATE, state});
                    // The last mip feeds no further draw, so it goes straight to the resting
                    // state.
                    const bool last = step + 1 == count;
                    if (!last)
                        draw.after.push_back({target, DX12_MIP_TARGET_STATE, DX12_MIP_SOURCE_STATE});
                    else if (state != DX12_MIP_TARGET_STATE)
                        draw.after.push_back({target, DX12_MIP_TARGET_STATE, state});
                    draws.push_back(std::move(draw));
                }
            return draws;
        }
    }
}
