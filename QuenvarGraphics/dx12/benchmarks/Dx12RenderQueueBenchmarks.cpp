// The render-queue frame on Direct3D 12 (the render strategy's bake, the queue's recording into the baked
// list, the barrier analysis, its execution into the command list and the submission), beside a plain
// Direct3D 12 loop recording the same draws: same mesh, same shader text, the same instance data per draw in
// buffers of the shader's maximum instances each, the same draw calls into a 64 x 64 target. The Direct3D 11
// back-end draws the same scene in the same run (its benchmarks share the scene and the frame clock).

// First: the DirectX headers' Direct3D 12 declarations (and their interface identifiers) before any of the
// compiler's own that the Direct3D 11 helpers include.
#include <QuenvarGraphics/dx12/Dx12Api.h>

#include "../../dx11/benchmarks/DrawGridScene.h"
#include "../../dx11/benchmarks/MeasureFrames.h"
#include "../../dx11/tests/Dx11TestPrograms.h"
#include "../../dx11/tests/Dx11TestSupport.h"
#include "../tests/Dx12TestSupport.h"

#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <testSupport/GraphicsStart.h>
#include <testSupport/RecordingUiBackEnd.h>
#include <testSupport/ScriptedRenderStrategy.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvBenchmarks;

namespace
{
    // Side of the square target in pixels, shared by both paths: the engine's texture and the
    // plain loop's target, viewport and scissor all take it, so both fill the same area.
    constexpr unsigned int targetSize = 64;

    class Dx12EngineFrame;
    // Engine frames by draw count, kept between runs of a benchmark so that the mesh, the shader
    // and the entities are built once per count and not on each call of the benchmark function.
    std::map<unsigned int, std::unique_ptr<Dx12EngineFrame>> dx12EngineFrames;
    qvTestSupport::GraphicsLogCapture dx12Log;

    // Null before the start, after the stop, or when the renderer in place is of another back-end.
    // The existing instance is asked for first, so that the question alone does not reach for a
    // main system that is not there.
    Dx12Renderer* dx12Renderer()
    {
        return MainSystem::getInstanceIfExisting() != nullptr ? dynamic_cast<Dx12Renderer*>(MainSystem::getInstanceRef().getRenderer())
                                                              : nullptr;
    }

    // Succeeds only if the renderer that came up really is the Direct3D 12 one, since the
    // functions below use dx12Renderer() without testing it again. The messages of a successful
    // start are dropped from the log capture.
    bool startDx12()
    {
        if (!qvTestSupport::startGraphics(D3D12, qvTestSupport::RecordingWindowingSystem::create, dx12Log) || dx12Renderer() == nullptr)
            return false;
        dx12Log.entries.clear();
        return true;
    }
    void stopDx12()
    {
        // The frames go first: their destructors still use the render queue and the allocator
        // pool, which need the main system alive.
        dx12EngineFrames.clear();
        MainSystem::kill();
    }
    const BenchmarkBackEnd dx12BackEnd = {startDx12, stopDx12};

    // Waits for the GPU and steps the renderer's frame, as the main loop does between two frames: pools given
    // back, the shaders' instance chunks started again.
    void settleDx12Frame()
    {
        // Needs a started back-end. The flush comes before the frame step because what the step
        // gives back for reuse must no longer be read by the GPU.
        Dx12Renderer* renderer = dx12Renderer();
        renderer->flushSystem();
        renderer->postRenderRoutine();
        renderer->preRenderRoutine();
    }

