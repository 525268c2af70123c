// Decoding the generated models into the decoded model, against the peer readers on the same files. Both
// sides read their files inside the timed loop.
#include "BenchmarkModels.h"

#include <QuenvarGraphics/meshes/GltfEncoder.h>
#include <QuenvarGraphics/meshes/ObjEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <benchmark/benchmark.h>
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <filesystem>

using namespace qvGraphicsBenchmarks;

namespace
{
    // Returns the path up to its last separator, without the separator: "/tmp/models/a.gltf" gives
    // "/tmp/models". A bare file name gives an empty string. A caller that appends a file name has
    // to add the slash itself, as TinyObjModel does.
    std::string folderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

    // Reads and decodes in one call, so a timed loop around it measures file access as well as
    // parsing, as the peer loaders do when they are given a path.
    qvGraphics::DecodedData decodeGltfFile(const std::string& path)
    {
        const qvMemory::Buffer bytes =
            qvResources::ResourceManager::getInstanceRef().loadFileIntoMemory(qvMemory::StringView(path.c_str()), false);
        qvGraphics::GltfDecodeOptions options;
        options._sourceFolder = folderOf(path).c_str();
        // The view only points into `bytes`, so the buffer has to stay alive until decode returns.
        return qvGraphics::GltfEncoder::decode(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), options);
    }

    // The options come from the caller, which fills them once before its loop, so setting them up
    // is not part of the measured time.
    qvGraphics::DecodedData decodeObjFile(const std::string& path, const qvGraphics::ObjDecodeOptions& options)
    {
        const qvMemory::Buffer bytes =
            qvResources::ResourceManager::getInstanceRef().loadFileIntoMemory(qvMemory::StringView(path.c_str()), true);
        return qvGraphics::ObjEncoder::decode(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), options);
    }

    // What the peer OBJ reader makes of a file, with its materials looked up beside it.
    struct TinyObjModel
    {
        // Holds the vertex data shared by the whole file; the index lists in `shapes` point into
        // it, so the two are only meaningful together.
        tinyobj::attrib_t attributes;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;

        // Loads in the constructor, so building one object is one complete read of the file. The
        // result of LoadObj and its messages are dropped here; callers notice a failed load by
        // comparing the counts they expect.
        explicit TinyObjModel(const std::string& path)
        {
            // The trailing slash ends the folder, so that an MTL file name can be appended to it
            // directly.
            const std::string folder = folderOf(path) + "/";
            std::string warning, error;
            // The last argument asks for triangulation, so each face arrives as triangles, with
            // three indices apiece in the shape's mesh.
            tinyobj::LoadObj(&attributes, &shapes, &materials, &warning, &error, path.c_str(), folder.c_str(), true);
        }
    };

    tinygltf::Model tinyGltfOfText(const std::string& path)
    {
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string error, warning;
        // The path also gives the loader the folder in which it looks up buffers the text refers
        // to, so a .bin beside the JSON is read within this call too.
        loader.LoadASCIIFromFile(&model, &error, &warning, path);
        return model;
    }

    // Shared by all the benchmarks here, so `meshes` may also be a number of nodes, materials,
    // vertices or indices. A mismatch marks the run as failed with an error instead of reporting a
    // time for a partial decode; it does not leave the caller's loop.
    void checkMeshes(benchmark::State& state, size_t meshes, size_t expected)
    {
        if (meshes != expected)
            state.SkipWithError("the model did not decode whole");
    }

    void decodeGltfJson(benchmark::State& state, const std::string& path, size_t meshes)
    {
        for (auto _ : state)
        {
            // The model lives for one iteration, so freeing it is timed along with decoding it.
            // The peer loop below does the same, which keeps the two comparable.
            const qvGraphics::DecodedData data = decodeGltfFile(path);
            checkMeshes(state, data._meshes.getSize(), meshes);
            benchmark::DoNotOptimize(data._meshes.getData());
        }
    }

    void loadGltfJsonWithTinyGltf(benchmark::State& state, const std::string& path, size_t meshes)
    {
        for (auto _ : state)
        {
            const tinygltf::Model model = tinyGltfOfText(path);
            checkMeshes(state, model.meshes.size(), meshes);
            benchmark::DoNotOptimize(model.buffers.data());
        }
    }

    // The file function is evaluated as an argument, before the helper enters its loop, so writing
    // the file is not timed. The 100 has to match the number of meshes the generator puts in the
    // file.
    void BM_GltfJson_Quenvar(benchmark::State& state) { decodeGltfJson(state, gltfJsonFile(), 100); }
    void BM_GltfJson_TinyGltf(benchmark::State& state) { loadGltfJsonWithTinyGltf(state, gltfJsonFile(), 100); }
    void BM_GltfJsonLarge_Quenvar(benchmark::State& state) { decodeGltfJson(state, largeGltfJsonFile(), 1000); }
    void BM_GltfJsonLarge_TinyGltf(benchmark::State& state) { loadGltfJsonWithTinyGltf(state, largeGltfJsonFile(), 1000); }

    void BM_Glb_Quenvar(benchmark::State& state)
    {
        // Fetched ahead of the loop because the first request may have to write the file.
        const std::string& path = gltfBinaryFile();
        for (auto _ : state)
        {
            const qvGraphics::DecodedData data = decodeGltfFile(path);
            checkMeshes(state, data._meshes.getSize(), 100);
            benchmark::DoNotOptimize(data._meshes.getData());
        }
    }

    void BM_Glb_TinyGltf(benchmark::State& state)
    {
        const std::string& path = gltfBinaryFile();
        for (auto _ : state)
        {
            tinygltf::TinyGLTF loader;
            tinygltf::Model model;
            std::string error, warning;
            // The container needs its own entry point in the peer, whereas decodeGltfFile takes
            // the JSON text and the container alike.
            loader.LoadBinaryFromFile(&model, &error, &warning, path);
            checkMeshes(state, model.meshes.size(), 100);
            benchmark::DoNotOptimize(model.buffers.data());
        }
    }

    void BM_Obj_Quenvar(benchmark::State& state)
    {
        const std::string& path = objFile();
        qvGraphics::ObjDecodeOptions options;
        options._sourceFolder = folderOf(path).c_str();
        for (auto _ : state)
        {
            const qvGraphics::DecodedData data = decodeObjFile(path, options);
            // Checks vertices because the file holds a single mesh: 1,000,000 triangles with 3
            // vertices each make 3,000,000, so vertices must come out unshared. Any other number
            // of meshes counts as 0 and fails the check.
            checkMeshes(state, data._meshes.getSize() == 1 ? data._meshes[0]._vertexCount : 0, 3000000);
            benchmark::DoNotOptimize(data._meshes.getData());
        }
    }

    void BM_Obj_TinyObjLoader(benchmark::State& state)
    {
        const std::string& path = objFile();
        for (auto _ : state)
        {
            const TinyObjModel model(path);
            // The peer shares vertex data through indices, so its equivalent of the vertex count
            // is the index count: 3 for each of the 1,000,000 triangles.
            checkMeshes(state, model.shapes.size() == 1 ? model.shapes[0].mesh.indices.size() : 0, 3000000);
            benchmark::DoNotOptimize(model.attributes.vertices.data());
        }
    }

    using ModelFile = const std::string& (*)(uint32_t);

    // The file of the argument's count, decoded whole each time: `counted` says how many of the count's
    // items came out of the decoded model (or the peer's), which must be all of them.
    template <class Counted>
    void decodeGltfOfCount(benchmark::State& state, ModelFile file, Counted counted)
    {
        // The value given to Arg at registration, which sets both the size of the generated file
        // and the count expected back.
        const uint32_t count = uint32_t(state.range(0));
        const std::string& path = file(count);
        for (auto _ : state)
        {
            const qvGraphics::DecodedData data = decodeGltfFile(path);
            checkMeshes(state, counted(data), count);
            benchmark::DoNotOptimize(data._nodes.getData());
        }
    }

    // Takes no counting function, unlike its counterpart above: both glTF files of a given count
    // are checked by their number of nodes.
    void loadGltfOfCountWithTinyGltf(benchmark::State& state, ModelFile file)
    {
        const uint32_t count = uint32_t(state.range(0));
        const std::string& path = file(count);
        for (auto _ : state)
        {
            const tinygltf::Model model = tinyGltfOfText(path);
            checkMeshes(state, model.nodes.size(), count);
            benchmark::DoNotOptimize(model.nodes.data());
        }
    }

    // Both sides decode their file once before the timed loop: the first decode of a large model grows the
    // process's heap, which a reader pays once, not per model.
    template <class Counted>
    void decodeObjOfCount(benchmark::State& state, ModelFile file, Counted counted)
    {
        const uint32_t count = uint32_t(state.range(0));
        const std::string& path = file(count);
        qvGraphics::ObjDecodeOptions options;
        options._sourceFolder = folderOf(path).c_str();
        // The untimed first decode; passing its result to DoNotOptimize keeps the call from being
        // discarded as unused.
        benchmark::DoNotOptimize(decodeObjFile(path, options)._meshes.getSize());
        for (auto _ : state)
        {
            const qvGraphics::DecodedData data = decodeObjFile(path, options);
            checkMeshes(state, counted(data), count);
            benchmark::DoNotOptimize(data._meshes.getData());
        }
    }

    template <class Counted>
    void loadObjOfCountWithTinyObjLoader(benchmark::State& state, ModelFile file, Counted counted)
    {
        const uint32_t count = uint32_t(state.range(0));
        const std::string& path = file(count);
        // The temporary model is destroyed at the end of this statement, so its memory is released
        // before timing starts.
        benchmark::DoNotOptimize(TinyObjModel(path).shapes.size());
        for (auto _ : state)
        {
            const TinyObjModel model(path);
            checkMeshes(state, counted(model), count);
            benchmark::DoNotOptimize(model.attributes.vertices.data());
        }
    }

    // These three are passed as `counted` to the helpers above, each naming the list whose length
    // must equal the benchmark's argument.
    size_t nodesOf(const qvGraphics::DecodedData& data) { return data._nodes.getSize(); }
    size_t meshesOf(const qvGraphics::DecodedData& data) { return data._meshes.getSize(); }
    size_t shapesOf(const TinyObjModel& model) { return model.shapes.size(); }

    // Many nodes and groups: every list a reader builds grows one element at a time. The argument is the
    // count of nodes (glTF) or groups (OBJ).
    void BM_GltfNodes_Quenvar(benchmark::State& state) { decodeGltfOfCount(state, gltfManyNodesFile, nodesOf); }
    void BM_GltfNodes_TinyGltf(benchmark::State& state) { loadGltfOfCountWithTinyGltf(state, gltfManyNodesFile); }
    // Expects one mesh per group, so 8000 groups must give 8000 meshes.
    void BM_ObjGroups_Quenvar(benchmark::State& state) { decodeObjOfCount(state, objManyGroupsFile, meshesOf); }
    void BM_ObjGroups_TinyObjLoader(benchmark::State& state)
    {
        loadObjOfCountWithTinyObjLoader(state, objManyGroupsFile, shapesOf);
    }

    // A chain of nodes, each the only child of the one before, and materials each used once: the argument is
    // the count of nodes or materials. Goal: linear, at most 12 times the time of a tenth of the count.
    void BM_GltfNodeChain_Quenvar(benchmark::State& state)
    {
        // With 10,000 nodes, the last has index 9999 and must name 9998 as its parent; otherwise
        // the count becomes 0 and the check fails. Testing `nodes > 1` first keeps the
        // subtractions from wrapping around on an empty model.
        decodeGltfOfCount(state, gltfNodeChainFile, [](const qvGraphics::DecodedData& data) {
            const size_t nodes = data._nodes.getSize();
            // Linked whole: the last node's parent is the one before it.
            return nodes > 1 && data._nodes[nodes - 1]._parentIndex == int32_t(nodes - 2) ? nodes : 0;
        });
    }
    void BM_GltfNodeChain_TinyGltf(benchmark::State& state) { loadGltfOfCountWithTinyGltf(state, gltfNodeChainFile); }
    void BM_ObjUsemtl_Quenvar(benchmark::State& state)
    {
        // Each material is used by one face, so materials and meshes must be equal in number.
        // 10,000 materials with 10,000 meshes return 10,000; 10,000 materials with a single mesh
        // return 0 and fail.
        decodeObjOfCount(state, objManyMaterialsFile, [](const qvGraphics::DecodedData& data) {
            return data._materials.getSize() == data._meshes.getSize() ? data._meshes.getSize() : 0;
        });
    }
    void BM_ObjUsemtl_TinyObjLoader(benchmark::State& state)
    {
        // Counts materials rather than shapes, so this run also fails if the MTL file beside the
        // OBJ was not loaded.
        loadObjOfCountWithTinyObjLoader(state, objManyMaterialsFile,
                                        [](const TinyObjModel& model) { return model.materials.size(); });
    }
}

// The two sizes are a factor of ten apart so that their times can be set against the goal of at
// most 12 times. Nothing here enforces that ratio; it is read from the results.
BENCHMARK(BM_GltfNodeChain_Quenvar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfNodeChain_TinyGltf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjUsemtl_Quenvar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjUsemtl_TinyObjLoader)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfNodes_Quenvar)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfNodes_TinyGltf)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjGroups_Quenvar)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjGroups_TinyObjLoader)->Arg(8000)->Unit(benchmark::kMillisecond);
// No Arg from here on: these files have a fixed size, and the expected counts are written into the
// functions.
BENCHMARK(BM_GltfJson_Quenvar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfJson_TinyGltf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfJsonLarge_Quenvar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfJsonLarge_TinyGltf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Glb_Quenvar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Glb_TinyGltf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Obj_Quenvar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Obj_TinyObjLoader)->Unit(benchmark::kMillisecond);
