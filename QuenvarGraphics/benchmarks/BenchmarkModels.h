#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvGraphicsBenchmarks
{
    // A grid of `columns` x `rows` quads (two triangles each) in the xy plane, with normals and uvs.
    struct Grid
    {
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> texCoords;
        std::vector<uint32_t> indices;
    };

    Grid makeGrid(uint32_t columns, uint32_t rows);

    // Files written once per run into a temporary folder; each function returns the path of its file.
    // 100 meshes of 10,000 triangles: JSON text beside its .bin, and the same as one binary container.
    const std::string& gltfJsonFile();
    const std::string& gltfBinaryFile();
    // The JSON text and .bin of a model ten times as large: 1,000 such meshes.
    const std::string& largeGltfJsonFile();
    // 1,000,000 triangles with positions, uvs and normals.
    const std::string& objFile();

    // Many small parts, where the lists a reader builds grow one element at a time: a JSON glTF of `nodes`
    // nodes (each placing one of a few one-triangle meshes, the buffer embedded after the text), and an OBJ
    // file of `groups` groups of one triangle each.
    const std::string& gltfManyNodesFile(uint32_t nodes);
    const std::string& objManyGroupsFile(uint32_t groups);

    // Deep and wide where the readers once did per-item work over all items before: a JSON glTF of `nodes`
    // nodes, each the only child of the one before (the first places a one-triangle mesh), and an OBJ file whose
    // `materials` MTL materials are each used by one usemtl line before a one-triangle face.
    const std::string& gltfNodeChainFile(uint32_t nodes);
    const std::string& objManyMaterialsFile(uint32_t materials);

    std::vector<unsigned char> readWhole(const std::string& path);
}
