// A frame of many draws of one small mesh with per-draw instance data, through the render queue and through a
// plain Direct3D 11 loop issuing the same draws: same mesh, same shader text, the same instance buffers of the
// shader's maximum instances each, the same target. Each triangle covers a few pixels of a 64 x 64 target, so
// the software rasteriser under Wine stays out of the way; every frame ends idle outside the timed part, and
// CPU time is the submitting thread's own (the counter cpu_us; wall_us beside it). Beside them, the instance
// hook's calls alone, which the queue makes on top of everything the plain loop does.

#include "DrawGridScene.h"
#include "InstanceHookCalls.h"
#include "MeasureFrames.h"

#include "../tests/Dx11TestPrograms.h"
#include "../tests/Dx11TestSupport.h"

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>
#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/dx11/Dx11RenderQueue.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>

#include <testSupport/ScriptedRenderStrategy.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using qvGraphics::dx11::ComPtr;

namespace
{
    using namespace qvBenchmarks;

    // The renderer on the real device, started once for every benchmark.
    struct Device : qvTestSupport::Dx11Test
    {
        void TestBody() override {}
        using Dx11Test::context;
        using Dx11Test::device;
        using Dx11Test::SetUp;
        using Dx11Test::TearDown;
    };
    Device* started = nullptr;
    class EngineFrame;
    std::map<unsigned int, std::unique_ptr<EngineFrame>> engineFrames;

    bool startDx11()
    {
        static Device device;
        device.SetUp();
        started = device.device != nullptr ? &device : nullptr;
        return started != nullptr;
    }
    void stopDx11();
    const BenchmarkBackEnd dx11BackEnd = {startDx11, stopDx11};

    // Lets the frame's work finish, so that no frame waits on the one before.
    void waitIdle()
    {
        const D3D11_QUERY_DESC description = {D3D11_QUERY_EVENT, 0};
        ComPtr<ID3D11Query> query;
        started->device->CreateQuery(&description, query.GetAddressOf());
        started->context->End(query.Get());
        BOOL done = FALSE;
        while (started->context->GetData(query.Get(), &done, sizeof(done), 0) != S_OK)
        {
        }
    }

    // One frame per iteration, up to its flush.
    template <class Frame>
    void measureDx11Frames(benchmark::State& state, Frame frame)
    {
        measureFrames(
            state,
            [&frame] {
                frame();
                started->context->Flush();
            },
            waitIdle);
    }

    // Reports the lit pixels of the last frame and saves it: both paths must light the same ones.
    void reportPixels(benchmark::State& state, qvTestSupport::OffscreenTarget& target, const std::string& name)
    {
        const std::vector<unsigned char> pixels = target.readAndSave(name);
        size_t lit = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            lit += pixels[i] == 255 ? 1 : 0;
        state.counters["lit_pixels"] = double(lit);
    }

    // A queue whose scripted list draws that many entities with one shader and one mesh, made once for every
    // run of the benchmark (Google Benchmark calls it again for each repetition).
    class EngineFrame
    {
    public:
        explicit EngineFrame(unsigned int draws) : _offsets(gridOffsets(draws))
        {
            const std::string name = "Grid" + std::to_string(draws);
            _queue = static_cast<Dx11RenderQueue*>(RenderQueueManager::getInstanceRef().createOrRetrieve(name.c_str()));
            _queue->setRenderStrategy(&_strategy);
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve(name.c_str());
            program->setFromMemory(qvTestSupport::sourcesOf(offsetVertex, whitePixel));
            auto* mesh = static_cast<Dx11Mesh*>(MeshManager::getInstanceRef().createOrRetrieve(name.c_str()));
            qvTestSupport::fillMesh(*mesh, name.c_str(), {qvTestSupport::meshAttribute("POSITION", R32G32B32_FLOAT)},
                                    {qvTestSupport::bytesOf(trianglePositions)}, 3, qvTestSupport::bytesOf(triangleIndices),
                                    qvGraphics::UINT16, 3);
            auto* shader = static_cast<Dx11Shader*>(ShaderManager::getInstanceRef().createOrRetrieve(name.c_str()));
            _ready = program->load() && mesh->load();
            shader->setProgram(program);
            shader->setMaxInstancePerBuffer(instancesPerBuffer);
            shader->addConstantBuffer(0, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
            shader->addInstanceMemorySlot()->setAsCustom(new GridSlot(_offsets));

            _strategy.records.addCommand(RenderCommand::changeShader(shader));
            _strategy.records.addCommand(RenderCommand::changeMesh(mesh));
            for (unsigned int i = 0; i < draws; ++i)
                _strategy.records.addCommand(RenderCommand::prepareInstance(_queue->addEntity()));
            _strategy.records.addCommand(RenderCommand::draw());
        }
        ~EngineFrame() { _queue->setRenderStrategy(nullptr); }

        bool ready() const { return _ready; }
        // The queue's own work on the baked list: instance writes, command objects, their run.
        void render() { executeCommands(_queue->translate(_strategy.records)); }
        // The walk alone: instance writes (with their buffers' maps) and command objects, none of them run.
        void translateOnly() { benchmark::DoNotOptimize(&_queue->translate(_strategy.records)); }
        // The same, the scripted strategy handing over a fresh copy of its list as a bake does.
        void bakeAndRender() { _queue->render(nullptr); }

    private:
        std::vector<Offset> _offsets;
        qvTestSupport::ScriptedRenderStrategy _strategy;
        Dx11RenderQueue* _queue = nullptr;
        bool _ready = false;
    };
    void stopDx11()
    {
        engineFrames.clear();
        if (started != nullptr)
            started->TearDown();
        started = nullptr;
    }

