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

        // A pipeline that draws solid triangles of both windings into one target, every channel written and
        // no depth: what checks of bytecode and root signatures draw with.
        inline D3D12_GRAPHICS_PIPELINE_STATE_DESC plainTrianglePipelineOf(ID3D12RootSignature* rootSignature,
                                                                         D3D12_SHADER_BYTECODE vertex,
                                                                         D3D12_SHADER_BYTECODE pixel, DXGI_FORMAT target)
        {
            D3D12_GRAPHICS_PIPELINE_STATE_DESC description = {};
            description.pRootSignature = rootSignature;
            description.VS = vertex;
            description.PS = pixel;
            description.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
            description.SampleMask = 0xFFFFFFFFu;
            description.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
            description.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
            description.RasterizerState.DepthClipEnable = TRUE;
            description.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
            description.NumRenderTargets = 1;
            description.RTVFormats[0] = target;
            description.SampleDesc.Count = 1;
            return description;
        }

        // The views of a buffer of that many elements of that size: a buffer of no element or of 0-byte
        // elements still has one of one byte, as the device takes no empty view.
        inline D3D12_SHADER_RESOURCE_VIEW_DESC bufferShaderResourceViewOf(uint32_t elementCount, uint32_t elementByteSize)
        {
            D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
            view.Format = DXGI_FORMAT_UNKNOWN;
            view.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
            view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
            view.Buffer.FirstElement = 0;
            view.Buffer.NumElements = elementCount != 0 ? elementCount : 1;
            view.Buffer.StructureByteStride = elementByteSize != 0 ? elementByteSize : 1;
            view.Buffer.Flags = D3D12_BUFFER_SRV_FLAG_NONE;
            return view;
        }

        // Names the structure by its address: the view is created without a resource.
        inline D3D12_SHADER_RESOURCE_VIEW_DESC accelerationStructureViewOf(D3D12_GPU_VIRTUAL_ADDRESS location)
        {
            D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
            view.Format = DXGI_FORMAT_UNKNOWN;
            view.ViewDimension = D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE;
            view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
            view.RaytracingAccelerationStructure.Location = location;
            return view;
        }

        inline D3D12_UNORDERED_ACCESS_VIEW_DESC bufferUnorderedAccessViewOf(uint32_t elementCount, uint32_t elementByteSize)
        {
            D3D12_UNORDERED_ACCESS_VIEW_DESC view = {};
            view.Format = DXGI_FORMAT_UNKNOWN;
            view.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
            view.Buffer.FirstElement = 0;
            view.Buffer.NumElements = elementCount != 0 ? elementCount : 1;
            view.Buffer.StructureByteStride = elementByteSize != 0 ? elementByteSize : 1;
            view.Buffer.CounterOffsetInBytes = 0;
            view.Buffer.Flags = D3D12_BUFFER_UAV_FLAG_NONE;
            return view;
        }
    }
}
