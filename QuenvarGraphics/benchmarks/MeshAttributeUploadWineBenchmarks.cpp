// Normals and tangents of a 1,000,000-triangle mesh loaded on a real device under Wine (Direct3D 11 or OpenGL,
// as the program is built), generated as the editor does into one interleaved buffer and given to the mesh:
// - BM_MeshAttribute_Added: the generation, then the buffer added to the loaded mesh, which uploads it alone;
// - BM_MeshAttribute_Reloaded: the generation, then the whole mesh unloaded and loaded again, as before;
// each iteration times the generation alone first, back to back, and the counter xGeneration is the median of
// the iterations' ratios of the whole to the generation (generationMs and givenMs: the medians of the
// generation alone and of what follows it in the whole, in milliseconds). The mesh is put back as it was between iterations,
// untimed. Wall time: the generation runs on the renderer's workers.

#include "BenchmarkModels.h"

#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#ifndef QV_MESH_UPLOAD_API
#  error "QV_MESH_UPLOAD_API names the back-end the program measures"
#endif

using namespace qvGraphicsBenchmarks;

namespace
{
    constexpr uint32_t FLOAT3 = 12;

    double seconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double median(std::vector<double>& values)
    {
        if (values.empty())
            return 0.0;
        std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
        return values[values.size() / 2];
    }

    class Bench
    {
    public:
        Bench()
        {
            if (!qvTestSupport::startGraphics(qvGraphics::QV_MESH_UPLOAD_API,
                                              qvWinUi::winApi::createWinApiWindowingSystem, _log))
                std::abort();
            _mesh = qvGraphics::MeshManager::getInstanceRef().createOrRetrieve("uploaded");
            const size_t vertices = _grid.positions.size() / 3;
            _mesh->addVertexBufferCopy(
                {reinterpret_cast<unsigned char*>(_grid.positions.data()), _grid.positions.size() * 4}, FLOAT3);
            _mesh->addVertexBufferCopy(
                {reinterpret_cast<unsigned char*>(_grid.texCoords.data()), _grid.texCoords.size() * 4}, 8);
            _mesh->setIndexBufferCopy(
                {reinterpret_cast<unsigned char*>(_grid.indices.data()), _grid.indices.size() * 4});
            qvGraphics::MeshInputLayout layout;
            layout.addAttribute(attribute("POSITION", qvGraphics::R32G32B32_FLOAT, 0, 0));
            layout.addAttribute(attribute("TEXCOORD", qvGraphics::R32G32_FLOAT, 1, 0));
            layout.setPositionAttributeName("POSITION");
            _mesh->setInputLayout(layout);
            _mesh->setVertexCount(uint32_t(vertices));
            _mesh->setIndexCount(uint32_t(_grid.indices.size()));
            _mesh->setIndexFormat(qvGraphics::UINT32);
            _mesh->setAutoComputeBounds(false);
            if (!_mesh->load())
                std::abort();
            _baseLayout = layout;
            _generatedLayout = layout;
            _generatedLayout.addAttribute(attribute("NORMAL", qvGraphics::R32G32B32_FLOAT, 2, 0));
            _generatedLayout.addAttribute(attribute("TANGENT", qvGraphics::R32G32B32_FLOAT, 2, FLOAT3));

            _info._positionData = _mesh->getVertexBuffer(0);
            _info._texCoordData = _mesh->getVertexBuffer(1);
            _info._indexData = _mesh->getIndexBuffer();
            _info._positionAttribute._format = qvGraphics::R32G32B32_FLOAT;
            _info._texCoordAttribute._format = qvGraphics::R32G32_FLOAT;
        }

        // Normals then tangents interleaved in one new buffer, as the attribute window asks for them.
        qvMemory::Buffer generate()
        {
            qvGraphics::AttributeGenerationOutput output;
            output._buffer = qvMemory::Buffer(size_t(_mesh->getVertexCount()) * 2 * FLOAT3);
            output._bufferView = {output._buffer.getData(), output._buffer.getSize()};
            output._useBufferView = true;
            output._format = qvGraphics::R32G32B32_FLOAT;
            output._stride = 2 * FLOAT3;
            output._offset = 0;
            qvGraphics::MeshUtils::computeNormals(_info, output);
            output._offset = FLOAT3;
            qvGraphics::MeshUtils::computeTangents(_info, output);
            return std::move(output._buffer);
        }

        void add(qvMemory::Buffer&& generated)
        {
            if (!_mesh->addLoadedVertexBuffer(std::move(generated), 2 * FLOAT3, _generatedLayout))
                std::abort();
        }

        void reload(qvMemory::Buffer&& generated)
        {
            _mesh->addVertexBufferForward(std::move(generated), 2 * FLOAT3);
            _mesh->setInputLayout(_generatedLayout);
            _mesh->unload();
            if (!_mesh->load())
                std::abort();
        }

        // The mesh as it was loaded at the start.
        void restore()
        {
            _mesh->unload();
            while (_mesh->getVertexBufferCount() > 2)
                _mesh->removeVertexBuffer(2);
            _mesh->setInputLayout(_baseLayout);
            if (!_mesh->load())
                std::abort();
        }

    private:
        static qvGraphics::MeshInputLayoutAttribute attribute(const char* name, qvGraphics::FORMAT format,
                                                              uint32_t buffer, uint32_t offset)
        {
            qvGraphics::MeshInputLayoutAttribute made;
            made._name = name;
            made._format = format;
            made._bufferIndex = buffer;
            made._offset = offset;
            made._granularity = qvGraphics::PER_VERTEX;
            return made;
        }

        qvTestSupport::GraphicsLogCapture _log;
        Grid _grid = makeGrid(1000, 500);
        qvGraphics::Mesh* _mesh = nullptr;
        qvGraphics::MeshInputLayout _baseLayout;
        qvGraphics::MeshInputLayout _generatedLayout;
        qvGraphics::AttributeGenerationInfo _info;
    };

    Bench& bench()
    {
        static Bench shared;
        return shared;
    }

    template <class Give>
    void generateAndGive(benchmark::State& state, Give give)
    {
        Bench& b = bench();
        std::vector<double> ratios;
        std::vector<double> generations;
        std::vector<double> givens;
        for (auto _ : state)
        {
            const double start = seconds();
            qvMemory::Buffer alone = b.generate();
            benchmark::DoNotOptimize(alone.getData());
            const double generated = seconds();
            qvMemory::Buffer again = b.generate();
            const double regenerated = seconds();
            give(b, std::move(again));
            const double given = seconds();
            ratios.push_back((given - generated) / (generated - start));
            generations.push_back((generated - start) * 1e3);
            givens.push_back((given - regenerated) * 1e3);
            state.PauseTiming();
            b.restore();
            state.ResumeTiming();
        }
        state.counters["xGeneration"] = median(ratios);
        state.counters["generationMs"] = median(generations);
        state.counters["givenMs"] = median(givens);
    }

    void BM_MeshAttribute_Added(benchmark::State& state)
    {
        generateAndGive(state, [](Bench& b, qvMemory::Buffer&& generated) { b.add(std::move(generated)); });
    }

    void BM_MeshAttribute_Reloaded(benchmark::State& state)
    {
        generateAndGive(state, [](Bench& b, qvMemory::Buffer&& generated) { b.reload(std::move(generated)); });
    }

    BENCHMARK(BM_MeshAttribute_Added)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    BENCHMARK(BM_MeshAttribute_Reloaded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

BENCHMARK_MAIN();
