#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/BufferView.h>

#include <cstddef>
#include <cstdint>

namespace qvGraphics
{
    class Mesh;

    // The store of a vertex buffer that a loaded mesh is about to get, made on its device before the bytes
    // exist: the driver's making and first touch of a new store, most of an upload's cost, then falls while
    // another thread generates those bytes rather than after. Begun by Mesh::beginLoadedVertexBuffer and given
    // back with the bytes to Mesh::addLoadedVertexBuffer, which copies them in and keeps the store; made,
    // given back and destroyed on the device's thread.
    class QV_GRAPHICS_API AddedVertexBufferUpload
    {
    public:
        AddedVertexBufferUpload(const Mesh& mesh, size_t size, uint32_t stride);
        AddedVertexBufferUpload(const AddedVertexBufferUpload&) = delete;
        AddedVertexBufferUpload& operator=(const AddedVertexBufferUpload&) = delete;
        virtual ~AddedVertexBufferUpload();

        // Whether these are the bytes and the stride the store was made for, on that mesh.
        bool fits(const Mesh& mesh, const qvMemory::BufferView<unsigned char>& bytes, uint32_t stride) const
        {
            return &mesh == _mesh && bytes.getSize() == _size && stride == _stride;
        }
        size_t getSize() const { return _size; }

    private:
        const Mesh* _mesh;
        size_t _size;
        uint32_t _stride;
    };
}
