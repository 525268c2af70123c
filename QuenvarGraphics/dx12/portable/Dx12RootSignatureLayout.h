#pragma once

#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureMask.h>

#include <map>
#include <utility>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // (register space, register) to the register's index in its table, or, for constant buffers bound as
        // root views, its root parameter.
        using Dx12RegisterIndices = std::map<std::pair<uint32_t, uint32_t>, uint32_t>;

        // How constant buffers reach shaders. Some devices read zeros through descriptor tables but read root
        // constant-buffer views: there every constant-buffer register becomes a root view of its own.
        enum class Dx12ConstantBufferBinding
        {
            DESCRIPTOR_TABLE,
            ROOT_VIEW
        };

        // The root signature of a mask, ready to be serialised: one table of shader-resource, unordered-access
        // (and constant-buffer) ranges, one of sampler ranges, then the root views. Its parameters point into
        // its own range lists, so it moves but is not copied.
        struct QV_GRAPHICS_API Dx12RootSignatureLayout
        {
            Dx12RootSignatureLayout() = default;
            Dx12RootSignatureLayout(Dx12RootSignatureLayout&&) = default;
            Dx12RootSignatureLayout& operator=(Dx12RootSignatureLayout&&) = default;
            Dx12RootSignatureLayout(const Dx12RootSignatureLayout&) = delete;
            Dx12RootSignatureLayout& operator=(const Dx12RootSignatureLayout&) = delete;

            std::vector<D3D12_DESCRIPTOR_RANGE1> resourceRanges;
            std::vector<D3D12_DESCRIPTOR_RANGE1> samplerRanges;
            std::vector<D3D12_ROOT_PARAMETER1> parameters;
            D3D12_ROOT_SIGNATURE_FLAGS flags = D3D12_ROOT_SIGNATURE_FLAG_NONE;
            Dx12RegisterIndices cbvIndices;
            Dx12RegisterIndices srvIndices;
            Dx12RegisterIndices uavIndices;
            Dx12RegisterIndices samplerIndices;

            D3D12_VERSIONED_ROOT_SIGNATURE_DESC description() const;
        };

        // The same root signature in the layout of root signatures 1.0, for devices without 1.1: the ranges and
        // root views lose their flags.
        struct QV_GRAPHICS_API Dx12RootSignatureLayout10
        {
            explicit Dx12RootSignatureLayout10(const Dx12RootSignatureLayout& layout);
            Dx12RootSignatureLayout10(const Dx12RootSignatureLayout10&) = delete;
            Dx12RootSignatureLayout10& operator=(const Dx12RootSignatureLayout10&) = delete;

            std::vector<D3D12_DESCRIPTOR_RANGE> resourceRanges;
            std::vector<D3D12_DESCRIPTOR_RANGE> samplerRanges;
            std::vector<D3D12_ROOT_PARAMETER> parameters;
            D3D12_ROOT_SIGNATURE_FLAGS flags;

            D3D12_VERSIONED_ROOT_SIGNATURE_DESC description() const;
        };

        // Raytracing masks always give local root signatures with their constant buffers in the table.
        QV_GRAPHICS_API Dx12RootSignatureLayout buildRootSignatureLayout(const Dx12SignatureMask& mask,
                                                                         Dx12ConstantBufferBinding constantBuffers);
    }
}
