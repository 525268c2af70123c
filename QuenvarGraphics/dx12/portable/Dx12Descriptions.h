#pragma once

#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // A plain buffer of that many bytes, as every heap takes it.
        inline D3D12_RESOURCE_DESC bufferDescriptionOf(uint64_t size)
        {
            D3D12_RESOURCE_DESC description = {};
            description.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
            description.Width = size;
            description.Height = 1;
            description.DepthOrArraySize = 1;
            description.MipLevels = 1;
            description.Format = DXGI_FORMAT_UNKNOWN;
            description.SampleDesc.Count = 1;
            description.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
            return description;
        }
    }
}
