/*
 * Records the commands of the clear, scene, full-screen, compute, instancing and raytracing passes
 * into a D3D12 command list. Each executor takes an untyped payload and a list, and the table
 * filled at the end pairs a pass type with the function that casts the payload back to the
 * matching class. The drawing and compute executors share one pipeline description owned by the
 * pipeline manager: they fill it, settle its key, have the pipeline set from it, then bind
 * resources and draw or dispatch. An executor that lacks something it checks for returns early and
 * leaves the rest of its pass unrecorded.
 */
#include <QuenvarGraphics/dx12/Dx12Passes.h>

#include <QuenvarGraphics/composition/PassCameraScope.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12MeshViews.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12Pso.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingDevice.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingPass.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>

#include <algorithm>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // This is a reference to the manager's own description, not a fresh one. Fields a pass
            // does not assign keep what an earlier pass left there, so each executor must
            // overwrite every field its pipeline depends on.
            PsoDescription& currentDescription() { return Dx12PsoManager::getInstanceRef().getCurrentDescription(); }

            // The shader's program when it is ready and of the wanted kind.
            Dx12Program* readyProgram(Shader* shader, PROGRAM_TYPE type)
            {
                // The cast turns both a shader without a program and a program of another class
                // into null, so the single test below covers them. Load states up to and including
                // LOADING are refused, which makes the order of that enumeration matter.
                auto* program = shader != nullptr ? dynamic_cast<Dx12Program*>(shader->getProgram()) : nullptr;
                if (program == nullptr || program->getLoadState() <= LOADING || program->getType() != type)
                    return nullptr;
                return program;
            }

            // The description's key must be settled before this call, as the callers do with
            // computeKey or by assigning it. When the entry holds no pipeline state, the list
            // keeps the one it already had.
            void setPipeline(PsoDescription& description, ID3D12GraphicsCommandList* list)
            {
                // Without a default yet there is nothing valid to draw with.
                if (ID3D12PipelineState* state = Dx12PsoManager::getInstanceRef().getOrCreate(description)->pipelineState)
                    list->SetPipelineState(state);
            }

            // Mesh streams start at slot 1 because slot 0 is kept for the per-instance stream that
            // instancing binds. With three vertex views, allStreams binds slots 1 to 3, while
            // false binds slot 1 alone.
            void bindMeshStreams(Mesh* mesh, bool allStreams, ID3D12GraphicsCommandList* list)
            {
                if (const auto* views = dynamic_cast<const Dx12MeshViews*>(mesh))
                {
                    const uint32_t count = allStreams ? views->getVertexBufferViewCount() : std::min(1u, views->getVertexBufferViewCount());
                    // A mesh may have no vertex views, in which case the vertex slots are left
                    // untouched and only the index buffer is set.
                    if (count != 0)
                        list->IASetVertexBuffers(1, count, views->getVertexBufferViews());
                    list->IASetIndexBuffer(views->getIndexBufferView());
                }
                // The value is cast without translation, so the mesh must already store its
                // topology as a D3D12 primitive topology number.
                list->IASetPrimitiveTopology(static_cast<D3D12_PRIMITIVE_TOPOLOGY>(mesh->getTopology()));
            }

            // An index count of zero marks a mesh without indices, which is drawn straight from
            // its vertex count.
            void drawMesh(Mesh* mesh, uint32_t instances, ID3D12GraphicsCommandList* list)
            {
                if (mesh->getIndexCount() != 0)
                    list->DrawIndexedInstanced(mesh->getIndexCount(), instances, 0, 0, 0);
                else
                    list->DrawInstanced(mesh->getVertexCount(), instances, 0, 0);
            }

            // Colour and depth-stencil are handled independently: a colour target that cannot be
            // cleared does not stop the depth clear after it. The parent is cast unchecked, so a
            // clear pass may only be a child of this back-end's target operations.
            void clearTargets(void* payload, ID3D12GraphicsCommandList* list)
            {
                auto* pass = static_cast<ClearTargetsPass*>(payload);
                auto* operations = static_cast<Dx12TargetOperations*>(pass->getParent());
                if (operations == nullptr)
                    return;
                if (pass->getShouldClearColor())
                {
                    const unsigned int slot = pass->getColorTargetIndex();
                    // The slot is checked against the target count first, so an index past the end
                    // yields a null texture instead of an out-of-range lookup. With two targets,
                    // slot 2 gives null and the colour clear is skipped.
                    Texture* texture = slot < operations->getColorTargetCount() ? operations->getColorTarget(slot) : nullptr;
                    // The view target setup wrote for this slot, wherever the slots before it left it.
                    const D3D12_CPU_DESCRIPTOR_HANDLE view = operations->getWrittenViewOfSlot(slot);
                    if (texture != nullptr && texture->getRenderFlag() == RENDER_TARGET && view.ptr != 0)
                    {
                        const qvMaths::Vector& colour = pass->getClearColor();
                        const FLOAT values[4] = {colour.x, colour.y, colour.z, colour.w};
                        // No rectangles are passed, so the whole view is cleared whatever viewport
                        // or scissor is set.
                        list->ClearRenderTargetView(view, values, 0, nullptr);
                    }
                }
                if (!pass->getShouldClearDepth() && !pass->getShouldClearStencil())
                    return;
                auto* depth = static_cast<Dx12Texture*>(operations->getDepthTarget());
                ID3D12DescriptorHeap* heap = depth != nullptr ? depth->getViews().depthStencilViewHeap : nullptr;
                if (heap == nullptr)
                    return;
                // The early return above ensures that at least one of the two flags gets added, so
                // the clear call never receives an empty set.
                D3D12_CLEAR_FLAGS flags = static_cast<D3D12_CLEAR_FLAGS>(0);
                if (pass->getShouldClearDepth())
                    flags |= D3D12_CLEAR_FLAG_DEPTH;
                if (pass->getShouldClearStencil())
                    flags |= D3D12_CLEAR_FLAG_STENCIL;
                // The depth-stencil view is taken from the first descriptor of the texture's own
                // heap. The flags decide which of the two clear values is used; the other is
                // ignored.
                list->ClearDepthStencilView(cpuHeapStart(heap), flags, pass->getClearDepthValue(), pass->getClearStencilValue(), 0,
                                            nullptr);
            }

            // Serves both scene and mono-material passes, so the payload of either must be a valid
            // RenderScenePass pointer. The camera scope lives until the function returns and
            // therefore spans the execution of the baked commands.
            void renderScene(void* payload, ID3D12GraphicsCommandList* list)
            {
                auto* pass = static_cast<RenderScenePass*>(payload);
                currentDescription().pass = pass;
                PassCameraScope cameras(pass->getRenderCam(), pass->getCullingCam(), pass->getLodCam());
                // Only this back-end's scene passes reach its baked lists.
                if (auto* commands = dynamic_cast<Dx12ScenePassCommands*>(pass))
                    commands->getSceneCommands().execute(list);
            }

            // Draws one full-screen mesh with the pass's shader. Nothing is drawn until the
            // program has finished loading and the mesh exists, though the shared description
            // already names this pass by then.
            void postProcess(void* payload, ID3D12GraphicsCommandList* list)
            {
                auto* pass = static_cast<PostProcessPass*>(payload);
                PsoDescription& description = currentDescription();
                description.pass = pass;
                Dx12Program* program = readyProgram(pass->getShader(), PROGRAM_PIPELINE);
                // The mesh is looked up by name on each call, so it must be registered under
                // exactly this name for any post-process pass to draw.
                Mesh* mesh = MeshManager::getInstanceRef().get("QUENVAR_POSTPROCESS_SQUARE");
                if (program == nullptr || mesh == nullptr)
                    return;
                PassCameraScope camera(pass->getCamera(), nullptr, nullptr);
                auto* shader = static_cast<Dx12Shader*>(pass->getShader());
                description.mesh = mesh;
                description.program = program;
                description.shader = shader;
                // The key is computed only once mesh, program and shader are assigned, and before
                // setPipeline looks the pipeline up. Moving it earlier would let values from a
                // previous pass into the key.
                description.computeKey();
                setPipeline(description, list);
                bindMeshStreams(mesh, false, list);
                // The tables are prepared before the root bindings that refer to them are
                // recorded.
                shader->prepareTables();
                shader->bindGraphicsRoot(list);
                // This draw is always indexed, unlike drawMesh, so the mesh needs an index buffer:
                // with an index count of zero nothing would appear.
                list->DrawIndexedInstanced(mesh->getIndexCount(), 1, 0, 0, 0);
            }

            void compute(void* payload, ID3D12GraphicsCommandList* list)
            {
                auto* pass = static_cast<ComputePass*>(payload);
                PsoDescription& description = currentDescription();
                description.pass = pass;
                Dx12Program* program = readyProgram(pass->getShader(), PROGRAM_COMPUTE);
                if (program == nullptr || program->rootSignature == nullptr)
                    return;
                auto* shader = static_cast<Dx12Shader*>(pass->getShader());
                // Clears the mesh an earlier draw may have left in the shared description, since a
                // dispatch has none.
                description.mesh = nullptr;
                description.shader = shader;
                description.program = program;
                // The program's hash serves directly as the key, because a compute pipeline has no
                // mesh or render state to tell variants apart.
                description.key = program->programHash;
                setPipeline(description, list);
                shader->prepareTables();
                // The root signature goes first because setting a different one discards the root
                // arguments bound so far. The heaps follow, then the tables, which must point into
                // the heaps currently set on the list.
                list->SetComputeRootSignature(program->rootSignature->rootSignature.Get());
                ID3D12DescriptorHeap* heaps[2] = {shader->getHeap(0), shader->getHeap(1)};
                if (shader->getHeapCount() != 0)
                    list->SetDescriptorHeaps(shader->getHeapCount(), heaps);
                // The loop index is both the heap's position and the root parameter number, so the
                // root signature must place the table for heap 0 at parameter 0 and that for heap
                // 1 at parameter 1. A missing heap leaves its parameter unset.
                for (UINT slot = 0; slot < 2; ++slot)
                    if (heaps[slot] != nullptr)
                        list->SetComputeRootDescriptorTable(slot, gpuHeapStart(heaps[slot]));
                // Where constant buffers are root views, the tables hold none of them.
                for (const Dx12RootViewBinding& view : shader->getTablePlan().rootViews)
                    list->SetComputeRootConstantBufferView(view.parameter, view.gpuAddress);
                // The three values count thread groups, not threads: 8, 8, 1 with a shader group
                // size of 8 by 8 by 1 runs 64 by 64 threads.
                list->Dispatch(pass->getX(), pass->getY(), pass->getZ());
            }

            // Draws one mesh many times without scene entities. Mesh streams, root bindings and
            // pipeline are set once, and only the stream at slot 0 changes from one chunk to the
            // next.
            void instancing(void* payload, ID3D12GraphicsCommandList* list)
            {
                auto* pass = static_cast<InstancingPass*>(payload);
                PsoDescription& description = currentDescription();
                description.pass = pass;
                auto* shader = static_cast<Dx12Shader*>(pass->getShader());
                Mesh* mesh = pass->getToRender();
                if (shader == nullptr || mesh == nullptr)
                    return;
                PassCameraScope cameras(pass->getRenderCam(), pass->getCullingCam(), pass->getLodCam());
                description.program = dynamic_cast<Dx12Program*>(shader->getProgram());
                description.shader = shader;
                shader->prepareForDraw();
                shader->bindGraphicsRoot(list);
                description.mesh = mesh;
                description.computeKey();
                bindMeshStreams(mesh, true, list);
                setPipeline(description, list);
                const uint32_t instances = pass->getInstanceNumber();
                const uint32_t perChunk = shader->getInstancesPerChunk();
                // A shader without per-instance inputs reads no stream at slot 0.
                if (perChunk == 0)
                {
                    drawMesh(mesh, instances, list);
                    return;
                }
                // The pass draws no entities: each instance is written as one without a node (identity
                // matrices, custom slots filled by their hooks), so that the stream its pipeline reads at slot 0
                // holds data, and each chunk is drawn from its own stream.
                for (uint32_t drawn = 0; drawn < instances;)
                {
                    // The last chunk takes the remainder. With 2500 instances and 1024 per chunk,
                    // the loop draws 1024, 1024 and then 452.
                    const uint32_t count = std::min(perChunk, instances - drawn);
                    for (uint32_t instance = 0; instance < count; ++instance)
                        if (shader->writeInstance(nullptr).view == nullptr)
                            return;
                    // The chunk's view is fetched after its instances are written, and it must
                    // hold all of them, since the draw reads count entries from its start.
                    list->IASetVertexBuffers(0, 1, &shader->getChunk().view);
                    drawMesh(mesh, count, list);
                    drawn += count;
                }
            }

            // Widening the first factor makes the product 64-bit. For example, 100,000,000
            // elements of 64 bytes give 6,400,000,000, which would wrap in 32 bits.
            uint64_t tableBytes(const Buffer& table) { return uint64_t(table.getElementCount()) * table.getElementByteSize(); }

            // A table that has no resource yields address 0, the null GPU address.
            D3D12_GPU_VIRTUAL_ADDRESS tableAddress(const Dx12Buffer& table)
            {
                return table.getResource() != nullptr ? table.getResource()->GetGPUVirtualAddress() : 0;
            }

            // Gathers descriptors into temporary heaps, has the shader tables written against
            // them, then records the ray dispatch. The heaps are acquired anew for each call and
            // handed back at the end.
            void raytracing(void* payload, ID3D12GraphicsCommandList* list)
            {
                auto* pass = static_cast<Dx12RaytracingPass*>(payload);
                Dx12RaytracingDevice& device = dx12RaytracingDevice();
                // A device without raytracing has no pipeline or tables to dispatch.
                if (pass->getRq() == nullptr || !device.isSupported())
                    return;
                Dx12HitShaderChangeListener& bindings = pass->getBindings();
                uint64_t resources = bindings.getResourceDescriptorCount();
                const uint64_t samplers = bindings.getSamplerDescriptorCount();
                Shader* raygenMiss = pass->getRaygenMissShader();
                auto* program = raygenMiss != nullptr ? dynamic_cast<Dx12Program*>(raygenMiss->getProgram()) : nullptr;
                // The heap must hold the hit shaders' descriptors and those of the ray generation
                // and miss program together. With 12 from the bindings plus 1 constant buffer, 2
                // shader resources and 1 unordered access view, 16 are requested.
                if (program != nullptr && program->rootSignature != nullptr)
                    resources += program->rootSignature->cbvIndices.size() + program->rootSignature->srvIndices.size() +
                                 program->rootSignature->uavIndices.size();
                ID3D12DescriptorHeap* resourceHeap =
                    resources != 0 ? Dx12ShaderSrvHeapPool::getInstanceRef().acquire(static_cast<uint32_t>(resources)) : nullptr;
                ID3D12DescriptorHeap* samplerHeap =
                    samplers != 0 ? Dx12ShaderSamplerHeapPool::getInstanceRef().acquire(static_cast<uint32_t>(samplers)) : nullptr;
                // Must run before the tables' addresses and sizes are read below, so that the
                // dispatch describes the tables as this call wrote them. Either heap may be null
                // when no descriptor of its kind is needed.
                bindings.writeShaderTables(resourceHeap, samplerHeap);
                ID3D12DescriptorHeap* heaps[2] = {};
                UINT heapCount = 0;
                // Packs the heaps that exist to the front of the array. With samplers only, the
                // sampler heap lands at index 0 and the count is 1, so no null entry is passed on.
                for (ID3D12DescriptorHeap* heap : {resourceHeap, samplerHeap})
                    if (heap != nullptr)
                        heaps[heapCount++] = heap;
                if (heapCount != 0)
                    list->SetDescriptorHeaps(heapCount, heaps);

                // Zero initialisation leaves the callable shader table empty, so the pipeline
                // cannot call callable shaders through this dispatch.
                D3D12_DISPATCH_RAYS_DESC rays = {};
                Dx12Buffer& raygenTable = bindings.getRaygenTable();
                Dx12Buffer& missTable = bindings.getMissTable();
                Dx12Buffer& hitTable = bindings.getHitGroupTable();
                // The ray generation entry has no stride because a dispatch starts from a single
                // record, so this table's whole size must be that of one record. The miss and hit
                // tables are indexed and carry their element size as stride.
                rays.RayGenerationShaderRecord = {tableAddress(raygenTable), tableBytes(raygenTable)};
                rays.MissShaderTable = {tableAddress(missTable), tableBytes(missTable), missTable.getElementByteSize()};
                rays.HitGroupTable = {tableAddress(hitTable), tableBytes(hitTable), hitTable.getElementByteSize()};
                rays.Width = pass->getWidth();
                rays.Height = pass->getHeight();
                rays.Depth = pass->getDepth();
                device.dispatchRays(list, bindings.getPipeline().stateObject.Get(), rays);

                // The list has only recorded the dispatch, and the GPU reads the heaps later, so
                // they are released with a delay rather than made available for reuse at once.
                if (resourceHeap != nullptr)
                    Dx12ShaderSrvHeapPool::getInstanceRef().releaseDeferred(resourceHeap);
                if (samplerHeap != nullptr)
                    Dx12ShaderSamplerHeapPool::getInstanceRef().releaseDeferred(samplerHeap);
            }
        }

        // The executors cast their payload without checking it, so this pairing of pass type and
        // function is what keeps those casts valid. A new pass type needs a function that expects
        // exactly its class.
        void registerDx12PassExecutors()
        {
            Dx12BakedCommandList::setPassExecutor(CLEAR_TARGETS_PASS, clearTargets);
            Dx12BakedCommandList::setPassExecutor(RENDER_SCENE_PASS, renderScene);
            Dx12BakedCommandList::setPassExecutor(POST_PROCESS_PASS, postProcess);
            Dx12BakedCommandList::setPassExecutor(MONO_MATERIAL_PASS, renderScene);
            Dx12BakedCommandList::setPassExecutor(COMPUTE_PASS, compute);
            Dx12BakedCommandList::setPassExecutor(INSTANCING_PASS, instancing);
            Dx12BakedCommandList::setPassExecutor(RAYTRACING_PASS, raytracing);
        }

        namespace
        {
            // The table is complete as soon as the library is loaded, whichever way the renderer is started.
            const bool passExecutorsRegistered = (registerDx12PassExecutors(), true);
        }
    }
}
