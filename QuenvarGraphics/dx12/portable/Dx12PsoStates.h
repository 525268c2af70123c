#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/resources/Enums.h>

#include <cstdint>

namespace qvGraphics
{
    class Pass;

    namespace dx12
    {
        class Dx12BlendState;
        class Dx12DepthStencilState;
        class Dx12RasterState;

        // The pipeline topology class of a primitive topology; patch lists are PATCH.
        QV_GRAPHICS_API D3D12_PRIMITIVE_TOPOLOGY_TYPE toTopologyType(PRIMITIVE_TOPOLOGY topology);

        // The depth-stencil view format of a depth texture's format: typeless and shader-readable forms map to
        // the depth format they share memory with, any other format stays.
        QV_GRAPHICS_API FORMAT depthViewFormatOf(FORMAT format);

        // The three description keys folded in order; a missing state counts as 0.
        QV_GRAPHICS_API uint64_t combineStateKeys(const Dx12BlendState* blend, const Dx12DepthStencilState* depthStencil,
                                                  const Dx12RasterState* raster);

        // The states a graphics pipeline of the pass is built with: the pass's own, else the back-end's shared
        // defaults ("DX12_DEFAULT_..."); a post-process pass's depth test is "QUENVAR_BEHIND_EVERYTHING" with
        // backProcess, else "QUENVAR_NO_DEPTH". All null for a pass of another type or no pass.
        struct PassStateSet
        {
            Dx12BlendState* blend = nullptr;
            Dx12DepthStencilState* depthStencil = nullptr;
            Dx12RasterState* raster = nullptr;
        };
        QV_GRAPHICS_API PassStateSet passStatesOf(const Pass* pass);

        // The pass's part of a pipeline key. A post-process pass folds its backProcess flag in, since its two
        // depth-stencil variants are two pipelines.
        QV_GRAPHICS_API uint64_t passStateKeyOf(const Pass* pass);

        // The graphics pipeline key from the keys of what it is built from.
        QV_GRAPHICS_API uint64_t graphicsPsoKeyOf(uint64_t meshLayoutHash, uint64_t instanceLayoutHash, uint64_t programHash,
                                                  uint64_t passStateKey, uint64_t targetsKey);

        // Copies the descriptions of the pass's states; defaults for no pass, and, logged, for a pass type that
        // draws no pipeline of its own.
        QV_GRAPHICS_API void fillStateDescriptions(const Pass* pass, D3D12_BLEND_DESC& blend, D3D12_DEPTH_STENCIL_DESC& depthStencil,
                                                   D3D12_RASTERIZER_DESC& raster);
        // Blending off with every channel written, no depth or stencil test, solid back-culled rasterisation.
        QV_GRAPHICS_API void fillDefaultStateDescriptions(D3D12_BLEND_DESC& blend, D3D12_DEPTH_STENCIL_DESC& depthStencil,
                                                          D3D12_RASTERIZER_DESC& raster);
    }
}
