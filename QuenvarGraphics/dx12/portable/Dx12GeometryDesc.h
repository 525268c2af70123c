#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/dx12/portable/Dx12MeshGpuAddresses.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Format.h>

#include <cstdint>

namespace qvGraphics
{
    class Mesh;

    namespace dx12
    {
        // The vertex formats a BLAS takes as they are; every other position format is read as three floats.
        QV_GRAPHICS_API DXGI_FORMAT raytracingVertexFormatOf(FORMAT format);
        // 32-bit indices stay 32-bit, 8- and 16-bit ones are described as 16-bit; no index, no format.
        QV_GRAPHICS_API DXGI_FORMAT raytracingIndexFormatOf(INDEX_FORMAT format, uint32_t indexCount);

        // The one triangle geometry of a mesh's BLAS, read from its position attribute (the first attribute
        // named as the layout's position attribute) in the vertex buffer that holds it. False when the layout
        // has no such attribute or the addresses lack its buffer: the mesh gets no BLAS.
        QV_GRAPHICS_API bool fillGeometryDesc(const Mesh& mesh, const Dx12MeshGpuAddresses& addresses,
                                              D3D12_RAYTRACING_GEOMETRY_DESC& geometry);
    }
}