    void engineFrame(benchmark::State& state, void (EngineFrame::*render)(), const std::string& artifact)
    {
        if (!useBackEnd(dx11BackEnd))
        {
            state.SkipWithError("no Direct3D 11 device");
            return;
        }
        const unsigned int draws = static_cast<unsigned int>(state.range(0));
        std::unique_ptr<EngineFrame>& frame = engineFrames[draws];
        if (!frame)
            frame = std::make_unique<EngineFrame>(draws);
        if (!frame->ready())
        {
            state.SkipWithError("the program or the mesh could not be loaded");
            return;
        }
        qvTestSupport::OffscreenTarget target(started->device, started->context);
        target.bind();
        // Binding the target cleared the context: no layout is bound any more.
        Dx11LayoutManager::getInstanceRef().setLastBoundLayout(nullptr);
        measureDx11Frames(state, [&frame, render] { ((*frame).*render)(); });
        reportPixels(state, target, artifact + std::to_string(draws));
    }

    // What the queue does for that frame, written by hand against the device.
    class PlainLoop
    {
    public:
        explicit PlainLoop(unsigned int draws) : _offsets(gridOffsets(draws)) {}

        bool make(ID3D11Device* device)
        {
            ComPtr<ID3DBlob> vertexCode = qvTestSupport::compileStage(offsetVertex, "vs_5_0");
            ComPtr<ID3DBlob> pixelCode = qvTestSupport::compileStage(whitePixel, "ps_5_0");
            if (!vertexCode || !pixelCode)
                return false;
            const D3D11_INPUT_ELEMENT_DESC elements[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"INSTANCE_OFFSET", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, D3D11_INPUT_PER_INSTANCE_DATA, 1}};
            const D3D11_BUFFER_DESC vertexDescription = {UINT(trianglePositions.size() * sizeof(float)), D3D11_USAGE_IMMUTABLE,
                                                         D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
            const D3D11_SUBRESOURCE_DATA vertexData = {trianglePositions.data(), 0, 0};
            const D3D11_BUFFER_DESC indexDescription = {UINT(triangleIndices.size() * sizeof(uint16_t)), D3D11_USAGE_IMMUTABLE,
                                                        D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
            const D3D11_SUBRESOURCE_DATA indexData = {triangleIndices.data(), 0, 0};
            const D3D11_BUFFER_DESC constantDescription = {16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
            const D3D11_BUFFER_DESC instanceDescription = {instancesPerBuffer * offsetStride, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER,
                                                           D3D11_CPU_ACCESS_WRITE, 0, 0};
            bool made = SUCCEEDED(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                                                             _vertexShader.GetAddressOf())) &&
                        SUCCEEDED(device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                                                            _pixelShader.GetAddressOf())) &&
                        SUCCEEDED(device->CreateInputLayout(elements, 2, vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                                            _layout.GetAddressOf())) &&
                        SUCCEEDED(device->CreateBuffer(&vertexDescription, &vertexData, _vertices.GetAddressOf())) &&
                        SUCCEEDED(device->CreateBuffer(&indexDescription, &indexData, _indices.GetAddressOf())) &&
                        SUCCEEDED(device->CreateBuffer(&constantDescription, nullptr, _constants.GetAddressOf()));
            _instances.resize((_offsets.size() + instancesPerBuffer - 1) / instancesPerBuffer);
            for (ComPtr<ID3D11Buffer>& buffer : _instances)
                made = made && SUCCEEDED(device->CreateBuffer(&instanceDescription, nullptr, buffer.GetAddressOf()));
            return made;
        }

