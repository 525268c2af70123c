#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // Shader-readable in every stage: the state a generated mip is read in for the next one.
        constexpr uint32_t DX12_MIP_SOURCE_STATE = 0xC0;
        constexpr uint32_t DX12_MIP_TARGET_STATE = 0x4;

        struct Dx12MipTransition
        {
            uint32_t subresource;
            uint32_t before;
            uint32_t after;
        };

        // One draw of a mip from the one above it: where it goes, its viewport, and the transitions recorded
        // around it.
        struct Dx12MipDraw
        {
            uint32_t slice = 0;
            uint32_t targetMip = 0;
            uint32_t targetSubresource = 0;
            uint32_t viewportWidth = 1;
            uint32_t viewportHeight = 1;
            std::vector<Dx12MipTransition> before;
            std::vector<Dx12MipTransition> after;
        };

        struct Dx12MipPlanInput
        {
            uint32_t width = 1;
            uint32_t height = 1;
            uint32_t slices = 1;
            // The texture's mip levels: the subresource stride of one slice.
            uint32_t mipLevels = 1;
            uint32_t sourceMip = 0;
            uint32_t mipCount = 0;
            // The state every subresource rests in, and ends in again.
            uint32_t state = 0;
        };

        // Slice after slice, each mip drawn from the one above it, in draw order. A mip chain that would pass
        // the texture's last mip stops there.
        QV_GRAPHICS_API std::vector<Dx12MipDraw> planMipDraws(const Dx12MipPlanInput& input);
    }
}
