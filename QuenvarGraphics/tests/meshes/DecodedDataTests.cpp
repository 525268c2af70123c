/*
 * Checks the default values of the decoded mesh, material, entity and node structures, and what
 * copying and moving them does to their contents. One helper builds a small DecodedData with an
 * element in each of its lists, and the copy test passes it through copy, move and
 * self-assignment.
 */
#include <QuenvarGraphics/meshes/DecodedData.h>

#include <gtest/gtest.h>

#include <utility>

using namespace qvGraphics;

namespace
{
    // Vertex buffer i starts with byte i, so a test can tell the three buffers apart and notice a
    // changed order.
    DecodedData sample()
    {
        DecodedData data;
        DecodedMeshData mesh;
        for (unsigned char i = 0; i < 3; ++i)
            mesh._vertexBuffers.append(qvMemory::Buffer({i, 1, 2}));
        mesh._indexBuffer = qvMemory::Buffer({9, 9});
        mesh._vertexCount = 3;
        data._meshes.append(std::move(mesh));
        DecodedEntityData entity;
        entity._meshIndices.append(0);
        entity._nodeIndex = 0;
        data._entities.append(entity);
        data._nodes.append(DecodedNodeData());
        data._materials.append(DecodedMaterialData());
        DecodedTextureData texture;
        texture._path = "t.png";
        data._textures.append(texture);
        return data;
    }
}

TEST(DecodedData, Defaults)
{
    const DecodedMeshData mesh;
    EXPECT_EQ(mesh._inputLayout.getAttributeCount(), 0u);
    EXPECT_EQ(mesh._inputLayout.getPositionAttributeName(), "POSITION");
    EXPECT_EQ(mesh._inputLayout.getNormalAttributeName(), "NORMAL");
    EXPECT_EQ(mesh._inputLayout.getTexCoordAttributeName(), "TEXCOORD");
    EXPECT_EQ(mesh._indexFormat, UINT32);
    EXPECT_EQ(mesh._topology, PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(mesh._vertexCount, 0u);
    EXPECT_EQ(mesh._indexCount, 0u);

    const DecodedMaterialData m;
    for (const qvMaths::Vector* colour : {&m._ambientColor, &m._albedoColor, &m._specularColor})
        EXPECT_TRUE(colour->x == 1 && colour->y == 1 && colour->z == 1 && colour->w == 1);
    EXPECT_TRUE(m._emissiveColor.x == 0 && m._emissiveColor.z == 0 && m._emissiveColor.w == 1);
    EXPECT_EQ(m._roughness, 0.5f);
    EXPECT_EQ(m._metalness, 0.5f);
    EXPECT_EQ(m._glossiness, 0.5f);
    EXPECT_EQ(m._ambientOcclusion, 1.0f);
    EXPECT_EQ(m._alpha, 1.0f);
    // Zero is a valid texture index, so -1 has to mark an absent one.
    for (int32_t texture : {m._ambientTexture, m._albedoTexture, m._specularTexture, m._emissiveTexture,
                            m._roughnessTexture, m._metalnessTexture, m._glossinessTexture, m._ambientOcclusionTexture,
                            m._normalTexture, m._alphaTexture})
        EXPECT_EQ(texture, -1);
    EXPECT_EQ(m._albedoChannels._red + m._normalChannels._blue + m._alphaChannels._alpha, 0);
    EXPECT_EQ(DecodedEntityData()._nodeIndex, -1);
    EXPECT_EQ(DecodedNodeData()._parentIndex, -1);
    EXPECT_EQ(DecodedNodeData()._matrix, qvMaths::Matrix());
}

TEST(DecodedData, CopiesAreDeepAndMovesEmptyTheSource)
{
    DecodedData original = sample();
    DecodedData copy(original);
    ASSERT_EQ(copy._meshes[0]._vertexBuffers.getSize(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Different addresses with equal contents show that the bytes were duplicated and not
        // shared.
        EXPECT_NE(copy._meshes[0]._vertexBuffers[i].getData(), original._meshes[0]._vertexBuffers[i].getData());
        EXPECT_EQ(copy._meshes[0]._vertexBuffers[i][0], i);
    }
    // Buffer 1 began with byte 1, which the original must still hold after the copy is changed.
    copy._meshes[0]._vertexBuffers[1][0] = 42;
    EXPECT_EQ(original._meshes[0]._vertexBuffers[1][0], 1);

    DecodedData moved(std::move(original));
    // Reading the moved-from object is intended here: its lists are required to be empty, not
    // merely valid.
    EXPECT_TRUE(original._entities.empty() && original._materials.empty() && original._meshes.empty() &&
                original._nodes.empty() && original._textures.empty());
    EXPECT_EQ(moved._meshes[0]._indexBuffer.getSize(), 2u);
    EXPECT_EQ(moved._textures[0]._path, "t.png");
    EXPECT_EQ(moved._entities[0]._nodeIndex, 0);

    DecodedMeshData mesh = moved._meshes[0];
    DecodedMeshData taken(std::move(mesh));
    EXPECT_TRUE(mesh._vertexBuffers.empty());
    EXPECT_TRUE(mesh._indexBuffer.empty());
    // The move empties the buffers, but the count is a plain number and is left behind, so it does
    // not tell whether a mesh still has data.
    EXPECT_EQ(mesh._vertexCount, 3u);
    EXPECT_EQ(taken._vertexBuffers.getSize(), 3u);

    DecodedData& self = moved;
    // Self-assignment through an alias must not release the contents before they are copied.
    moved = self;
    EXPECT_EQ(moved._meshes[0]._vertexBuffers.getSize(), 3u);
    const DecodedData empty;
    // Copying lists without elements must work as well.
    const DecodedData emptyCopy(empty);
    EXPECT_TRUE(emptyCopy._meshes.empty() && emptyCopy._entities.empty());
}