        void frame(ID3D11DeviceContext* context)
        {
            const float shift[4] = {0.f, 0.f, 0.f, 0.f};
            write(context, _constants.Get(), shift, sizeof(shift));
            for (size_t i = 0; i < _instances.size(); ++i)
            {
                const size_t first = i * instancesPerBuffer;
                const size_t count = std::min<size_t>(instancesPerBuffer, _offsets.size() - first);
                write(context, _instances[i].Get(), _offsets.data() + first, count * offsetStride);
            }

            context->VSSetShader(_vertexShader.Get(), nullptr, 0);
            context->PSSetShader(_pixelShader.Get(), nullptr, 0);
            context->VSSetConstantBuffers(0, 1, _constants.GetAddressOf());
            context->IASetInputLayout(_layout.Get());
            context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            const UINT stride = 12;
            const UINT start = 0;
            context->IASetVertexBuffers(0, 1, _vertices.GetAddressOf(), &stride, &start);
            context->IASetIndexBuffer(_indices.Get(), DXGI_FORMAT_R16_UINT, 0);
            for (size_t i = 0; i < _instances.size(); ++i)
            {
                const size_t first = i * instancesPerBuffer;
                const UINT count = UINT(std::min<size_t>(instancesPerBuffer, _offsets.size() - first));
                context->IASetVertexBuffers(1, 1, _instances[i].GetAddressOf(), &offsetStride, &start);
                context->DrawIndexedInstanced(3, count, 0, 0, 0);
            }
        }

    private:
        static void write(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data, size_t size)
        {
            D3D11_MAPPED_SUBRESOURCE mapped;
            if (FAILED(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
                return;
            std::memcpy(mapped.pData, data, size);
            context->Unmap(buffer, 0);
        }

        std::vector<Offset> _offsets;
        ComPtr<ID3D11VertexShader> _vertexShader;
        ComPtr<ID3D11PixelShader> _pixelShader;
        ComPtr<ID3D11InputLayout> _layout;
        ComPtr<ID3D11Buffer> _vertices;
        ComPtr<ID3D11Buffer> _indices;
        ComPtr<ID3D11Buffer> _constants;
        std::vector<ComPtr<ID3D11Buffer>> _instances;
    };

    void PlainD3D11LoopFrame(benchmark::State& state)
    {
        const unsigned int draws = static_cast<unsigned int>(state.range(0));
        if (!useBackEnd(dx11BackEnd))
        {
            state.SkipWithError("no Direct3D 11 device");
            return;
        }
        PlainLoop loop(draws);
        if (!loop.make(started->device))
        {
            state.SkipWithError("the plain loop's device objects could not be made");
            return;
        }
        qvTestSupport::OffscreenTarget target(started->device, started->context);
        target.bind();
        measureDx11Frames(state, [&loop] { loop.frame(started->context); });
        reportPixels(state, target, "PlainD3D11LoopBenchmark" + std::to_string(draws));
    }

    // The least the queue can cost above the plain loop: the slot interface calls the instance hook once per
    // drawn instance, where the plain loop copies each buffer's values at once. Here the same hook writes the
    // frame's instances into plain memory and nothing else runs.
    void QuenvarInstanceHookCallsFrame(benchmark::State& state)
    {
        const unsigned int draws = static_cast<unsigned int>(state.range(0));
        const std::vector<Offset> offsets = gridOffsets(draws);
        GridSlot slot(offsets);
        std::vector<unsigned char> instances(size_t(draws) * offsetStride);
        measureFrames(state, [&] { qvBenchmarks::callInstanceHook(slot, draws, offsetStride, instances.data()); }, [] {});
    }

    void QuenvarRenderQueueFrame(benchmark::State& state) { engineFrame(state, &EngineFrame::render, "Dx11RenderQueueBenchmark"); }
    void QuenvarRenderQueueTranslation(benchmark::State& state) { engineFrame(state, &EngineFrame::translateOnly, "Dx11RenderQueueTranslation"); }
    void QuenvarRenderQueueFrameWithBake(benchmark::State& state) { engineFrame(state, &EngineFrame::bakeAndRender, "Dx11RenderQueueWithBakeBenchmark"); }

    BENCHMARK(QuenvarRenderQueueFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(QuenvarRenderQueueFrameWithBake)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(QuenvarRenderQueueTranslation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(QuenvarInstanceHookCallsFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(PlainD3D11LoopFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopBackEnd();
    return 0;
}
