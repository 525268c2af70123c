/*
 * Feeds truncated and damaged model files to the glTF and OBJ decoders and checks that whatever
 * they return is still consistent. Each fixture is first decoded undamaged or checked for content,
 * then handed to the shared harness with a fixed seed.
 */
#include "MeshDecoderRobustness.h"
#include "MeshFixtures.h"

#include <QuenvarGraphics/meshes/GltfEncoder.h>
#include <QuenvarGraphics/meshes/ObjEncoder.h>
#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qvGraphics;
using namespace qvGraphicsTests;

TEST(MeshDecoderRobustness, GltfJsonAndContainerFixtures)
{
    qvTestSupport::GraphicsLogCapture log;
    GltfDecodeOptions options;
    options._sourceFolder = fixtureFolder().c_str();
    const auto decode = [&](qvMemory::BufferView<unsigned char> data) { return GltfEncoder::decode(data, options); };
    const std::vector<unsigned char> json = readFixture("interleaved.gltf");
    const std::vector<unsigned char> container = readFixture("triangle.glb");
    // An empty file would leave the harness almost nothing to damage, and the test would pass
    // without testing the decoder.
    ASSERT_FALSE(json.empty());
    ASSERT_FALSE(container.empty());
    // The undamaged fixtures decode, so the harness is not passing over files that are always refused.
    EXPECT_EQ(decode(viewOf(const_cast<std::vector<unsigned char>&>(json)))._meshes.getSize(), 1u);
    // The seeds are constants, so a failing mutation can be reproduced by running the test again.
    checkMeshDecoderRobustness(decode, json, 34);
    checkMeshDecoderRobustness(decode, container, 35);
}

TEST(MeshDecoderRobustness, ObjAndMtlFixtures)
{
    qvTestSupport::GraphicsLogCapture log;
    ObjDecodeOptions options;
    options._sourceFolder = fixtureFolder().c_str();
    const auto decode = [&](qvMemory::BufferView<unsigned char> data) { return ObjEncoder::decode(data, options); };
    std::vector<unsigned char> obj = readFixture("quad.obj");
    ASSERT_EQ(decode(viewOf(obj))._meshes.getSize(), 2u);
    checkMeshDecoderRobustness(decode, obj, 36);
    // Damaged MTL libraries, each written where a fixed OBJ text finds it.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "QuenvarMtlRobustness";
    std::filesystem::create_directories(folder);
    ObjDecodeOptions libraryOptions;
    libraryOptions._sourceFolder = folder.string().c_str();
    std::vector<unsigned char> objText = bytesOf("# c\nmtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Red\nf 1 2 3\n"
                                                 "usemtl Blue\nf 1 2 3\n");
    // Here the harness damages the material library, not the model: its bytes become m.mtl, and
    // the unchanged OBJ text that refers to it is decoded.
    const auto decodeLibrary = [&](qvMemory::BufferView<unsigned char> library) {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the decoder opens it. Opening also truncates, so a short prefix keeps no tail of
        // the previous library.
        std::ofstream(folder / "m.mtl", std::ios::binary).write(reinterpret_cast<const char*>(library.getData()),
                                                                std::streamsize(library.getSize()));
        return ObjEncoder::decode(viewOf(objText), libraryOptions);
    };
    std::vector<unsigned char> mtl = readFixture("quad.mtl");
    // Red and Blue both being present shows that the library is really found and read.
    ASSERT_EQ(decodeLibrary(viewOf(mtl))._materials.getSize(), 2u);
    // Each round writes a file, and the count is 1500 instead of the default 3000.
    checkMeshDecoderRobustness(decodeLibrary, mtl, 37, 1500);
    std::filesystem::remove_all(folder);
}
