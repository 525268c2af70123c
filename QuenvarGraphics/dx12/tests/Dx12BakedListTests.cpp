/*
 * Runs baked command lists against a real device and looks at what each execution leaves behind.
 * Commands are added as a code with a payload pointer, then replayed into the list of a Recording,
 * which is submitted afterwards. The results are read from the log, the payloads, the fence, the
 * tracked resource states, the pipeline manager or the pixels drawn. Payload ownership differs by
 * command: some payloads are taken back by the list on execution, while others are only borrowed
 * and must outlive it.
 */
#include "Dx12CompositionTestSupport.h"
#include "Dx12ProgramTestSupport.h"

#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12TargetOperations.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <algorithm>
#include <iterator>
#include <set>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{

    using Dx12BakedListTest = Dx12CompositionTest;

    TEST_F(Dx12BakedListTest, UnlistedCodesAreLoggedOncePerExecutionAndSkipped)
    {
        Dx12BakedCommandList list;
        ASSERT_NE(list.getCommandList(), nullptr);
        // Codes the list does not know, with null payloads: they have to be skipped without the
        // payload being read.
        for (uint32_t code : {5u, 9u, 27u})
            list.addCommand(code, nullptr);
        // CHAIN_BEGIN and MARKER are known codes that accept a null payload, so they add nothing
        // to the count of unknown ones.
        list.addCommand(CHAIN_BEGIN, nullptr);
        list.addCommand(MARKER, nullptr);
        Recording recording(device);
        list.execute(recording.list());
        EXPECT_EQ(count("Unknown DX12_COMMAND_CODE value. Ignoring command.", "Dx12BakedCommandList"), 3u);
        // Executing does not consume the commands. The second run logs the same three again, and
        // the count adds up to 6.
        list.execute(recording.list());
        EXPECT_EQ(count("Unknown DX12_COMMAND_CODE value. Ignoring command.", "Dx12BakedCommandList"), 6u);
        recording.submit(*renderer);
    }

    TEST_F(Dx12BakedListTest, ASignalFillsItsCellAndTheWaitBlocksUntilTheFenceReachesIt)
    {
        Dx12BakedCommandList list;
        // Preset to a value that no fresh signal would give, so the equality below shows that the
        // signal wrote it.
        auto* cell = new uint64_t(~0ull);
        list.addCommand(GPU_SIGNAL, cell);
        // Both commands share the cell: the wait reads the value the signal has stored, so the
        // signal must come first in the list.
        list.addCommand(CPU_WAIT, cell);
        // Read before the execution, because the signal uses up this value.
        const uint64_t next = renderer->getCurrentFenceValue();
        Recording recording(device);
        list.execute(recording.list());
        EXPECT_EQ(*cell, next);
        ID3D12Fence* fence = Dx12FenceManager::getInstanceRef().getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
        // Checked before the recording is submitted: the wait has already blocked inside execute,
        // and it does not depend on the commands recorded there.
        EXPECT_GE(fence->GetCompletedValue(), *cell);
        recording.submit(*renderer);
    }

    TEST_F(Dx12BakedListTest, BarrierCommandsTakeTheTexturesOrTheBackBuffersResource)
    {
        Dx12Texture* texture = renderTarget("barriered", 4, 4);
        Dx12BakedCommandList list;
        // Each kind goes from render target to copy source and back, so the texture and the back
        // buffer end in the state they started in.
        const struct
        {
            uint32_t kind;
            D3D12_RESOURCE_STATES from, to;
        } commands[] = {{0, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE},
                        {0, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET},
                        {2, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE},
                        {2, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET}};
        // The payloads are read again after the submission, so the execution must leave them
        // alive.
        std::vector<ResourceBarrierPayload*> payloads;
        for (const auto& command : commands)
        {
            auto* payload = new ResourceBarrierPayload();
            // The trailing parentheses zero the barrier. pResource stays null until the execution
            // fills it in.
            payload->barriers = new D3D12_RESOURCE_BARRIER[1]();
            payload->barriers[0].Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
            payload->barriers[0].Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
            payload->barriers[0].Transition.StateBefore = command.from;
            payload->barriers[0].Transition.StateAfter = command.to;
            payload->count = 1;
            // Set for kind 2 as well, so the assertions show that targetKind chooses the resource:
            // 0 takes this texture and 2 the context's back buffer.
            payload->texture = texture;
            payload->targetKind = command.kind;
            payloads.push_back(payload);
            list.addCommand(RESOURCE_BARRIER, payload);
        }
        Recording recording(device);
        list.execute(recording.list());
        recording.submit(*renderer);
        EXPECT_EQ(payloads[0]->barriers[0].Transition.pResource, texture->getViews().resource);
        EXPECT_EQ(payloads[2]->barriers[0].Transition.pResource, static_cast<Dx12Texture*>(context->getBackBuffer())->getViews().resource);
        EXPECT_NE(payloads[0]->barriers[0].Transition.pResource, payloads[2]->barriers[0].Transition.pResource);
    }

    // A list keeps the storage of its barrier analysis from frame to frame, but each analysis starts from empty
    // tables: the target is tracked anew, the state it rests in after the list recorded again, and a state
    // changed between two frames met by a barrier in the second alone.
    TEST_F(Dx12BakedListTest, EachFramesBarrierAnalysisOfAListStartsFromEmptyTables)
    {
        Dx12Texture* texture = renderTarget("analysed", 4, 4);
        Dx12TargetOperations operations(nullptr);
        operations.addColorTarget(TargetDescriptor(texture));
        Dx12BakedCommandList list;
        list.addCommand(CHAIN_BEGIN, nullptr);
        list.addCommand(TARGETS_SETUP, &operations);
        list.addCommand(TARGETS_END, &operations);
        // The middle frame needs one barrier and its neighbours none. The last row would fail if
        // the barrier of the middle frame were still in the tables.
        const struct
        {
            D3D12_RESOURCE_STATES before;
            uint32_t barriers;
        } frames[] = {{D3D12_RESOURCE_STATE_RENDER_TARGET, 0},
                      {D3D12_RESOURCE_STATE_COPY_SOURCE, 1},
                      {D3D12_RESOURCE_STATE_RENDER_TARGET, 0}};
        for (size_t frame = 0; frame < std::size(frames); ++frame)
        {
            SCOPED_TRACE(frame);
            // Changes the tracked state from outside the list, as other work between two frames
            // would. It has to come before prepareFrameBarriers, which reads it.
            texture->setViewsResourceState(frames[frame].before);
            list.prepareFrameBarriers();
            const std::vector<CommandBarriers>& records = list.getRecords();
            // One record for each command, in list order: chain start, target set-up, targets'
            // end.
            ASSERT_EQ(records.size(), 3u);
            // The chain's start begins the change to the target's state; the set-up ends it before binding.
            EXPECT_EQ(records[0].after.barrierCount, frames[frame].barriers);
            EXPECT_EQ(records[1].before.barrierCount, frames[frame].barriers);
            // The resting state is recorded in each frame, even when no barrier was needed, and
            // exactly once.
            ASSERT_EQ(records[1].after.updateCount, 1u);
            EXPECT_EQ(records[1].after.updates[0].resource, static_cast<Resource*>(texture));
            EXPECT_EQ(records[1].after.updates[0].state, D3D12_RESOURCE_STATE_RENDER_TARGET);
        }
    }

    // The batch holds updates and no barriers, so flushing it only changes the states tracked on
    // the CPU side.
    TEST_F(Dx12BakedListTest, StateUpdatesWriteBuffersTexturesAndTheirHoldersAndRefuseOtherKinds)
    {
        Dx12Buffer buffer;
        Dx12Texture unloaded;
        Dx12Texture* loaded = renderTarget("tracked", 4, 4);
        Dx12Sampler sampler;
        BarrierBatch batch;
        batch.addUpdate({&buffer, D3D12_RESOURCE_STATE_COPY_DEST});
        batch.addUpdate({&unloaded, D3D12_RESOURCE_STATE_COPY_SOURCE});
        batch.addUpdate({loaded, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE});
        // A sampler has no resource state to track, so this update must be refused with a message
        // while the others still go through.
        batch.addUpdate({&sampler, D3D12_RESOURCE_STATE_COPY_DEST});
        // Taken before the flush: for a texture that was never loaded the views follow the update,
        // but the holder must keep this value.
        const uint32_t unloadedHolder = unloaded.getHolder().getCurrentState();
        Recording recording(device);
        Dx12BakedCommandList::flushBarrierBatch(batch, recording.list());
        EXPECT_EQ(buffer.getCurrentState(), static_cast<uint32_t>(D3D12_RESOURCE_STATE_COPY_DEST));
        EXPECT_EQ(unloaded.getViews().resourceState, static_cast<uint32_t>(D3D12_RESOURCE_STATE_COPY_SOURCE));
        EXPECT_EQ(unloaded.getHolder().getCurrentState(), unloadedHolder);
        EXPECT_EQ(loaded->getViews().resourceState, static_cast<uint32_t>(D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE));
        EXPECT_EQ(loaded->getHolder().getCurrentState(), static_cast<uint32_t>(D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE));
        EXPECT_TRUE(log.contains("Unknown resource type for resource state update. Can't update, might lead to state inconsistencies.",
                                 "Dx12ResourceCommands"));
        // Put back as the texture rests, so that it reads back.
        loaded->setViewsResourceState(D3D12_RESOURCE_STATE_RENDER_TARGET);
        loaded->getHolder().setCurrentState(D3D12_RESOURCE_STATE_RENDER_TARGET);
        recording.submit(*renderer);
    }

    TEST_F(Dx12BakedListTest, TheBindingAndDrawingCommandsDrawThroughTheCachedPipelineAndFreeTheirPayloadsOnce)
    {
        Dx12Texture* target = renderTarget("drawn", 16, 16);
        const float black[4] = {0.f, 0.f, 0.f, 1.f};
        // Gives the target known contents, so that the bright corner can come only from the draws.
        clear(cpuHeapStart(target->getViews().renderTargetViewHeap), black);
        std::unique_ptr<Dx12Program> program = compiled("Drawing", dx12Programs::passThroughVertex, dx12Programs::colourPixel);
        Dx12Shader shader;
        shader.setProgram(program.get());
        Dx12TestMesh mesh(device, fullTargetTriangle());
        Dx12TargetOperations operations(nullptr);
        operations.addColorTarget(TargetDescriptor(target));

        // The order matters: targets, shader and mesh come before BIND_PSO, because the pipeline
        // is chosen from the current description that those binds have filled.
        Dx12BakedCommandList list;
        list.addCommand(TARGETS_SETUP, &operations);
        // Allocated here and handed over to the list. The operations and the mesh are locals
        // passed by address, which the list must not free.
        auto* bind = new BindShaderPayload();
        bind->shader = &shader;
        bind->program = program.get();
        bind->rootSignature = program->rootSignature->rootSignature.Get();
        list.addCommand(BIND_SHADER, bind);
        list.addCommand(BIND_MESH, &mesh);
        list.addCommand(BIND_INSTANCE_BUFFER, new D3D12_VERTEX_BUFFER_VIEW(mesh.vertexView()));
        list.addCommand(BIND_PSO, nullptr);
        list.addCommand(DRAW_INSTANCED, new DrawPayload{3, 1, 0});
        list.addCommand(DRAW_INDEXED_INSTANCED, new DrawPayload{3, 1, 0});
        list.addCommand(TARGETS_END, &operations);
        // Index 3 is the instance buffer view, and 5 and 6 are the two draws. The addresses are
        // noted now because the execution sets these payloads to null.
        const void* viewPayload = list.getCommands()[3].payload;
        const std::set<const void*> drawPayloads = {list.getCommands()[5].payload, list.getCommands()[6].payload};
        Recording recording(device);
        list.execute(recording.list());
        recording.submit(*renderer);

        // The shader bind, the view and both draws are released by the execution, and their
        // pointers are cleared so that they cannot be released twice.
        for (size_t index : {1u, 3u, 5u, 6u})
            EXPECT_EQ(list.getCommands()[index].payload, nullptr) << index;
        // The executed draw's payloads are the list's spares: its next draws rewrite them instead of allocating.
        DrawPayload* nextDraw = list.makeDrawPayload({3, 2, 1});
        D3D12_VERTEX_BUFFER_VIEW* nextView = list.makeViewPayload(mesh.vertexView());
        // Either of the two draw payloads may come back first, so membership in the set is checked
        // and not one address. There was a single view, so that one is compared directly.
        EXPECT_EQ(drawPayloads.count(nextDraw), 1u);
        EXPECT_EQ(nextView, viewPayload);
        // Returns both payloads to the list, since they were never added as commands and no
        // execution would take them back.
        list.recyclePayload(nextDraw);
        list.recyclePayload(nextView);
        // The mesh was only borrowed, so its pointer is still in place.
        EXPECT_EQ(list.getCommands()[2].payload, &mesh);
        PsoDescription& description = Dx12PsoManager::getInstanceRef().getCurrentDescription();
        EXPECT_EQ(description.mesh, &mesh);
        EXPECT_EQ(description.program, program.get());
        EXPECT_EQ(description.shader, &shader);
        // Both draws used the same pipeline, so the manager holds one entry, and it must be the
        // real pipeline and not the fallback.
        ASSERT_EQ(Dx12PsoManager::getInstanceRef().getEntryCount(), 1u);
        EXPECT_FALSE(Dx12PsoManager::getInstanceRef().getOrCreate(description)->usesFallback);

        // The colour is the position: red and green grow to the right and to the top.
        const std::array<unsigned char, 4> topRight = texel(target, 0, 0, 15, 0, "Dx12BakedListTriangle");
        // Row 0 is the top of the texture, so (15, 0) is the top right texel and (0, 15) the
        // bottom left.
        const std::array<unsigned char, 4> bottomLeft = texel(target, 0, 0, 0, 15);
        // Limits are used in place of exact values because a texel is coloured at its centre, a
        // little short of the target's edge.
        EXPECT_GT(topRight[0], 200);
        EXPECT_GT(topRight[1], 200);
        EXPECT_EQ(topRight[3], 255);
        EXPECT_LT(bottomLeft[0], 20);
        EXPECT_LT(bottomLeft[1], 20);
        EXPECT_EQ(bottomLeft[3], 255);

        // Executed again, the freed payloads are not issued a second time.
        Recording again(device);
        // The commands are still listed, with null payloads for the binds and draws, so execute
        // has to pass over a null payload without reading it.
        list.execute(again.list());
        again.submit(*renderer);
    }
}