    // Reports the lit pixels of the last frame's target (resting in RENDER_TARGET) and saves it: every path
    // must light the same ones as the Direct3D 11 benchmarks.
    void reportDx12Pixels(benchmark::State& state, ID3D12Resource* target, const std::string& name)
    {
        // Called once the measured frames are over. If the recording cannot be made, the counter
        // is left out of the results instead of being reported as zero.
        Dx12Renderer* renderer = dx12Renderer();
        ID3D12Device* device = currentDx12Device();
        qvTestSupport::Recording recording(device);
        if (!recording.valid())
            return;
        qvTestSupport::transition(recording.list(), target, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
        const std::vector<unsigned char> pixels = qvTestSupport::readTexture(device, recording, *renderer, target, 4, name);
        // The target goes back to the state it came in. An engine frame is kept for the next run,
        // whose barriers start again from RENDER_TARGET; without this transition and the submit
        // after it, the target would be left in COPY_SOURCE.
        qvTestSupport::transition(recording.list(), target, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET);
        recording.submit(*renderer);
        size_t lit = 0;
        // Four bytes per pixel, of which the first (red) is enough to tell the white triangles
        // from the cleared background. Writing the bound as i + 3 < size also keeps an empty
        // read-back at zero pixels, where size - 3 would wrap around.
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            lit += pixels[i] == 255 ? 1 : 0;
        state.counters["lit_pixels"] = double(lit);
    }

    // The queue's frame: a scripted strategy's list of one shader, one mesh and that many entities, recorded
    // between the target's set-up and end into a baked list of the renderer's own.
    class Dx12EngineFrame
    {
    public:
        // Builds the scene once; render() then only replays it. Failures are gathered in _ready
        // and do not stop the constructor, so ready() must be asked before the first render().
        explicit Dx12EngineFrame(unsigned int draws) : _offsets(gridOffsets(draws))
        {
            // The managers find objects by name, so the draw count is part of it: the frames for
            // 1000 and 10000 draws get a queue, program, mesh and shader each ("Grid1000",
            // "Grid10000") instead of sharing them.
            const std::string name = "Grid" + std::to_string(draws);
            // The cast holds because the frame is built only after the Direct3D 12 back-end has
            // started; the shader below relies on the same.
            _queue = static_cast<Dx12RenderQueue*>(RenderQueueManager::getInstanceRef().createOrRetrieve(name.c_str()));
            _queue->setRenderStrategy(&_strategy);
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve(name.c_str());
            program->setFromMemory(qvTestSupport::sourcesOf(offsetVertex, whitePixel));
            Mesh* mesh = MeshManager::getInstanceRef().createOrRetrieve(name.c_str());
            // One triangle: three positions and three 16-bit indices, from the same arrays that
            // the plain loop uploads.
            qvTestSupport::fillMesh(*mesh, name.c_str(), {qvTestSupport::meshAttribute("POSITION", R32G32B32_FLOAT)},
                                    {qvTestSupport::bytesOf(trianglePositions)}, 3, qvTestSupport::bytesOf(triangleIndices),
                                    qvGraphics::UINT16, 3);
            auto* shader = static_cast<Dx12Shader*>(ShaderManager::getInstanceRef().createOrRetrieve(name.c_str()));
            _target.setResourceName(("GridTarget" + std::to_string(draws)).c_str());
            _target.setRenderFlag(RENDER_TARGET);
            _target.setTextureFormat(R8G8B8A8_UNORM);
            _target.setWidth(targetSize);
            _target.setHeight(targetSize);
            _ready = program->load() && mesh->load() && _target.load();
            shader->setProgram(program);
            // Same number of instances per buffer as the plain loop uses to cut its offsets, so
            // that both come to the same draw calls.
            shader->setMaxInstancePerBuffer(instancesPerBuffer);
            // A zero vector, the counterpart of the zero shift that the plain loop writes into its
            // constant buffer.
            shader->addConstantBuffer(0, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
            shader->addInstanceMemorySlot()->setAsCustom(new GridSlot(_offsets));
            Dx12ResourceEngine::getInstanceRef().flushRequests();
            _operations.addColorTarget(TargetDescriptor(&_target));
            // Tested last and only if the loads succeeded: render() resets and fills this list
            // without checking the pointer.
            _ready = _ready && _list.getCommandList() != nullptr;

            // The order matters: shader and mesh are set before the instances that use them, and a
            // single draw closes the list, so the entities are drawn together as instances and not
            // with one call each.
            _strategy.records.addCommand(RenderCommand::changeShader(shader));
            _strategy.records.addCommand(RenderCommand::changeMesh(mesh));
            // The entities are added to the queue here, once; each frame prepares the same ones
            // again.
            for (unsigned int i = 0; i < draws; ++i)
                _strategy.records.addCommand(RenderCommand::prepareInstance(_queue->addEntity()));
            _strategy.records.addCommand(RenderCommand::draw());
        }
        ~Dx12EngineFrame()
        {
            // The queue belongs to its manager and can outlive this object, so it must let go of
            // the strategy, which is a member about to be destroyed.
            _queue->setRenderStrategy(nullptr);
            // Deferred because the GPU may still be executing commands recorded in this allocator.
            if (_list.getAllocator() != nullptr)
                Dx12CommandAllocatorPool::getInstanceRef().releaseDeferred(_list.getAllocator());
        }

        bool ready() const { return _ready; }
        ID3D12Resource* target() const { return _target.getViews().resource; }

        // As the compositor records and submits its baked list each frame.
        void render()
        {
            // The list is emptied and recorded anew, so the strategy's bake is part of what is
            // measured. The queue's commands must lie between the set-up and the end of the
            // targets they draw into.
            _list.clear();
            _list.addCommand(TARGETS_SETUP, &_operations);
            _queue->recordCommands(_list, nullptr);
            _list.addCommand(TARGETS_END, &_operations);
            Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
            // Last frame's allocator goes back before a new one is taken. A command list may be
            // reset as soon as it has been submitted, but its allocator only once the GPU has
            // finished with it: hence one list for all frames and an allocator per frame. The
            // first frame has none to give back.
            if (_list.getAllocator() != nullptr)
                allocators.releaseDeferred(_list.getAllocator());
            _list.setAllocator(allocators.acquire());
            ID3D12GraphicsCommandList* commands = _list.getCommandList();
            // Without an allocator, or with a failed reset, the frame ends here and nothing is
            // submitted. Leaving the pipeline null is allowed, as the recorded commands set their
            // own.
            if (_list.getAllocator() == nullptr || FAILED(commands->Reset(_list.getAllocator(), nullptr)))
                return;
            // Works on the complete recording, so it comes after the last addCommand and before
            // the execution that needs its barriers.
            _list.prepareFrameBarriers();
            _list.execute(commands);
            // A list has to be closed before it can be submitted.
            commands->Close();
            ID3D12CommandList* lists[] = {commands};
            currentDirectQueue()->ExecuteCommandLists(1, lists);
        }

    private:
        // The declaration order counts: the list holds pointers to the operations, and these one
        // to the target. Members are destroyed in reverse, so each goes before what it points at.
        std::vector<Offset> _offsets;
        qvTestSupport::ScriptedRenderStrategy _strategy;
        Dx12RenderQueue* _queue = nullptr;
        Dx12Texture _target;
        Dx12TargetOperations _operations{nullptr};
        Dx12BakedCommandList _list;
        bool _ready = false;
    };

    // The benchmark's argument is the number of draws. A missing device or object skips the run
    // with an error instead of timing frames that draw nothing.
    void QuenvarDx12RenderQueueFrame(benchmark::State& state)
    {
        if (!useBackEnd(dx12BackEnd))
        {
            state.SkipWithError("no Direct3D 12 device");
            return;
        }
        const unsigned int draws = static_cast<unsigned int>(state.range(0));
        // The first use of a count inserts an empty pointer, filled just below. Map references
        // stay valid when other counts are added, so the lambda may hold this one. A frame that
        // could not be made stays in the map and reports the same error until the back-end is
        // stopped.
        std::unique_ptr<Dx12EngineFrame>& frame = dx12EngineFrames[draws];
        if (!frame)
            frame = std::make_unique<Dx12EngineFrame>(draws);
        if (!frame->ready())
        {
            state.SkipWithError("the program, the mesh, the target or the baked list could not be made");
            return;
        }
        // Settled once before the clock starts, so that what the construction or an earlier run
        // left pending does not weigh on the first measured frame.
        settleDx12Frame();
        measureFrames(state, [&frame] { frame->render(); }, settleDx12Frame);
        reportDx12Pixels(state, frame->target(), "Dx12RenderQueueBenchmark" + std::to_string(draws));
    }

    // What the queue's frame does, written by hand against the device: buffers in upload memory written each
    // frame, one root constant view, one pipeline, a list and allocator of its own, waited for with a fence.
    class PlainD3D12Loop
    {
    public:
        // make() must have returned true before anything else is called; then clearTarget() once,
        // and frame() and waitIdle() in turn.
        explicit PlainD3D12Loop(unsigned int draws) : _offsets(gridOffsets(draws)) {}
        ~PlainD3D12Loop()
        {
            // The event is a plain handle; the device objects release themselves through their
            // ComPtr.
            if (_event != nullptr)
                CloseHandle(_event);
        }

        bool make(ID3D12Device* device)
        {
            // The same shader texts as the engine's program, compiled here directly.
            ComPtr<ID3DBlob> vertexCode = qvTestSupport::compileStage(offsetVertex, "vs_5_0", nullptr);
            ComPtr<ID3DBlob> pixelCode = qvTestSupport::compileStage(whitePixel, "ps_5_0", nullptr);
            if (!vertexCode || !pixelCode || !_makeRootSignature(device))
                return false;
            // Two vertex buffer slots: slot 0 advances per vertex with the positions, slot 1 moves
            // on by one element per instance with the offsets. The semantic names must match the
            // inputs of the vertex shader.
            const D3D12_INPUT_ELEMENT_DESC elements[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
                {"INSTANCE_OFFSET", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA, 1}};
            D3D12_GRAPHICS_PIPELINE_STATE_DESC pipeline = {};
            pipeline.pRootSignature = _rootSignature.Get();
            pipeline.VS = {vertexCode->GetBufferPointer(), vertexCode->GetBufferSize()};
            pipeline.PS = {pixelCode->GetBufferPointer(), pixelCode->GetBufferSize()};
            // The description starts zeroed, which leaves blending and depth testing off. A zero
            // write mask or sample mask, however, would discard all output, and zero is no valid
            // fill or cull mode, so these are set by hand.
            pipeline.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
            pipeline.SampleMask = UINT_MAX;
            pipeline.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
            pipeline.RasterizerState.CullMode = D3D12_CULL_MODE_BACK;
            // Decides which side the back-face culling keeps: with the other winding, triangles
            // seen from their counter-clockwise side would vanish.
            pipeline.RasterizerState.FrontCounterClockwise = TRUE;
            pipeline.RasterizerState.DepthClipEnable = TRUE;
            pipeline.InputLayout = {elements, 2};
            pipeline.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
            pipeline.NumRenderTargets = 1;
            pipeline.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
            pipeline.SampleDesc.Count = 1;

            // Rounded up, so that a partly filled buffer counts as well: with 1000 offsets and,
            // for example, 300 per buffer, (1000 + 299) / 300 gives 4.
            const size_t chunks = (_offsets.size() + instancesPerBuffer - 1) / instancesPerBuffer;
            const uint64_t vertexBytes = trianglePositions.size() * sizeof(float);
            const uint64_t indexBytes = triangleIndices.size() * sizeof(uint16_t);
            // The chain stops at the first failure, and its order matters: the list needs the
            // allocator. A new list is open for recording; it is closed at once because frame()
            // starts with a reset, which expects a closed list. The constant buffer takes 256
            // bytes, the granularity of constant data in Direct3D 12, though 16 are used.
            bool made = SUCCEEDED(device->CreateGraphicsPipelineState(&pipeline, IID_PPV_ARGS(_pipeline.GetAddressOf()))) &&
                        _makeTarget(device) && _upload(device, vertexBytes, _vertices) && _upload(device, indexBytes, _indices) &&
                        _upload(device, 256, _constants) &&
                        SUCCEEDED(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(_allocator.GetAddressOf()))) &&
                        SUCCEEDED(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, _allocator.Get(), nullptr,
                                                            IID_PPV_ARGS(_list.GetAddressOf()))) &&
                        SUCCEEDED(_list->Close()) && SUCCEEDED(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(_fence.GetAddressOf())));
            _instances.resize(chunks);
            for (ComPtr<ID3D12Resource>& buffer : _instances)
                made = made && _upload(device, uint64_t(instancesPerBuffer) * offsetStride, buffer);
            // Resets itself after each wait and starts unsignalled, so waitIdle() never has to
            // reset it.
            _event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            if (!made || _event == nullptr)
                return false;
            // Mesh data does not change, so it is written once here; frame() rewrites just the
            // constants and the offsets.
            _write(_vertices.Get(), trianglePositions.data(), vertexBytes);
            _write(_indices.Get(), triangleIndices.data(), indexBytes);
            return true;
        }

