#pragma once

#include <QuenvarGraphics/meshes/AttributeGeneration.h>
#include <QuenvarGraphics/scene/BoundingBox.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/meshes/MeshPacking.h>
#include <QuenvarMemory/BufferView.h>

#include <cstdint>

namespace qvGraphics
{
    class Mesh;
    struct DecodedMeshData;

    // Building and preparing mesh data on the CPU. Stateless: every operation may run on any thread.
    class QV_GRAPHICS_API MeshUtils
    {
    public:
        MeshUtils() = delete;

        // The selected parts of every vertex, interleaved in the order of VertexComposition, and their layout.
        static PackedMeshData packIntoMeshData(const qvMemory::BufferView<const VertexData>& vertices,
                                               const VertexComposition& composition);

        // Replaces the mesh's vertex buffers (strides from the layout) and index data with the decoded ones,
        // copied, taken over or borrowed as the options say, and takes the layout, index format and counts; the
        // mesh keeps its topology. Loads the mesh when asked (its result is not looked at).
        static void fillMeshFromDecodedData(DecodedMeshData& decoded, Mesh* mesh, const MeshFillOptions& options);

        // The axis-aligned box around the positions that `attribute` (offset and format) reads from the vertex
        // buffer, `stride` bytes apart (at least 1). Only vertices that lie whole inside the buffer are read;
        // those with an infinite or NaN component are left out, so that the box stays finite, and counted
        // into nonFinite when given.
        static BoundingBox computeBounds(const qvMemory::BufferView<unsigned char>& data, uint32_t stride,
                                         const MeshInputLayoutAttribute& attribute, uint64_t* nonFinite = nullptr);

        // Normals from positions; binormals and tangents from positions and texture coordinates. The returning
        // forms allocate three floats a vertex; the others write into the caller's output. Refused requests
        // are logged under "MeshUtils" and leave the output untouched (the returning forms return an empty one).
        static AttributeGenerationOutput computeNormals(const AttributeGenerationInfo& info);
        static void computeNormals(const AttributeGenerationInfo& info, AttributeGenerationOutput& output);
        static AttributeGenerationOutput computeBinormals(const AttributeGenerationInfo& info);
        static void computeBinormals(const AttributeGenerationInfo& info, AttributeGenerationOutput& output);
        static AttributeGenerationOutput computeTangents(const AttributeGenerationInfo& info);
        static void computeTangents(const AttributeGenerationInfo& info, AttributeGenerationOutput& output);

        // True when `vertexCount` positions of the request's position format lie inside the position view from
        // `positionOffset`, `positionStride` apart, and, when texture coordinates are required, the same holds
        // for the texture-coordinate view. Logs the first failure.
        static bool validateInputBuffers(const AttributeGenerationInfo& info, uint32_t vertexCount, uint32_t positionOffset,
                                         uint32_t positionStride, bool requireTexCoords, uint32_t texCoordOffset = 0,
                                         uint32_t texCoordStride = 0);
        // True when `vertexCount` output values of `elementSize` bytes fit the bytes from `offset`, `stride` apart.
        static bool validateOutputBuffer(const qvMemory::BufferView<unsigned char>& output, uint32_t vertexCount,
                                         uint32_t offset, uint32_t stride, uint32_t elementSize = 12);

        // Choose and run the kernel for the formats (unknown ones are logged and read as floats). Indices at or
        // beyond the vertex count refuse the call with a log line; an incomplete last triangle is ignored.
        static void dispatchNormalsHalfOutput(FORMAT positionFormat, FORMAT texCoordFormat, INDEX_FORMAT indexFormat,
                                              const unsigned char* positions, const unsigned char* texCoords,
                                              const unsigned char* indices, unsigned char* output, uint32_t positionStride,
                                              uint32_t texCoordStride, uint32_t outputStride, uint32_t vertexCount,
                                              uint32_t indexCount, float sign);
        static void dispatchNormalsFloatOutput(FORMAT positionFormat, FORMAT texCoordFormat, INDEX_FORMAT indexFormat,
                                               const unsigned char* positions, const unsigned char* texCoords,
                                               const unsigned char* indices, unsigned char* output,
                                               uint32_t positionStride, uint32_t texCoordStride, uint32_t outputStride,
                                               uint32_t vertexCount, uint32_t indexCount, float sign);
        static void dispatchBinormalsHalfOutput(FORMAT positionFormat, FORMAT texCoordFormat, INDEX_FORMAT indexFormat,
                                                const unsigned char* positions, const unsigned char* texCoords,
                                                const unsigned char* indices, unsigned char* output,
                                                uint32_t positionStride, uint32_t texCoordStride, uint32_t outputStride,
                                                uint32_t vertexCount, uint32_t indexCount, float sign);
        static void dispatchBinormalsFloatOutput(FORMAT positionFormat, FORMAT texCoordFormat, INDEX_FORMAT indexFormat,
                                                 const unsigned char* positions, const unsigned char* texCoords,
                                                 const unsigned char* indices, unsigned char* output,
                                                 uint32_t positionStride, uint32_t texCoordStride, uint32_t outputStride,
                                                 uint32_t vertexCount, uint32_t indexCount, float sign);
        static void dispatchTangentsHalfOutput(FORMAT positionFormat, FORMAT texCoordFormat, INDEX_FORMAT indexFormat,
                                               const unsigned char* positions, const unsigned char* texCoords,
                                               const unsigned char* indices, unsigned char* output,
                                               uint32_t positionStride, uint32_t texCoordStride, uint32_t outputStride,
                                               uint32_t vertexCount, uint32_t indexCount, float sign);
        static void dispatchTangentsFloatOutput(FORMAT positionFormat, FORMAT texCoordFormat, INDEX_FORMAT indexFormat,
                                                const unsigned char* positions, const unsigned char* texCoords,
                                                const unsigned char* indices, unsigned char* output,
                                                uint32_t positionStride, uint32_t texCoordStride, uint32_t outputStride,
                                                uint32_t vertexCount, uint32_t indexCount, float sign);
    };
}
