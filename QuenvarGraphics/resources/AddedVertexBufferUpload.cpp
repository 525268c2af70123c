/*
 * Records the mesh's address, the size and the stride that fits() later compares; the mesh is not
 * owned.
 */
#include <QuenvarGraphics/resources/AddedVertexBufferUpload.h>

namespace qvGraphics
{
    AddedVertexBufferUpload::AddedVertexBufferUpload(const Mesh& mesh, size_t size, uint32_t stride)
    : _mesh(&mesh)
    , _size(size)
    , _stride(stride)
    {
    }

    AddedVertexBufferUpload::~AddedVertexBufferUpload() = default;
}
