#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>

#include <functional>
#include <vector>

namespace qvGraphics
{
    class Mesh;

    namespace dx12
    {
        // Where a loaded mesh's streams are on the GPU: the start of each vertex buffer, in the mesh's buffer
        // order, and its index buffer when it has an index buffer view.
        struct Dx12MeshGpuAddresses
        {
            std::vector<D3D12_GPU_VIRTUAL_ADDRESS> vertexBuffers;
            D3D12_GPU_VIRTUAL_ADDRESS indexBuffer = 0;
            bool hasIndexBuffer = false;
        };

        // The raytracing code reads meshes only through this: the back-end's mesh class answers it once it
        // is registered here. False: the mesh has no GPU streams (not a back-end mesh, or not uploaded).
        using Dx12MeshAddressLookup = std::function<bool(const Mesh& mesh, Dx12MeshGpuAddresses& addresses)>;
        QV_GRAPHICS_API Dx12MeshAddressLookup& dx12MeshAddressLookup();
        QV_GRAPHICS_API bool lookUpDx12MeshAddresses(const Mesh& mesh, Dx12MeshGpuAddresses& addresses);
    }
}
