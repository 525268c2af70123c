#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12MeshViews.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/RenderCommandQueue.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            bool canDraw(const Shader* shader)
            {
                const Program* program = shader != nullptr ? shader->getProgram() : nullptr;
                return program != nullptr && program->getLoadState() != UNLOADED && program->getLoadState() != LOADING &&
                       program->getType() == PROGRAM_PIPELINE;
            }

            // A shader whose program cannot draw yet is drawn as the empty shader rather than skipped. The empty
            // one is looked up only then: a lookup by name costs about a microsecond, and most frames need none.
            Dx12Shader* drawingShaderOf(Shader* shader)
            {
                if (canDraw(shader))
                    return static_cast<Dx12Shader*>(shader);
                Shader* empty = ShaderManager::getInstanceRef().get(ShaderManager::DEFAULT_EMPTY_SHADER);
                return static_cast<Dx12Shader*>(empty);
            }

            BindShaderPayload* bindingOf(Dx12Shader& shader)
            {
                auto* payload = new BindShaderPayload();
                auto* program = dynamic_cast<Dx12Program*>(shader.getProgram());
                payload->shader = &shader;
                payload->program = program;
                payload->rootSignature =
                    program != nullptr && program->rootSignature != nullptr ? program->rootSignature->rootSignature.Get() : nullptr;
                payload->heaps[0] = shader.getHeap(0);
                payload->heaps[1] = shader.getHeap(1);
                payload->heapCount = shader.getHeapCount();
                payload->rootViews = shader.getTablePlan().rootViews;
                return payload;
            }

            // What one recording carries from command to command.
            struct Recording
            {
                Dx12BakedCommandList& list;
                Dx12Shader* shader = nullptr;
                Mesh* mesh = nullptr;
                // The current mesh's streams, cast once per mesh change rather than at each draw.
                const Dx12MeshViews* meshViews = nullptr;
                // A copy: every chunk of a shader rewrites the one view object it hands out.
                D3D12_VERTEX_BUFFER_VIEW view = {};
                uint32_t batchStart = 0;
                // A shader without per-instance inputs takes no instance memory: its instances are only counted,
                // since this use of the shader began.
                uint32_t bytelessInstances = 0;

                bool byteless() const { return shader->getInstanceStride() == 0; }
                uint32_t instancesSoFar() const { return byteless() ? bytelessInstances : shader->getInstancesInChunk(); }

                void drawUpTo(uint32_t end)
                {
                    if (mesh != nullptr && meshViews != nullptr && meshViews->getVertexBufferViewCount() != 0 && end > batchStart)
                        list.addDraw(mesh, view, batchStart, end - batchStart);
                    batchStart = end;
                }

                // The instances of a run of prepare-instance records: written in bulk while the chunk has room,
                // one by one where a chunk ends.
                void writeInstances(const RenderCommand* run, const RenderCommand* runEnd)
                {
                    if (byteless())
                    {
                        bytelessInstances += static_cast<uint32_t>(runEnd - run);
                        return;
                    }
                    while (run != runEnd)
                    {
                        const uint32_t written = shader->writeInstancesInChunk(static_cast<uint32_t>(runEnd - run),
                                                                               [run](uint32_t i) { return run[i].entity; });
                        if (written != 0)
                        {
                            run += written;
                            continue;
                        }
                        writeInstance(run->entity);
                        ++run;
                    }
                }

                void writeInstance(Entity* entity)
                {
                    const uint32_t written = shader->getInstancesInChunk();
                    const Dx12InstanceWrite write = shader->writeInstance(entity);
                    if (write.view == nullptr || !write.startedChunk)
                        return;
                    // The instances gathered so far are in the previous chunk: drawn from there, and the batch
                    // goes on from the new chunk's first instance.
                    drawUpTo(written);
                    view = *write.view;
                    batchStart = 0;
                }
            };

            const RenderCommand* endOfInstanceRun(const RenderCommand* run, const RenderCommand* end)
            {
                while (run != end && run->type == COMMAND_PREPARE_INSTANCE)
                    ++run;
                return run;
            }
        }

        void Dx12RenderQueue::recordCommands(Dx12BakedCommandList& list, Shader* overrideShader)
        {
            ++recordingCounter;
            const RenderCommandQueue commands = bakeRenderCommandQueue(overrideShader, false);
            Recording recording{list};
            const RenderCommandList& records = commands.getCommands();
            const RenderCommand* const end = records.data() + records.size();
            for (const RenderCommand* record = records.data(); record != end; ++record)
            {
                const RenderCommand& command = *record;
                switch (command.type)
                {
                    case COMMAND_CHANGE_SHADER:
                    {
                        recording.shader = drawingShaderOf(command.shader);
                        if (recording.shader == nullptr)
                            break;
                        uint64_t& stamp = recordingMap[recording.shader];
                        // A stamp of 0 is never a recording's: the counter moved before this one.
                        if (stamp != recordingCounter)
                        {
                            recording.shader->prepareForDraw();
                            stamp = recordingCounter;
                        }
                        list.addCommand(BIND_SHADER, bindingOf(*recording.shader));
                        recording.view = recording.shader->getChunk().view;
                        recording.bytelessInstances = 0;
                        recording.batchStart = recording.instancesSoFar();
                        break;
                    }
                    case COMMAND_CHANGE_MESH:
                        recording.mesh = command.mesh;
                        recording.meshViews = dynamic_cast<const Dx12MeshViews*>(command.mesh);
                        if (recording.mesh == nullptr)
                            break;
                        if (!recording.mesh->getGpuUploadCanBeDeferred() &&
                            (recording.mesh->getLoadState() == UNLOADED || recording.mesh->getLoadState() == LOADING))
                            if (Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting())
                                engine->flushRequests();
                        list.addCommand(BIND_MESH, recording.mesh);
                        break;
                    case COMMAND_PREPARE_INSTANCE:
                    {
                        // Consecutive instances are written together.
                        const RenderCommand* runEnd = endOfInstanceRun(record, end);
                        if (recording.shader != nullptr)
                            recording.writeInstances(record, runEnd);
                        record = runEnd - 1;
                        break;
                    }
                    case COMMAND_DRAW:
                        if (recording.shader != nullptr)
                            recording.drawUpTo(recording.instancesSoFar());
                        break;
                    default:
                        break;
                }
            }
        }
    }
}
