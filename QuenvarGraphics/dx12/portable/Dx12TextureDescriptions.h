#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/resources/Enums.h>

#include <cstdint>
#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        // What a texture's creation depends on, apart from the device: the check, the formats, the clear value
        // and the views follow from these alone, so they are the same everywhere and tested without a device.
        struct Dx12TextureSettings
        {
            std::string name;
            D3D12_RESOURCE_DESC description = {};
            TEX_TYPE type = TEX_2D;
            TEX_RENDER_FLAG renderFlag = NO_RENDER;
            BUFFER_USAGE usage = USAGE_DEFAULT;
            BUFFER_BIND_FLAG bindFlags = BIND_SHADER_RESOURCE;
            BUFFER_CPU_ACCESS_FLAG cpuAccessFlags = CPU_ACCESS_NONE;
            RESOURCE_MISC_FLAG miscFlags = RESOURCE_MISC_NONE;
            bool gammaCorrected = true;
            // Slices holding data, and the CPU slice list itself (null without one) for the settings checker.
            uint32_t filledCpuSlices = 0;
            const void* cpuData = nullptr;
        };

        class QV_GRAPHICS_API Dx12TextureSettingsHelper
        {
        public:
            // Logs and refuses settings no texture can be made with; a mip count IMMUTABLE or DYNAMIC usage
            // cannot keep is lowered in the description, with a log line.
            static bool checkSettings(Dx12TextureSettings& settings);
        };

        // What a texture is before any setter: 32 x 32 R8G8B8A8_UNORM, 2-D, a full chain.
        QV_GRAPHICS_API D3D12_RESOURCE_DESC newTextureDescription();
        // A full chain's length for the size; a 3-D texture's depth counts, an array's size does not.
        QV_GRAPHICS_API uint32_t neededMipsOf(const D3D12_RESOURCE_DESC& description, TEX_TYPE type);
        // MipLevels when it is set and not above a full chain, else the full chain.
        QV_GRAPHICS_API uint32_t effectiveMipsOf(const D3D12_RESOURCE_DESC& description, TEX_TYPE type);
        // Array slices that uploads, maps and mip generation address: a 3-D texture's depth is no array.
        QV_GRAPHICS_API uint32_t addressedSlicesOf(const D3D12_RESOURCE_DESC& description, TEX_TYPE type);
        // Block-compressed formats cannot be rendered into, so their mips are not generated (logged).
        QV_GRAPHICS_API bool canGenerateMipsOf(FORMAT format, const std::string& name);
        // The typed form the views and clear values use: sRGB when gamma corrected, else linear.
        QV_GRAPHICS_API FORMAT viewFormatOf(FORMAT format, bool gammaCorrected);
        // The render targets' clear value; false for a texture rendered into by nobody.
        QV_GRAPHICS_API bool clearValueOf(FORMAT format, TEX_RENDER_FLAG flag, bool gammaCorrected, D3D12_CLEAR_VALUE* value);
        // The state a texture rests in between uses.
        QV_GRAPHICS_API uint32_t textureUsageStateOf(TEX_RENDER_FLAG flag, bool automaticMips);
        // The two shader views: linear format in [0], sRGB in [1]. Logs when gamma correction cannot happen.
        QV_GRAPHICS_API void textureShaderViewsOf(const Dx12TextureSettings& settings, D3D12_SHADER_RESOURCE_VIEW_DESC views[2]);
        // Render-target views come in runs of one per buffered frame, one run per array slice and mip.
        QV_GRAPHICS_API uint32_t renderTargetViewCountOf(const D3D12_RESOURCE_DESC& description, TEX_TYPE type);
        QV_GRAPHICS_API D3D12_RENDER_TARGET_VIEW_DESC textureRenderTargetViewOf(FORMAT format, bool gammaCorrected, uint32_t slice,
                                                                                uint32_t mip);
        QV_GRAPHICS_API D3D12_DEPTH_STENCIL_VIEW_DESC textureDepthStencilViewOf(FORMAT format);
        // The key of a render-target format for pipeline caching.
        QV_GRAPHICS_API uint64_t textureTargetKeyOf(bool gammaCorrected, FORMAT format);

        constexpr uint32_t DX12_BUFFERED_FRAMES = 3;
    }
}