        // The GPU must be done with the previous frame: the same upload buffers are overwritten
        // and the same allocator is reset in place. waitIdle() between two frames sees to that.
        void frame(ID3D12CommandQueue* queue)
        {
            const float shift[4] = {0.f, 0.f, 0.f, 0.f};
            _write(_constants.Get(), shift, sizeof(shift));
            for (size_t i = 0; i < _instances.size(); ++i)
            {
                // The last buffer takes what is left: with 1000 offsets and 300 per buffer, buffer
                // 3 starts at 900 and gets min(300, 100) = 100.
                const size_t first = i * instancesPerBuffer;
                const size_t count = std::min<size_t>(instancesPerBuffer, _offsets.size() - first);
                _write(_instances[i].Get(), _offsets.data() + first, count * offsetStride);
            }

            // Allocator first, then the list that records into it. The pipeline is given to the
            // reset, so no separate call sets it.
            _allocator->Reset();
            _list->Reset(_allocator.Get(), _pipeline.Get());
            // No barrier is recorded, as the target rests in RENDER_TARGET between frames, and no
            // clear either, as clearTarget() has done it beforehand.
            const D3D12_CPU_DESCRIPTOR_HANDLE view = cpuHeapStart(_rtvHeap.Get());
            _list->OMSetRenderTargets(1, &view, FALSE, nullptr);
            // Scissoring cannot be switched off in Direct3D 12, and a reset list starts with empty
            // rectangles: without the scissor call nothing would be drawn.
            const D3D12_VIEWPORT viewport = {0.f, 0.f, float(targetSize), float(targetSize), 0.f, 1.f};
            const D3D12_RECT scissor = {0, 0, LONG(targetSize), LONG(targetSize)};
            _list->RSSetViewports(1, &viewport);
            _list->RSSetScissorRects(1, &scissor);
            // The root signature goes before the constant view, which fills its parameter 0;
            // setting another signature afterwards would drop the binding.
            _list->SetGraphicsRootSignature(_rootSignature.Get());
            _list->SetGraphicsRootConstantBufferView(0, _constants->GetGPUVirtualAddress());
            _list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            const D3D12_VERTEX_BUFFER_VIEW vertices = {_vertices->GetGPUVirtualAddress(), UINT(trianglePositions.size() * sizeof(float)), 12};
            const D3D12_INDEX_BUFFER_VIEW indices = {_indices->GetGPUVirtualAddress(), UINT(triangleIndices.size() * sizeof(uint16_t)),
                                                     DXGI_FORMAT_R16_UINT};
            _list->IASetVertexBuffers(0, 1, &vertices);
            _list->IASetIndexBuffer(&indices);
            for (size_t i = 0; i < _instances.size(); ++i)
            {
                const size_t first = i * instancesPerBuffer;
                const UINT count = UINT(std::min<size_t>(instancesPerBuffer, _offsets.size() - first));
                // The view covers the whole buffer even when the last one is partly filled; the
                // instance count of the draw keeps the reads within what was written.
                const D3D12_VERTEX_BUFFER_VIEW instances = {_instances[i]->GetGPUVirtualAddress(), instancesPerBuffer * offsetStride,
                                                            offsetStride};
                // Only slot 1 changes between draws; positions, indices and constants stay bound.
                _list->IASetVertexBuffers(1, 1, &instances);
                _list->DrawIndexedInstanced(3, count, 0, 0, 0);
            }
            _list->Close();
            ID3D12CommandList* lists[] = {_list.Get()};
            queue->ExecuteCommandLists(1, lists);
            // The signal is queued behind the list, so the fence reaches this value once the
            // frame's commands are finished. The first frame signals 1.
            queue->Signal(_fence.Get(), ++_signalled);
        }

