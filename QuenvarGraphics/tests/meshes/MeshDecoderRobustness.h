#pragma once

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarMemory/BufferView.h>
#include <testSupport/ByteMutations.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qvGraphicsTests
{
    // What every decoded model must satisfy whatever its input: each index names an element of its list, the
    // node hierarchy has no loop, and every buffer holds what its counts say.
    inline void expectConsistent(const qvGraphics::DecodedData& data)
    {
        using namespace qvGraphics;
        for (const DecodedEntityData& entity : data._entities)
        {
            for (uint32_t mesh : entity._meshIndices)
                EXPECT_LT(mesh, data._meshes.getSize());
            for (int32_t material : entity._materialIndices)
                EXPECT_TRUE(material == -1 || size_t(material) < data._materials.getSize());
            EXPECT_TRUE(entity._nodeIndex == -1 || size_t(entity._nodeIndex) < data._nodes.getSize());
        }
        for (size_t i = 0; i < data._nodes.getSize(); ++i)
        {
            size_t steps = 0;
            for (int32_t at = data._nodes[i]._parentIndex; at != -1 && steps <= data._nodes.getSize(); ++steps)
            {
                ASSERT_LT(size_t(at), data._nodes.getSize());
                at = data._nodes[size_t(at)]._parentIndex;
            }
            EXPECT_LE(steps, data._nodes.getSize());
        }
        for (const DecodedMeshData& mesh : data._meshes)
        {
            for (unsigned int a = 0; a < mesh._inputLayout.getAttributeCount(); ++a)
                EXPECT_LT(mesh._inputLayout.getAttribute(a)->_bufferIndex, mesh._vertexBuffers.getSize());
            const size_t width = mesh._indexFormat == UINT8 ? 1 : mesh._indexFormat == UINT16 ? 2 : 4;
            EXPECT_TRUE(mesh._indexBuffer.empty() || mesh._indexBuffer.getSize() == size_t(mesh._indexCount) * width);
        }
    }

    using MeshDecode = std::function<qvGraphics::DecodedData(qvMemory::BufferView<unsigned char>)>;

    // Decodes every prefix of the file and `mutations` seeded damaged copies; the sanitizers watch the reads.
    inline void checkMeshDecoderRobustness(const MeshDecode& decode, const std::vector<unsigned char>& file,
                                           unsigned int seed, unsigned int mutations = 3000)
    {
        qvTestSupport::forEachPrefixAndMutation(file, seed, mutations, [&](std::vector<unsigned char>& bytes, unsigned int) {
            expectConsistent(decode(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size())));
        });
    }
}
