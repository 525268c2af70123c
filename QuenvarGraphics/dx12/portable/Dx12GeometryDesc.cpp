/*
 * Describes a mesh to the raytracing acceleration structure build as one opaque triangle geometry.
 * fillGeometryDesc finds the position attribute, picks the vertex buffer that holds it and asks
 * the two format helpers how vertices and indices are to be read. Only addresses, counts, strides
 * and formats go into the result; no vertex data is touched.
 */
#include <QuenvarGraphics/dx12/portable/Dx12GeometryDesc.h>

#include <QuenvarGraphics/resources/Mesh.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // raytracingVertexFormatOf casts these straight to DXGI_FORMAT, so an entry added here
            // must have the same numeric value in both enumerations.
            constexpr FORMAT kKeptVertexFormats[] = {R16G16B16A16_FLOAT, R16G16B16A16_SNORM, R32G32_FLOAT, R16G16_FLOAT,
                                                     R16G16_SNORM};
        }

        DXGI_FORMAT raytracingVertexFormatOf(FORMAT format)
        {
            for (FORMAT kept : kKeptVertexFormats)
                if (kept == format)
                    return static_cast<DXGI_FORMAT>(format);
            return DXGI_FORMAT_R32G32B32_FLOAT;
        }

        DXGI_FORMAT raytracingIndexFormatOf(INDEX_FORMAT format, uint32_t indexCount)
        {
            if (indexCount == 0)
                return DXGI_FORMAT_UNKNOWN;
            return format == UINT32 ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R16_UINT;
        }

        bool fillGeometryDesc(const Mesh& mesh, const Dx12MeshGpuAddresses& addresses, D3D12_RAYTRACING_GEOMETRY_DESC& geometry)
        {
            const MeshInputLayout& layout = mesh.getInputLayout();
            const MeshInputLayoutAttribute* position = layout.getAttribute(layout.getPositionAttributeName());
            // Both checks come before the first write, so on false the caller's description is
            // left as it was.
            if (position == nullptr || position->_bufferIndex >= addresses.vertexBuffers.size())
                return false;

            geometry = {};
            geometry.Type = D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES;
            // Opaque triangles run no any-hit shader unless an instance or ray flag overrides
            // this.
            geometry.Flags = D3D12_RAYTRACING_GEOMETRY_FLAG_OPAQUE;
            D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC& triangles = geometry.Triangles;
            triangles.Transform3x4 = 0;
            triangles.IndexFormat = raytracingIndexFormatOf(mesh.getIndexFormat(), mesh.getIndexCount());
            triangles.IndexCount = mesh.getIndexCount();
            triangles.IndexBuffer = mesh.getIndexCount() == 0 ? 0 : addresses.indexBuffer;
            triangles.VertexFormat = raytracingVertexFormatOf(position->_format);
            triangles.VertexCount = mesh.getVertexCount();
            // The attribute's offset inside the vertex is not added: the start of its buffer is given.
            triangles.VertexBuffer.StartAddress = addresses.vertexBuffers[position->_bufferIndex];
            // The stride covers the whole vertex: with positions of four 32-bit floats, three are
            // read and the fourth is stepped over.
            triangles.VertexBuffer.StrideInBytes = mesh.getVertexBufferStride(position->_bufferIndex);
            return true;
        }
    }
}
