/*
 * Replays a baked list of commands into a Direct3D 12 command list. Producers such as addDraw
 * append coded commands with payloads, prepareFrameBarriers has the barriers worked out, and
 * execute walks the result, flushing barrier batches and switching on each command's code. Shader
 * and mesh commands also write to the pipeline manager's current description, which a later
 * BIND_PSO turns into a pipeline, so they must come before it and the draw after it. Shader,
 * instance-buffer and draw payloads leave the list as they run, so those commands take effect
 * once.
 */
#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12MeshViews.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12Pso.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ScenePassCommands.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/resources/Mesh.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Sizes the executor table and is the upper bound in setPassExecutor, so it has to
            // name the highest pass code.
            constexpr uint32_t LAST_PASS_CODE = RAYTRACING_PASS;

            // Indexed directly by command code; entries below CLEAR_TARGETS_PASS are not used. The
            // table belongs to the process, so an executor set once serves all baked lists.
            Dx12BakedCommandList::PassExecutor passExecutors[LAST_PASS_CODE + 1] = {};

            ID3D12Resource* resourceOf(Texture* texture)
            {
                return texture != nullptr ? static_cast<Dx12Texture*>(texture)->getViews().resource : nullptr;
            }

            Texture* activeBackBuffer()
            {
                // Asks for an existing manager so that a lookup does not create one. The answer is
                // null without a manager or an active context.
                RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting();
                RenderContext* context = contexts != nullptr ? contexts->getActiveRenderContext() : nullptr;
                return context != nullptr ? context->getBackBuffer() : nullptr;
            }

            // Stores in the cell the value addGpuSignal returns for the direct queue's fence, for
            // a later CPU_WAIT on the same cell to compare against. Without a current renderer the
            // cell keeps its old value.
            void signal(uint64_t* cell)
            {
                Dx12Renderer* renderer = Dx12Renderer::getCurrent();
                if (renderer != nullptr)
                    *cell = renderer->addGpuSignal(Dx12FenceManager::getInstanceRef().getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT));
            }

            void waitFor(const uint64_t* cell)
            {
                Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
                ID3D12Fence* fence = fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
                // With 7 in the cell, a fence completed up to 7 or beyond returns at once, while
                // one at 5 arms the event for 7 and sleeps. The cell is read when the command
                // runs, so it holds what the last signal stored.
                if (fence == nullptr || fence->GetCompletedValue() >= *cell)
                    return;
                fence->SetEventOnCompletion(*cell, fences.getEvent(Dx12FenceManager::DIRECT_QUEUE_SLOT));
                // There is no timeout and this thread does nothing meanwhile, so the signal for
                // that value must already be queued or come from another thread.
                WaitForSingleObject(fences.getEvent(Dx12FenceManager::DIRECT_QUEUE_SLOT), INFINITE);
            }

            void issueBarrier(const ResourceBarrierPayload& payload, ID3D12GraphicsCommandList* list)
            {
                if (payload.count == 0 || payload.barriers == nullptr)
                    return;
                // Kind 0 takes the resource from the payload's texture and kind 2 from the active
                // context's back buffer; other kinds leave the barriers as baked. The lookup
                // happens at each execution because the resource behind a texture can be replaced
                // after baking. The first entry alone is patched, so for these kinds it must be a
                // transition.
                if (payload.targetKind == 0)
                    payload.barriers[0].Transition.pResource = resourceOf(payload.texture);
                else if (payload.targetKind == 2)
                    payload.barriers[0].Transition.pResource = resourceOf(activeBackBuffer());
                list->ResourceBarrier(payload.count, payload.barriers);
            }

            void bindShader(const BindShaderPayload& payload, ID3D12GraphicsCommandList* list)
            {
                PsoDescription& description = Dx12PsoManager::getInstanceRef().getCurrentDescription();
                // Written before the early return below, so that the next BIND_PSO sees this
                // shader even when it has no root signature.
                description.program = static_cast<Dx12Program*>(payload.program);
                description.shader = static_cast<Dx12Shader*>(payload.shader);
                // A shader without a compiled program binds nothing; the pipeline's fallback draws.
                if (payload.rootSignature == nullptr)
                    return;
                // The root signature goes first: changing it invalidates the root arguments set so
                // far, so the tables and constant buffers have to follow it. The heaps in turn
                // must be set before the tables that point into them.
                list->SetGraphicsRootSignature(payload.rootSignature);
                ID3D12DescriptorHeap* heaps[2] = {payload.heaps[0], payload.heaps[1]};
                if (payload.heapCount != 0)
                    list->SetDescriptorHeaps(payload.heapCount, heaps);
                // The heap's index is also the root parameter's index: heaps[0] feeds parameter 0
                // and heaps[1] parameter 1, so root signatures must keep their descriptor tables
                // there.
                for (UINT slot = 0; slot < 2; ++slot)
                    if (heaps[slot] != nullptr)
                        list->SetGraphicsRootDescriptorTable(slot, gpuHeapStart(heaps[slot]));
                for (const Dx12RootViewBinding& view : payload.rootViews)
                    list->SetGraphicsRootConstantBufferView(view.parameter, view.gpuAddress);
            }

            void bindMesh(Mesh* mesh, ID3D12GraphicsCommandList* list)
            {
                Dx12PsoManager::getInstanceRef().getCurrentDescription().mesh = mesh;
                // A mesh without these views changes just the topology and the description; the
                // buffers bound before it stay bound.
                if (const auto* views = dynamic_cast<const Dx12MeshViews*>(mesh))
                {
                    // The mesh's own streams start at slot 1, because slot 0 is where
                    // BIND_INSTANCE_BUFFER puts the per-instance data.
                    list->IASetVertexBuffers(1, views->getVertexBufferViewCount(), views->getVertexBufferViews());
                    list->IASetIndexBuffer(views->getIndexBufferView());
                }
                // The value is cast and not translated, so the mesh's topology numbers must equal
                // Direct3D's. mesh must not be null here.
                list->IASetPrimitiveTopology(static_cast<D3D12_PRIMITIVE_TOPOLOGY>(mesh->getTopology()));
            }

            // bound: the pipeline this execution last set, null when another command may have set one since.
            void bindPso(ID3D12GraphicsCommandList* list, ID3D12PipelineState*& bound)
            {
                // Since the BIND_PSO that bound it only commands that keep the pipeline ran (the next chunk of the
                // same batch): the description is as that one left it, and its pipeline is bound.
                if (bound != nullptr)
                    return;
                Dx12PsoManager& manager = Dx12PsoManager::getInstanceRef();
                PsoDescription& description = manager.getCurrentDescription();
                // bindShader and bindMesh change the description's fields without touching its
                // key, so the key is brought up to date before the lookup.
                description.computeKey();
                ID3D12PipelineState* state = manager.getOrCreate(description)->pipelineState;
                // Without a default yet there is nothing valid to draw with.
                if (state != nullptr)
                    list->SetPipelineState(state);
                // Stays null when there was no pipeline, so the next BIND_PSO tries again.
                bound = state;
            }

            // The commands between two draws of one shader and mesh, which leave the pipeline as it is.
            bool keepsPipeline(uint32_t code)
            {
                // BIND_PSO has to be in this set: otherwise execute would clear the bound pipeline
                // just before bindPso looks at it, and no bind would ever be skipped.
                return code == BIND_PSO || code == BIND_INSTANCE_BUFFER || code == DRAW_INDEXED_INSTANCED || code == DRAW_INSTANCED;
            }

            // The device side of the barrier analysis: the back-end's buffers and textures, the active context
            // and the scene passes' own sequences.
            class Dx12DeviceResourceAccess : public Dx12ResourceAccess
            {
            public:
                // Acceleration structures are held by buffers.
                static bool isBuffer(const Resource* resource)
                {
                    return resource->getResourceTypeName() == BUFFER || resource->getResourceTypeName() == ACCELERATION_STRUCTURE;
                }

                ID3D12Resource* resourceOf(Resource* resource) override
                {
                    if (isBuffer(resource))
                        return static_cast<Dx12Buffer*>(resource)->getResource();
                    // Whatever is not a buffer is taken for a texture without a check, so no other
                    // resource type may reach this class.
                    return static_cast<Dx12Texture*>(resource)->getViews().resource;
                }

                D3D12_RESOURCE_STATES trackedStateOf(Resource* resource) override
                {
                    if (isBuffer(resource))
                        return static_cast<D3D12_RESOURCE_STATES>(static_cast<Dx12Buffer*>(resource)->getCurrentState());
                    return static_cast<D3D12_RESOURCE_STATES>(static_cast<Dx12Texture*>(resource)->getViews().resourceState);
                }

                void finishPendingUploads() override
                {
                    // Without an engine there is nothing to flush, and none is created for it.
                    if (Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting())
                        engine->flushRequests();
                }

                Texture* backBuffer() override { return activeBackBuffer(); }

                Texture* depthBuffer() override
                {
                    RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting();
                    RenderContext* context = contexts != nullptr ? contexts->getActiveRenderContext() : nullptr;
                    return context != nullptr ? context->getDepthBuffer() : nullptr;
                }

                Dx12CommandSequence* recordPassSequence(Pass* pass) override
                {
                    // A null pass, or one that is not a Dx12ScenePassCommands, fails the cast and
                    // yields no sequence.
                    auto* scene = dynamic_cast<Dx12ScenePassCommands*>(pass);
                    return scene != nullptr ? scene->recordSceneCommands() : nullptr;
                }
            };

            // Takes a payload owned until executed out of its command, so that the list cannot issue it twice; the
            // caller frees it (or keeps it as a spare, a draw's).
            template <class T>
            T* takePayload(BakedCommand& command)
            {
                // A second execution of the same list finds null here and skips the command. The
                // cast from void* is unchecked, so T must be the type the payload was made as.
                T* payload = static_cast<T*>(command.payload);
                command.payload = nullptr;
                return payload;
            }
        }

        Dx12BakedCommandList::Dx12BakedCommandList()
        {
            _allocator = Dx12CommandAllocatorPool::getInstanceRef().acquire();
            // A success code with a null list counts as failure too. The object then lives on
            // without a command list, and its allocator goes back to the pool in the destructor.
            if (FAILED(createDx12DirectCommandList(_allocator, _commandList)) || !_commandList)
            {
                _commandList.Reset();
                LogManager::getInstanceRef().log("Could not create Command List. Aborting.", "Dx12BakedCommandList");
                return;
            }
            // Direct3D 12 creates a command list open for recording, and Reset demands a closed
            // one, so it is closed here before its first use.
            _commandList->Close();
        }

        Dx12BakedCommandList::~Dx12BakedCommandList()
        {
            // The list is released before the allocator that backs it. The GPU may still be
            // reading commands from the allocator's memory, hence the deferred release; a pool
            // that is already gone takes nothing back.
            _commandList.Reset();
            if (_allocator != nullptr)
                if (Dx12CommandAllocatorPool* pool = Dx12CommandAllocatorPool::getInstanceIfExisting())
                    pool->releaseDeferred(_allocator);
        }

        void Dx12BakedCommandList::prepareFrameBarriers(Dx12ResourceTracking* shared)
        {
            Dx12DeviceResourceAccess access;
            // A tracking passed in keeps what it already holds, so the caller decides when it
            // starts afresh. With null the list uses its own, emptied first so that no state from
            // an earlier call carries over.
            if (shared == nullptr)
            {
                _tracking.clear();
                shared = &_tracking;
            }
            Dx12ResourceHelper(access).prepareFrameBarriers(*this, shared);
        }

        // Appends pipeline, instance buffer and draw, and relies on shader and mesh having been
        // bound by earlier commands. The BIND_PSO costs little when repeated, as bindPso returns
        // at once while the pipeline is still bound. The mesh's counts are read now, so a mesh
        // that changes later needs a new bake.
        void Dx12BakedCommandList::addDraw(Mesh* mesh, const D3D12_VERTEX_BUFFER_VIEW& view, uint32_t firstInstance,
                                           uint32_t instances)
        {
            addCommand(BIND_PSO, nullptr);
            // For a mesh of 36 indices, 10 instances from instance 20 become the payload {36, 10,
            // 20} and later DrawIndexedInstanced(36, 10, 0, 0, 20). An index count of zero selects
            // the non-indexed draw with the vertex count.
            addCommand(BIND_INSTANCE_BUFFER, makeViewPayload(view));
            if (mesh->getIndexCount() != 0)
                addCommand(DRAW_INDEXED_INSTANCED, makeDrawPayload({mesh->getIndexCount(), instances, firstInstance}));
            else
                addCommand(DRAW_INSTANCED, makeDrawPayload({mesh->getVertexCount(), instances, firstInstance}));
        }

        void Dx12BakedCommandList::setPassExecutor(uint32_t code, PassExecutor executor)
        {
            // Codes outside the pass range are ignored without a message, which keeps the index
            // inside the table.
            if (code >= CLEAR_TARGETS_PASS && code <= LAST_PASS_CODE)
                passExecutors[code] = executor;
        }

        void Dx12BakedCommandList::execute(ID3D12GraphicsCommandList* list)
        {
            if (list == nullptr)
                return;
            // Starts null because the list may arrive with some other pipeline set, so the first
            // BIND_PSO has to look its own up.
            ID3D12PipelineState* bound = nullptr;
            walk([list](const BarrierBatch& batch) { flushBarrierBatch(batch, list); },
                 [this, list, &bound](BakedCommand& command) {
                     // In BIND_MESH, BIND_PSO, draw, BIND_PSO, draw the second BIND_PSO does
                     // nothing; with another BIND_MESH before it, the pipeline is looked up again.
                     // This must run before the command itself, so that a command outside the set
                     // leaves bound null. Barrier batches bypass it, as they do not change the
                     // pipeline.
                     if (!keepsPipeline(command.code))
                         bound = nullptr;
                     _executeCommand(command, list, bound);
                 },
                 [list](const BarrierBatch& batch) { flushBarrierBatch(batch, list); });
        }

        void Dx12BakedCommandList::_executeCommand(BakedCommand& command, ID3D12GraphicsCommandList* list,
                                                   ID3D12PipelineState*& boundPipeline)
        {
            switch (command.code)
            {
                case GPU_SIGNAL:
                    signal(static_cast<uint64_t*>(command.payload));
                    return;
                case CPU_WAIT:
                    waitFor(static_cast<const uint64_t*>(command.payload));
                    return;
                case TARGETS_SETUP:
                    static_cast<Dx12TargetOperations*>(command.payload)->setupTargets(list);
                    return;
                case TARGETS_END:
                case CHAIN_END:
                case CHAIN_BEGIN:
                case MARKER:
                    return;
                case CLEAR_TARGETS_PASS:
                case RENDER_SCENE_PASS:
                case POST_PROCESS_PASS:
                case MONO_MATERIAL_PASS:
                case COMPUTE_PASS:
                case INSTANCING_PASS:
                case RAYTRACING_PASS:
                    // A pass with no executor registered is skipped silently.
                    if (passExecutors[command.code] != nullptr)
                        passExecutors[command.code](command.payload, list);
                    return;
                case RESOURCE_BARRIER:
                    // The payload stays in the command, unlike those taken below, so this barrier
                    // is issued again at each execution.
                    issueBarrier(*static_cast<ResourceBarrierPayload*>(command.payload), list);
                    return;
                case BIND_SHADER:
                    if (BindShaderPayload* payload = takePayload<BindShaderPayload>(command))
                    {
                        bindShader(*payload, list);
                        // Shader payloads are freed outright, while instance views and draws go
                        // back through recyclePayload.
                        delete payload;
                    }
                    return;
                case BIND_INSTANCE_BUFFER:
                    if (D3D12_VERTEX_BUFFER_VIEW* view = takePayload<D3D12_VERTEX_BUFFER_VIEW>(command))
                    {
                        // The view is read during the call, so its payload can be recycled
                        // straight after.
                        list->IASetVertexBuffers(0, 1, view);
                        recyclePayload(view);
                    }
                    return;
                case BIND_PSO:
                    bindPso(list, boundPipeline);
                    return;
                case BIND_MESH:
                    bindMesh(static_cast<Mesh*>(command.payload), list);
                    return;
                case DRAW_INDEXED_INSTANCED:
                    if (DrawPayload* draw = takePayload<DrawPayload>(command))
                    {
                        // The two zeros are the start index and base vertex, so drawing begins at
                        // the start of the mesh's buffers. firstInstance offsets the reads from
                        // the per-instance slot; it is not added to SV_InstanceID.
                        list->DrawIndexedInstanced(draw->count, draw->instances, 0, 0, draw->firstInstance);
                        recyclePayload(draw);
                    }
                    return;
                case DRAW_INSTANCED:
                    if (DrawPayload* draw = takePayload<DrawPayload>(command))
                    {
                        list->DrawInstanced(draw->count, draw->instances, 0, draw->firstInstance);
                        recyclePayload(draw);
                    }
                    return;
                default:
                    LogManager::getInstanceRef().log("Unknown DX12_COMMAND_CODE value. Ignoring command.", "Dx12BakedCommandList");
                    return;
            }
        }

        void Dx12BakedCommandList::flushBarrierBatch(const BarrierBatch& batch, ID3D12GraphicsCommandList* list)
        {
            // A batch can hold state updates without barriers, and ResourceBarrier is then not
            // called, but the loop below still runs.
            if (batch.barrierCount != 0)
                list->ResourceBarrier(batch.barrierCount, batch.barriers);
            // The states are written as the barriers are recorded, not when the GPU runs them.
            // From here on trackedStateOf reports the state this list will leave behind, so lists
            // must be submitted in the order they were recorded.
            for (uint32_t i = 0; i < batch.updateCount; ++i)
            {
                const StateUpdate& update = batch.updates[i];
                switch (update.resource->getResourceTypeName())
                {
                    case BUFFER:
                        static_cast<Dx12Buffer*>(update.resource)->setCurrentState(update.state);
                        break;
                    case TEXTURE:
                    {
                        auto* texture = static_cast<Dx12Texture*>(update.resource);
                        // The state is held twice: trackedStateOf reads the one in the views,
                        // which is set in any case, while the holder's is set for a loaded texture
                        // alone.
                        texture->setViewsResourceState(update.state);
                        if (texture->getLoadState() == LOADED)
                            texture->getHolder().setCurrentState(update.state);
                        break;
                    }
                    default:
                        LogManager::getInstanceRef().log(
                            "Unknown resource type for resource state update. Can't update, might lead to state inconsistencies.",
                            "Dx12ResourceCommands");
                        break;
                }
            }
        }
    }
}
