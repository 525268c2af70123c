/*
 * Compiles the special members of the four decoded records that own lists, buffers, a string or an
 * image. They all work member by member, so a field added to a record in the header is copied,
 * moved and destroyed without an edit here.
 */
#include <QuenvarGraphics/meshes/DecodedData.h>

namespace qvGraphics
{
    // Defined here so that the records' copies and moves are exported with the library.
    DecodedEntityData::DecodedEntityData() = default;
    DecodedEntityData::DecodedEntityData(const DecodedEntityData& other) = default;
    DecodedEntityData::DecodedEntityData(DecodedEntityData&& other) noexcept = default;
    DecodedEntityData& DecodedEntityData::operator=(const DecodedEntityData& other) = default;
    DecodedEntityData& DecodedEntityData::operator=(DecodedEntityData&& other) noexcept = default;
    DecodedEntityData::~DecodedEntityData() = default;

    DecodedMeshData::DecodedMeshData() = default;
    DecodedMeshData::DecodedMeshData(const DecodedMeshData& other) = default;
    // The source keeps its old _vertexCount and _indexCount while its buffers become empty, so a
    // count above 0 does not prove that a mesh still has data.
    DecodedMeshData::DecodedMeshData(DecodedMeshData&& other) noexcept = default;
    DecodedMeshData& DecodedMeshData::operator=(const DecodedMeshData& other) = default;
    DecodedMeshData& DecodedMeshData::operator=(DecodedMeshData&& other) noexcept = default;
    DecodedMeshData::~DecodedMeshData() = default;

    DecodedTextureData::DecodedTextureData() = default;
    DecodedTextureData::DecodedTextureData(const DecodedTextureData& other) = default;
    DecodedTextureData::DecodedTextureData(DecodedTextureData&& other) noexcept = default;
    DecodedTextureData& DecodedTextureData::operator=(const DecodedTextureData& other) = default;
    DecodedTextureData& DecodedTextureData::operator=(DecodedTextureData&& other) noexcept = default;
    DecodedTextureData::~DecodedTextureData() = default;

    DecodedData::DecodedData() = default;
    // Records refer to each other by list index, not by pointer, so _meshIndices or _parentIndex
    // stay valid within the copy as long as all five lists are copied together.
    DecodedData::DecodedData(const DecodedData& other) = default;
    DecodedData::DecodedData(DecodedData&& other) noexcept = default;
    DecodedData& DecodedData::operator=(const DecodedData& other) = default;
    DecodedData& DecodedData::operator=(DecodedData&& other) noexcept = default;
    DecodedData::~DecodedData() = default;
}