        ID3D12Resource* target() const { return _target.Get(); }

        // A new target holds whatever its memory held: cleared once, outside the timed part.
        void clearTarget(ID3D12Device* device)
        {
            qvTestSupport::Recording recording(device);
            if (!recording.valid())
                return;
            const float transparent[4] = {0.f, 0.f, 0.f, 0.f};
            // Goes through the view that _makeTarget() put at the start of the heap, so make()
            // must have succeeded.
            recording.list()->ClearRenderTargetView(cpuHeapStart(_rtvHeap.Get()), transparent, 0, nullptr);
            recording.submit(*dx12Renderer());
        }

        // Outside the timed part, as the queue's frame waits through the renderer's flush.
        void waitIdle()
        {
            // Before the first frame both values are 0 and the call returns at once. Should the
            // fence arrive between this test and the wait, the event is signalled immediately, so
            // the wait cannot hang on it.
            if (_fence->GetCompletedValue() >= _signalled)
                return;
            _fence->SetEventOnCompletion(_signalled, _event);
            WaitForSingleObject(_event, INFINITE);
        }

    private:
        bool _makeRootSignature(ID3D12Device* device)
        {
            // A single constant buffer view placed directly in the root signature, with no
            // descriptor table. The zeroed fields select register 0 in space 0. The input layout
            // flag is needed because the pipeline reads vertex buffers.
            D3D12_ROOT_PARAMETER parameter = {};
            parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
            parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX;
            const D3D12_ROOT_SIGNATURE_DESC description = {1, &parameter, 0, nullptr,
                                                           D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT};
            ComPtr<ID3DBlob> blob;
            ComPtr<ID3DBlob> errors;
            return SUCCEEDED(D3D12SerializeRootSignature(&description, D3D_ROOT_SIGNATURE_VERSION_1, blob.GetAddressOf(), errors.GetAddressOf())) &&
                   SUCCEEDED(device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                                         IID_PPV_ARGS(_rootSignature.GetAddressOf())));
        }

        bool _makeTarget(ID3D12Device* device)
        {
            // One descriptor for the one target. If the heap could not be made, the target is not
            // attempted and the null result makes make() fail.
            _rtvHeap = qvTestSupport::descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1);
            _target = _rtvHeap ? qvTestSupport::committedTarget(device, targetSize, targetSize, DXGI_FORMAT_R8G8B8A8_UNORM, _rtvHeap.Get())
                               : nullptr;
            return _target != nullptr;
        }

        // Upload memory can be written by the CPU and read by the GPU without barriers, which is
        // why frame() records none for its buffers.
        static bool _upload(ID3D12Device* device, uint64_t size, ComPtr<ID3D12Resource>& buffer)
        {
            buffer = qvTestSupport::committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, size);
            return buffer != nullptr;
        }

        // The buffer must hold at least size bytes; nothing checks it here. The empty range tells
        // the driver that the CPU reads nothing back, and the range given to Unmap which bytes
        // have changed. If the mapping fails, the buffer keeps its old content.
        static void _write(ID3D12Resource* buffer, const void* data, size_t size)
        {
            void* mapped = nullptr;
            const D3D12_RANGE nothingRead = {0, 0};
            if (FAILED(buffer->Map(0, &nothingRead, &mapped)))
                return;
            std::memcpy(mapped, data, size);
            const D3D12_RANGE written = {0, size};
            buffer->Unmap(0, &written);
        }

        std::vector<Offset> _offsets;
        ComPtr<ID3D12RootSignature> _rootSignature;
        ComPtr<ID3D12PipelineState> _pipeline;
        ComPtr<ID3D12DescriptorHeap> _rtvHeap;
        ComPtr<ID3D12Resource> _target;
        ComPtr<ID3D12Resource> _vertices;
        ComPtr<ID3D12Resource> _indices;
        ComPtr<ID3D12Resource> _constants;
        std::vector<ComPtr<ID3D12Resource>> _instances;
        ComPtr<ID3D12CommandAllocator> _allocator;
        ComPtr<ID3D12GraphicsCommandList> _list;
        ComPtr<ID3D12Fence> _fence;
        // Last value asked of the fence; it grows by one per frame and is what waitIdle() waits
        // for.
        uint64_t _signalled = 0;
        HANDLE _event = nullptr;
    };

    void PlainD3D12LoopFrame(benchmark::State& state)
    {
        if (!useBackEnd(dx12BackEnd))
        {
            state.SkipWithError("no Direct3D 12 device");
            return;
        }
        const unsigned int draws = static_cast<unsigned int>(state.range(0));
        // Built anew for each run, unlike the engine's frame, on the engine's own device and
        // direct queue.
        PlainD3D12Loop loop(draws);
        if (!loop.make(currentDx12Device()))
        {
            state.SkipWithError("the plain loop's device objects could not be made");
            return;
        }
        loop.clearTarget(currentDx12Device());
        ID3D12CommandQueue* queue = currentDirectQueue();
        // Waiting is passed separately from the frame, as in the queue's benchmark, so that both
        // time recording and submission but not the GPU's work.
        measureFrames(state, [&loop, queue] { loop.frame(queue); }, [&loop] { loop.waitIdle(); });
        reportDx12Pixels(state, loop.target(), "PlainD3D12LoopBenchmark" + std::to_string(draws));
    }

    // Both paths run with the same two draw counts and the same unit, so their rows can be
    // compared directly.
    BENCHMARK(QuenvarDx12RenderQueueFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(PlainD3D12LoopFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}
