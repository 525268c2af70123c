// Normals and tangents of a 1,000,000-triangle mesh loaded on a real device under Wine (Direct3D 11 or OpenGL,
// as the program is built), generated as the editor does, on a thread of its own (the editor's worker), into one
// interleaved buffer given to the mesh on the device's thread:
// - BM_MeshAttribute_Added: the device's thread makes the new buffer's store while the other generates, then
//   copies the bytes in and adds the buffer to the loaded mesh;
// - BM_MeshAttribute_AddedAfter: the generation, then the buffer added to the loaded mesh, which makes its
//   store and uploads it alone after the generation;
// - BM_MeshAttribute_Reloaded: the generation, then the whole mesh unloaded and loaded again, as before;
// each iteration times the generation alone first, back to back, and the counter xGeneration is the median of
// the iterations' ratios of the whole to the generation (generationMs and givenMs: the medians of the
// generation alone and of what the whole takes beyond it, in milliseconds; for the first, begunMs and addedMs:
// the store's making while the worker generates and the adding after). The mesh is put back as it was
// between iterations, untimed. Wall time: the generation runs on the renderer's workers.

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
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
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

    // The editor's worker: one thread that runs one job at a time, started from the device's thread, which
    // waits for it when it needs the result.
    class Worker
    {
    public:
        Worker() : _thread([this] { _run(); }) {}
        ~Worker()
        {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _stopping = true;
            }
            _changed.notify_all();
            _thread.join();
        }

        void start(std::function<void()> job)
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _job = std::move(job);
            _changed.notify_all();
        }

        void wait()
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait(lock, [this] { return !_job; });
        }

    private:
        void _run()
        {
            std::unique_lock<std::mutex> lock(_mutex);
            for (;;)
            {
                _changed.wait(lock, [this] { return _stopping || _job; });
                if (_stopping)
                    return;
                lock.unlock();
                _job();
                lock.lock();
                _job = nullptr;
                _changed.notify_all();
            }
        }

        std::mutex _mutex;
        std::condition_variable _changed;
        std::function<void()> _job;
        bool _stopping = false;
        std::thread _thread;
    };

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

        // Normals then tangents interleaved in one new buffer, as the attribute window asks for them, on the
        // worker; `generated` holds them once the worker is waited for.
        void startGeneration()
        {
            _worker.start([this] { _generated = _generate(); });
        }

        qvMemory::Buffer generate()
        {
            startGeneration();
            _worker.wait();
            return std::move(_generated);
        }

        void add(qvMemory::Buffer&& generated)
        {
            if (!_mesh->addLoadedVertexBuffer(std::move(generated), 2 * FLOAT3, _generatedLayout))
                std::abort();
        }

        // The store made on this thread while the worker generates, as the editor begins it once the work is
        // queued; the bytes copied in once generated.
        void generateAndAdd()
        {
            startGeneration();
            const double start = seconds();
            std::unique_ptr<qvGraphics::AddedVertexBufferUpload> upload =
                _mesh->beginLoadedVertexBuffer(_generatedBytes(), 2 * FLOAT3);
            if (upload == nullptr)
                std::abort();
            const double begun = seconds();
            _worker.wait();
            const double generated = seconds();
            if (!_mesh->addLoadedVertexBuffer(std::move(_generated), 2 * FLOAT3, _generatedLayout, std::move(upload)))
                std::abort();
            begunMs.push_back((begun - start) * 1e3);
            addedMs.push_back((seconds() - generated) * 1e3);
        }

        // Per whole of generateAndAdd: the store's making on this thread, and the adding once generated.
        std::vector<double> begunMs;
        std::vector<double> addedMs;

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
        size_t _generatedBytes() const { return size_t(_mesh->getVertexCount()) * 2 * FLOAT3; }

        qvMemory::Buffer _generate() const
        {
            qvGraphics::AttributeGenerationOutput output;
            output._buffer = qvMemory::Buffer(_generatedBytes());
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
        // Written by the worker's job, read once the worker is waited for.
        qvMemory::Buffer _generated;
        Worker _worker;
    };

    Bench& bench()
    {
        static Bench shared;
        return shared;
    }

    // `whole` generates and gives the result; givenMs is what it takes beyond the generation alone.
    template <class Whole>
    void generateAndGive(benchmark::State& state, Whole whole)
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
            whole(b);
            const double given = seconds();
            ratios.push_back((given - generated) / (generated - start));
            generations.push_back((generated - start) * 1e3);
            givens.push_back((given - generated - (generated - start)) * 1e3);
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
        Bench& b = bench();
        b.begunMs.clear();
        b.addedMs.clear();
        generateAndGive(state, [](Bench& whole) { whole.generateAndAdd(); });
        state.counters["begunMs"] = median(b.begunMs);
        state.counters["addedMs"] = median(b.addedMs);
    }

    void BM_MeshAttribute_AddedAfter(benchmark::State& state)
    {
        generateAndGive(state, [](Bench& b) { b.add(b.generate()); });
    }

    void BM_MeshAttribute_Reloaded(benchmark::State& state)
    {
        generateAndGive(state, [](Bench& b) { b.reload(b.generate()); });
    }

    BENCHMARK(BM_MeshAttribute_Added)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    BENCHMARK(BM_MeshAttribute_AddedAfter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    BENCHMARK(BM_MeshAttribute_Reloaded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

BENCHMARK_MAIN();
