/*
 * Checks how the frame analysis places split resource barriers in a baked command list, by
 * replaying the result without a GPU. A test builds a chain, sets the tracked state of its
 * resources and bakes the list; analyse() then fills the barrier batches, and flush() walks the
 * list as an execution would, collecting the barriers and writing the state updates back. The
 * tracked states in the access object are thus both the input of one frame and the outcome of the
 * one before, so they have to be set before analysing, and flushing must follow before the next
 * analysis.
 */
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/dx12/portable/Dx12CompositorBake.h>
#include <QuenvarGraphics/dx12/portable/Dx12FrameBarriers.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <testSupport/nullGraphics/NullBuffer.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    // The state expected of a sampled resource: 0xC0 joins the non-pixel (0x40) and pixel (0x80)
    // shader resource bits, so a single transition serves a read from any shader stage.
    constexpr D3D12_RESOURCE_STATES BARRIER_TEST_READ = static_cast<D3D12_RESOURCE_STATES>(0xC0);

    // Tracked states by resource, the context's targets and the passes' own sequences, as the device side
    // would give them; a resource's native handle is its own address.
    class BarrierTestAccess : public Dx12ResourceAccess
    {
    public:
        // The handle is an identity for comparisons and is never dereferenced, which lets a
        // flushed barrier be traced back to its engine resource by the opposite cast.
        ID3D12Resource* resourceOf(Resource* resource) override { return reinterpret_cast<ID3D12Resource*>(resource); }
        // The index operator inserts a missing resource with value 0, which is the COMMON state. A
        // resource whose state a test does not set therefore starts as COMMON and appears in the
        // map from then on.
        D3D12_RESOURCE_STATES trackedStateOf(Resource* resource) override { return states[resource]; }
        // Counts the calls instead of uploading anything, so a test can tell whether the analysis
        // asked for it.
        void finishPendingUploads() override { ++uploadFlushes; }
        Texture* backBuffer() override { return back; }
        Texture* depthBuffer() override { return depth; }
        Dx12CommandSequence* recordPassSequence(Pass* pass) override
        {
            // Noted at the moment of the call, because the analysis makes the pass's camera active
            // only for the recording.
            activeCameraWhileRecording = CameraManager::getInstanceRef().getActiveRenderCam();
            // A pass without a registered sequence yields null, so the analysis has to cope with
            // passes that recorded nothing.
            auto found = sequences.find(pass);
            return found != sequences.end() ? found->second : nullptr;
        }

        // Read by the analysis through trackedStateOf() and written by the fixture's flush().
        std::map<Resource*, D3D12_RESOURCE_STATES> states;
        // Borrowed pointers: the sequences belong to the tests that register them.
        std::map<Pass*, Dx12CommandSequence*> sequences;
        Texture* back = nullptr;
        Texture* depth = nullptr;
        Camera* activeCameraWhileRecording = nullptr;
        int uploadFlushes = 0;
    };

    // One barrier as it was flushed, flattened so that a whole frame can be compared in order. The
    // command number locates it, with an offset for barriers from a pass's own sequence, and the
    // flag next to it tells the batch run before the command from the one run after.
    struct BarrierSeen
    {
        uint32_t command;
        bool before;
        D3D12_RESOURCE_BARRIER_FLAGS flags;
        Resource* resource;
        uint32_t from;
        uint32_t to;
    };

    class Dx12FrameBarriersTest : public qvTestSupport::NullGraphicsTest
    {
    protected:
        // Gives the context a back buffer and a depth buffer but leaves their tracked states
        // unset; tests that care set them after baking.
        void SetUp() override
        {
            qvTestSupport::NullGraphicsTest::SetUp();
            access.back = barrierTexture("back");
            access.depth = barrierTexture("depth", DEPTH_RENDER_TARGET);
        }

        Texture* barrierTexture(const char* name, TEX_RENDER_FLAG flag = RENDER_TARGET)
        {
            Texture* texture = TextureManager::getInstanceRef().createOrRetrieve(name);
            texture->setRenderFlag(flag);
            return texture;
        }

        // The chain's own commands, as the compositor bakes them: every operations made here is a node's.
        Dx12CommandSequence& bakedBarrierList()
        {
            // Must run after the operations have been made, since later ones would not be in the
            // list. It looks up the same chain name that barrierOperations() uses.
            bakeChain(*CompositorManager::getInstanceRef().createOrRetrieve("barriers"), baked);
            return baked;
        }

        // A new node for each call, with one operations object in it. In the baked list each call
        // therefore adds one TARGETS_SETUP and TARGETS_END pair, which is how the command numbers
        // in the tests are counted.
        TargetOperations* barrierOperations()
        {
            return CompositorManager::getInstanceRef().createOrRetrieve("barriers")->addNode()->addOperations();
        }

        // Binds the resource at register 0 of space 0, which makes a pass with this shader a
        // reader of it.
        Shader* samplingShader(const char* name, ShaderResource* resource)
        {
            Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve(name);
            shader->addTexture(resource, 0, 0);
            return shader;
        }

        // The added pass becomes one POST_PROCESS_PASS command between the setup and the end of
        // the operations.
        PostProcessPass* samplingPass(TargetOperations* operations, Shader* shader)
        {
            PostProcessPass* pass = operations->addPostProcessPass(TargetOperations::APPEND);
            pass->setShader(shader);
            return pass;
        }

        // Uses a new helper each time, so what carries over from frame to frame is the list with
        // its batches and the tracked states, not anything held in the helper.
        void analyse(Dx12CommandSequence& list)
        {
            Dx12ResourceHelper helper(access);
            helper.prepareFrameBarriers(list);
        }

        // Every barrier of the list (and of the passes' sequences in place of their command), in the order a
        // flush issues them; the state updates are applied as the flush would.
        std::vector<BarrierSeen> flush(Dx12CommandSequence& list, uint32_t offset = 0)
        {
            std::vector<BarrierSeen> seen;
            // Counts commands by hand, because the walk hands over the command without its
            // position.
            uint32_t index = 0;
            // Barriers are collected before the batch's updates are applied. The updates go into
            // the tracked states, which makes the next analysis start from where this frame ended.
            auto take = [&](const BarrierBatch& batch, bool before) {
                for (uint32_t i = 0; i < batch.barrierCount; ++i)
                {
                    const D3D12_RESOURCE_TRANSITION_BARRIER& t = batch.barriers[i].Transition;
                    // The offset keeps the numbers of a nested sequence apart from those of the
                    // main list.
                    seen.push_back({offset + batch.commandIndex, before, batch.barriers[i].Flags, reinterpret_cast<Resource*>(t.pResource),
                                    static_cast<uint32_t>(t.StateBefore), static_cast<uint32_t>(t.StateAfter)});
                    // Transitions cover the whole resource; one tracked state per resource could
                    // not describe mips in different states.
                    EXPECT_EQ(t.Subresource, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES);
                }
                for (uint32_t i = 0; i < batch.updateCount; ++i)
                    access.states[batch.updates[i].resource] = batch.updates[i].state;
            };
            list.walk([&](const BarrierBatch& batch) { take(batch, true); },
                      [&](BakedCommand& command) {
                          // The payload may belong to another kind of command; the cast pointer
                          // serves as a lookup key and the result is used for the two pass codes
                          // only.
                          auto nested = access.sequences.find(static_cast<Pass*>(command.payload));
                          // The nested barriers are inserted between the before and after batches
                          // of their pass command. Command 2 gives the offset 300, so command 0 of
                          // its sequence is seen as 300.
                          if ((command.code == MONO_MATERIAL_PASS || command.code == RENDER_SCENE_PASS) && nested != access.sequences.end())
                              for (const BarrierSeen& inner : flush(*nested->second, 100 * (index + 1)))
                                  seen.push_back(inner);
                          ++index;
                      },
                      [&](const BarrierBatch& batch) { take(batch, false); });
            return seen;
        }

        // Each begun transition starts from the state the resource is in and is ended, before anything else
        // changes it; at the end every resource is in its tracked state.
        void expectConsistent(const std::vector<BarrierSeen>& seen, std::map<Resource*, uint32_t> gpu)
        {
            // Transitions begun and not yet ended. The pointers refer to elements of the vector
            // being read, which does not change during the loop.
            std::map<Resource*, const BarrierSeen*> pending;
            for (const BarrierSeen& barrier : seen)
            {
                // A begin changes nothing in the simulated GPU state; it takes effect at the
                // matching end. A second begin on the same resource while one is open is an error.
                if (barrier.flags == D3D12_RESOURCE_BARRIER_FLAG_BEGIN_ONLY)
                {
                    EXPECT_EQ(gpu[barrier.resource], barrier.from) << barrier.command;
                    EXPECT_EQ(pending.count(barrier.resource), 0u) << barrier.command;
                    pending[barrier.resource] = &barrier;
                    continue;
                }
                ASSERT_EQ(barrier.flags, D3D12_RESOURCE_BARRIER_FLAG_END_ONLY);
                // Has to be a hard assertion, since the lines below dereference the entry.
                ASSERT_EQ(pending.count(barrier.resource), 1u) << barrier.command;
                // Both halves of a split barrier must name the same pair of states, as Direct3D 12
                // demands.
                EXPECT_EQ(pending[barrier.resource]->from, barrier.from);
                EXPECT_EQ(pending[barrier.resource]->to, barrier.to);
                gpu[barrier.resource] = barrier.to;
                pending.erase(barrier.resource);
            }
            // A transition left open would cross the end of the frame, where no later end is
            // certain to match it.
            EXPECT_TRUE(pending.empty());
            // The simulated states, driven by barriers alone, must equal the tracked states,
            // driven by updates alone. A barrier without its update, or the reverse, shows up
            // here.
            for (const auto& [resource, state] : gpu)
                EXPECT_EQ(state, static_cast<uint32_t>(access.states[resource]));
        }

        // Copies the states, because flushing overwrites them; take it before the flush and pass
        // it to expectConsistent() as the starting point.
        std::map<Resource*, uint32_t> trackedNow()
        {
            std::map<Resource*, uint32_t> now;
            for (const auto& [resource, state] : access.states)
                now[resource] = state;
            return now;
        }

        BarrierTestAccess access;
        Dx12CommandSequence baked;
    };

    // Compares every field, so a barrier in the right place but in the wrong batch, or with the
    // wrong half of the split, does not count.
    bool hasBarrier(const std::vector<BarrierSeen>& seen, const BarrierSeen& wanted)
    {
        for (const BarrierSeen& barrier : seen)
            if (barrier.command == wanted.command && barrier.before == wanted.before && barrier.flags == wanted.flags &&
                barrier.resource == wanted.resource && barrier.from == wanted.from && barrier.to == wanted.to)
                return true;
        return false;
    }

    // Counts both halves, so one complete split transition gives 2.
    size_t barriersOf(const std::vector<BarrierSeen>& seen, const Resource* resource)
    {
        size_t count = 0;
        for (const BarrierSeen& barrier : seen)
            count += barrier.resource == resource ? 1 : 0;
        return count;
    }

    constexpr auto BEGIN = D3D12_RESOURCE_BARRIER_FLAG_BEGIN_ONLY;
    constexpr auto END = D3D12_RESOURCE_BARRIER_FLAG_END_ONLY;

    // The commands are CHAIN_BEGIN 0, setup and end 1 and 2, setup 3, the sampling pass 4, end 5
    // and CHAIN_END 6; the numbers in the checks refer to these.
    TEST_F(Dx12FrameBarriersTest, ARenderedTextureSampledLaterAndTheBackBufferAreSplitAroundTheirUsesFrameAfterFrame)
    {
        Texture* rendered = barrierTexture("rendered");
        TargetOperations* first = barrierOperations();
        first->addColorTarget(TargetDescriptor(rendered));
        TargetOperations* last = barrierOperations();
        last->setToBackBuffer(true, 0);
        PostProcessPass* sampling = samplingPass(last, samplingShader("sampler", rendered));

        Dx12CommandSequence& list = bakedBarrierList();
        // The starting states are those the frame also ends in, so each of the three rounds must
        // produce the same barriers.
        access.states[rendered] = BARRIER_TEST_READ;
        access.states[access.back] = D3D12_RESOURCE_STATE_PRESENT;

        std::vector<size_t> capacities;
        for (int frame = 0; frame < 3; ++frame)
        {
            // Taken before the flush, which moves the tracked states on.
            const std::map<Resource*, uint32_t> start = trackedNow();
            analyse(list);
            const std::vector<BarrierSeen> seen = flush(list);
            SCOPED_TRACE(frame);
            expectConsistent(seen, start);
            // Rendered, then read: begun before the first TARGETS_END, ended before the sampling pass.
            EXPECT_TRUE(hasBarrier(seen, {2, true, BEGIN, rendered, 0x4, 0xC0}));
            EXPECT_TRUE(hasBarrier(seen, {4, true, END, rendered, 0x4, 0xC0}));
            // Its read state of the last frame goes back to a render target right after CHAIN_BEGIN.
            EXPECT_TRUE(hasBarrier(seen, {0, false, BEGIN, rendered, 0xC0, 0x4}));
            EXPECT_TRUE(hasBarrier(seen, {1, true, END, rendered, 0xC0, 0x4}));
            // The back buffer: to PRESENT begun before the last TARGETS_END, ended before CHAIN_END.
            EXPECT_TRUE(hasBarrier(seen, {5, true, BEGIN, access.back, 0x4, 0x0}));
            EXPECT_TRUE(hasBarrier(seen, {6, true, END, access.back, 0x4, 0x0}));
            // And it leaves PRESENT for its targets right after CHAIN_BEGIN too.
            EXPECT_TRUE(hasBarrier(seen, {0, false, BEGIN, access.back, 0x0, 0x4}));
            EXPECT_TRUE(hasBarrier(seen, {3, true, END, access.back, 0x0, 0x4}));
            // Two resources with two transitions each, every one split in two halves, make 8.
            // Analysing the same list again must replace the batches' contents; barriers kept from
            // the last frame would raise the count.
            EXPECT_EQ(seen.size(), 8u);
            EXPECT_EQ(access.states[access.back], D3D12_RESOURCE_STATE_PRESENT);
            EXPECT_EQ(access.states[rendered], BARRIER_TEST_READ);
            size_t capacity = 0;
            for (const CommandBarriers& record : list.getRecords())
                capacity += record.before.barrierCapacity + record.after.barrierCapacity + record.before.updateCapacity +
                            record.after.updateCapacity;
            capacities.push_back(capacity);
        }
        // The arrays have reached their size after the first frame, so repeated analysis of an
        // unchanged list must not grow them.
        EXPECT_EQ(capacities[0], capacities[2]);
    }

    // Two reasons for no barrier meet here: the colour target already is in the render target
    // state, and the acceleration structure is left out although a pass reads it.
    TEST_F(Dx12FrameBarriersTest, WhatIsAlreadyInTheStateOfItsFirstUseGetsNoBarrierAndAccelerationStructuresAreNeverTracked)
    {
        Texture* rendered = barrierTexture("ready");
        Buffer* structure = BufferManager::getInstanceRef().createOrRetrieve("tlas");
        TargetOperations* operations = barrierOperations();
        operations->addColorTarget(TargetDescriptor(rendered));
        PostProcessPass* tracing = samplingPass(operations, samplingShader("tracer", structure));

        Dx12CommandSequence& list = bakedBarrierList();
        access.states[rendered] = D3D12_RESOURCE_STATE_RENDER_TARGET;
        access.states[access.back] = D3D12_RESOURCE_STATE_PRESENT;
        access.states[structure] = D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE;

        analyse(list);
        const std::vector<BarrierSeen> seen = flush(list);
        // The back buffer is in no operations and already presentable, so it adds nothing either
        // and the whole frame is free of barriers.
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(access.states[structure], D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE);
        EXPECT_EQ(access.states[rendered], D3D12_RESOURCE_STATE_RENDER_TARGET);
        // Looks at the updates too, since a state change without a barrier would leave no trace
        // among the barriers collected.
        for (const CommandBarriers& record : list.getRecords())
            for (const BarrierBatch* batch : {&record.before, &record.after})
                for (uint32_t i = 0; i < batch->updateCount; ++i)
                    EXPECT_NE(batch->updates[i].resource, structure);
    }

    // The buffer of an acceleration structure, as the raytracing state marks it.
    class StructureBuffer : public qvTestSupport::NullBuffer
    {
    public:
        // Sets the resource type directly, which is what the analysis has to recognise when the
        // tracked state gives no hint.
        StructureBuffer() { _resourceType = ACCELERATION_STRUCTURE; }
    };

    TEST_F(Dx12FrameBarriersTest, AccelerationStructuresAreBuffersToTheAnalysisAndAreNeverTransitioned)
    {
        // One in its own state, one in the state a device without raytracing gives it instead; each read and
        // written by the pass's shader.
        StructureBuffer resting;
        StructureBuffer elsewhere;
        Shader* shader = samplingShader("tracer", &resting);
        shader->addTexture(&elsewhere, 1, 0);
        // Bound for reading and for writing in the same shader, these would ask for two different
        // states if they were handled like ordinary buffers.
        shader->addUavBuffer(&resting, 2, 0);
        shader->addUavBuffer(&elsewhere, 3, 0);
        samplingPass(barrierOperations(), shader);
        Dx12CommandSequence& list = bakedBarrierList();
        access.states[access.back] = D3D12_RESOURCE_STATE_PRESENT;
        access.states[&resting] = D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE;
        // Here the tracked state looks like that of any writable buffer, so only the resource type
        // marks it as an acceleration structure.
        access.states[&elsewhere] = D3D12_RESOURCE_STATE_UNORDERED_ACCESS;

        Dx12ResourceHelper helper(access);
        // The tracked state is handed back as it is for both, without falling back to COMMON.
        EXPECT_EQ(helper.getResourceState(&resting), D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE);
        EXPECT_EQ(helper.getResourceState(&elsewhere), D3D12_RESOURCE_STATE_UNORDERED_ACCESS);
        analyse(list);
        for (const BarrierSeen& barrier : flush(list))
        {
            EXPECT_NE(barrier.resource, &resting);
            EXPECT_NE(barrier.resource, &elsewhere);
        }
        EXPECT_EQ(access.states[&resting], D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE);
        EXPECT_EQ(access.states[&elsewhere], D3D12_RESOURCE_STATE_UNORDERED_ACCESS);
        for (const CommandBarriers& record : list.getRecords())
            for (const BarrierBatch* batch : {&record.before, &record.after})
                for (uint32_t i = 0; i < batch->updateCount; ++i)
                {
                    EXPECT_NE(batch->updates[i].resource, &resting);
                    EXPECT_NE(batch->updates[i].resource, &elsewhere);
                }

        // A transition asked for directly names the structure's buffer resource.
        BarrierBatch begins;
        BarrierBatch ends;
        // The exclusion belongs to the frame analysis, not to this function: called directly it
        // does emit the transition.
        helper.addSplitTransition(begins, ends, &elsewhere, D3D12_RESOURCE_STATE_UNORDERED_ACCESS, BARRIER_TEST_READ);
        ASSERT_EQ(begins.barrierCount, 1u);
        EXPECT_EQ(begins.barriers[0].Transition.pResource, reinterpret_cast<ID3D12Resource*>(&elsewhere));
        // An unrecognised type would have logged a conversion error, so an empty log shows that
        // the type was accepted.
        EXPECT_TRUE(log.messagesFrom("Dx12ResourceHelper").empty());
    }

    // The list is just CHAIN_BEGIN at 0 and CHAIN_END at 1. Presentation still needs the back
    // buffer in PRESENT, so a different state is corrected between the two, and one that is right
    // costs nothing.
    TEST_F(Dx12FrameBarriersTest, AListWithoutTargetOperationsMovesTheBackBufferOnlyWhenItIsNotPresentable)
    {
        Dx12CommandSequence& list = bakedBarrierList();
        access.states[access.back] = D3D12_RESOURCE_STATE_PRESENT;
        analyse(list);
        EXPECT_TRUE(flush(list).empty());

        // A back buffer left as a render target: its move is begun after command 0 and ended
        // before command 1.
        access.states[access.back] = D3D12_RESOURCE_STATE_RENDER_TARGET;
        analyse(list);
        const std::vector<BarrierSeen> seen = flush(list);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(hasBarrier(seen, {0, false, BEGIN, access.back, 0x4, 0x0}));
        EXPECT_TRUE(hasBarrier(seen, {1, true, END, access.back, 0x4, 0x0}));
        EXPECT_EQ(access.states[access.back], D3D12_RESOURCE_STATE_PRESENT);

        // Without a context there is no back buffer to present.
        access.back = nullptr;
        analyse(list);
        EXPECT_TRUE(flush(list).empty());
    }

    // The barrier needed by a resource inside a pass's own sequence has to end in that sequence,
    // at the command that binds its shader, while it can begin far earlier in the main list.
    TEST_F(Dx12FrameBarriersTest, AResourceOfAPassSequenceIsMovedAroundItsBindShaderWithThePassCamerasActive)
    {
        Texture* sampled = barrierTexture("material");
        Shader* material = samplingShader("material shader", sampled);
        TargetOperations* operations = barrierOperations();
        operations->setToBackBuffer(true, 0);
        operations->setToChainDepthBuffer(true);
        MonoMaterialPass* pass = operations->addMonoMaterialPass(TargetOperations::APPEND);
        Camera* camera = CameraManager::getInstanceRef().createOrRetrieve("pass camera");
        // A camera of the pass's own, which must be the active one while its sequence is recorded
        // and no longer afterwards.
        pass->setRenderCam(camera);

        Dx12CommandSequence sequence;
        // The sequence owns what a recording made.
        auto* binding = new BindShaderPayload();
        binding->shader = material;
        sequence.addCommand(BIND_SHADER, binding);
        // Follows the shader binding and carries no barrier record, so the nested walk has a
        // command with nothing to flush.
        sequence.addCommand(BIND_PSO, nullptr);
        access.sequences[pass] = &sequence;

        Dx12CommandSequence& list = bakedBarrierList();
        access.states[sampled] = D3D12_RESOURCE_STATE_RENDER_TARGET;
        access.states[access.back] = D3D12_RESOURCE_STATE_PRESENT;
        access.states[access.depth] = D3D12_RESOURCE_STATE_COMMON;

        const std::map<Resource*, uint32_t> start = trackedNow();
        analyse(list);
        EXPECT_EQ(access.activeCameraWhileRecording, camera);
        EXPECT_NE(CameraManager::getInstanceRef().getActiveRenderCam(), camera);
        const std::vector<BarrierSeen> seen = flush(list);
        expectConsistent(seen, start);
        // Command 2's sequence: its BIND_SHADER (index 0) is numbered 300.
        EXPECT_TRUE(hasBarrier(seen, {0, false, BEGIN, sampled, 0x4, 0xC0}));
        EXPECT_TRUE(hasBarrier(seen, {300, true, END, sampled, 0x4, 0xC0}));
        EXPECT_EQ(barriersOf(seen, sampled), 2u);
        // Every command up to the pass carries a record, so record 2 is that of command 2. It must
        // stay empty, or the material's transition would be issued twice.
        const CommandBarriers& passRecord = list.getRecords()[2];
        EXPECT_EQ(passRecord.before.barrierCount + passRecord.after.barrierCount, 0u);
        // The chain's depth buffer is written by the targets.
        EXPECT_TRUE(hasBarrier(seen, {1, true, END, access.depth, 0x0, 0x10}));
        // Unlike the back buffer, the depth buffer is not moved back at the end of the frame; the
        // next frame finds it in DEPTH_WRITE and has nothing to do.
        EXPECT_EQ(access.states[access.depth], D3D12_RESOURCE_STATE_DEPTH_WRITE);
    }

    // The render flag decides, not the slot: without it the texture is never moved to the render
    // target state, and the later read is its first use.
    TEST_F(Dx12FrameBarriersTest, ATextureInAColourSlotThatIsNotARenderTargetGetsNoTargetBarriers)
    {
        Texture* plain = barrierTexture("plain", NO_RENDER);
        TargetOperations* operations = barrierOperations();
        operations->addColorTarget(TargetDescriptor(plain));
        TargetOperations* reader = barrierOperations();
        PostProcessPass* sampling = samplingPass(reader, samplingShader("plain reader", plain));

        Dx12CommandSequence& list = bakedBarrierList();
        access.states[plain] = D3D12_RESOURCE_STATE_COPY_DEST;
        access.states[access.back] = D3D12_RESOURCE_STATE_PRESENT;

        analyse(list);
        const std::vector<BarrierSeen> seen = flush(list);
        // Only the move of its tracked state to the read of the pass.
        ASSERT_EQ(seen.size(), 2u);
        // Begun right after CHAIN_BEGIN from COPY_DEST and ended before command 4, the reading
        // pass, which leaves commands 1 to 3 for the transition to complete.
        EXPECT_TRUE(hasBarrier(seen, {0, false, BEGIN, plain, 0x400, 0xC0}));
        EXPECT_TRUE(hasBarrier(seen, {4, true, END, plain, 0x400, 0xC0}));
    }

    TEST_F(Dx12FrameBarriersTest, WhatTheAnalysisCannotHandleIsLoggedAndLeftWithoutBarriers)
    {
        // A sampler has neither a native resource nor a state, so it reaches the fallback for
        // unknown types.
        Sampler* sampler = SamplerManager::getInstanceRef().createOrRetrieve("not a buffer");
        Dx12ResourceHelper helper(access);
        BarrierBatch begins;
        BarrierBatch ends;
        helper.addSplitTransition(begins, ends, sampler, D3D12_RESOURCE_STATE_COMMON, BARRIER_TEST_READ);
        // Without a native resource no half of the split may be added, as a barrier needs one to
        // name.
        EXPECT_EQ(begins.barrierCount + ends.barrierCount, 0u);
        EXPECT_TRUE(log.contains("Can't convert unknown resource type name to a ID3D12Resource. Defaulting to nullptr.", "Dx12ResourceHelper"));
        // The state query falls back to COMMON and logs a message of its own.
        EXPECT_EQ(helper.getResourceState(sampler), D3D12_RESOURCE_STATE_COMMON);
        EXPECT_TRUE(log.contains("Can't convert unknown resource type name to a resource state. Defaulting to STATE_COMMON.",
                                 "Dx12ResourceHelper"));

        // A clear pass under a pass code, and a marker.
        TargetOperations* operations = barrierOperations();
        Pass* clear = operations->addClearTargetsPass(TargetOperations::APPEND);
        Dx12CommandSequence list;
        // Code and payload disagree on purpose: the record comes from the code, but the analysis
        // then looks at the type of the pass itself and refuses it.
        list.addCommand(POST_PROCESS_PASS, clear);
        // A marker carries a barrier record, yet the analysis has no handling for it, so it ends
        // in the other message.
        list.addCommand(MARKER, nullptr);
        analyse(list);
        EXPECT_TRUE(log.contains("Submitting unknown pass type for barrier parsing.", "Dx12BakedCommandList"));
        EXPECT_TRUE(log.contains("Unsupported command type for frame resource barrier preparation. Ignoring.", "Dx12BakedCommandList"));
    }

    TEST_F(Dx12FrameBarriersTest, AResourceThatMayNotWaitIsUploadedBeforeItIsTracked)
    {
        Texture* late = barrierTexture("late", NO_RENDER);
        // Marks the texture as one whose upload may not be put off, which is what makes the
        // analysis ask for the pending uploads.
        late->setGpuUploadCanBeDeferred(false);
        Buffer* written = BufferManager::getInstanceRef().createOrRetrieve("written");
        Shader* shader = samplingShader("uploader", late);
        shader->addUavBuffer(written, 0, 0);
        TargetOperations* operations = barrierOperations();
        PostProcessPass* pass = samplingPass(operations, shader);
        access.states[written] = D3D12_RESOURCE_STATE_COMMON;

        Dx12CommandSequence& list = bakedBarrierList();
        analyse(list);
        // One flush is enough for the frame; the buffer, which is not marked, does not ask for
        // another.
        EXPECT_EQ(access.uploadFlushes, 1);
        const std::vector<BarrierSeen> seen = flush(list);
        // The written buffer goes from COMMON (0x0) to UNORDERED_ACCESS (0x8), ended before
        // command 2, the pass that writes it.
        EXPECT_TRUE(hasBarrier(seen, {2, true, END, written, 0x0, 0x8}));
        EXPECT_EQ(access.states[written], D3D12_RESOURCE_STATE_UNORDERED_ACCESS);
        // No state was set for this texture, so it started as COMMON by default and was still
        // moved to the read state.
        EXPECT_EQ(access.states[late], BARRIER_TEST_READ);
    }
}
