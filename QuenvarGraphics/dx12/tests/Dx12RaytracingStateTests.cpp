/*
 * Drives a render queue's raytracing state and checks which acceleration structure builds come out
 * of it. Two tests use the device as it is, without raytracing, and expect requests to leave
 * nothing behind; the others run on a recording seam. A typical seam test adds entities to a
 * queue, switches it to raytraced, flushes the resource engine so that queued requests run, then
 * reads the recorded builds, the instances and the requests still queued. Order matters: a switch
 * or a moved node merely queues work, and nothing is built before the engine runs. Nodes live in a
 * singleton, so tests that create them kill it at their end.
 */
#include "Dx12RaytracingTestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingPass.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>
#include <QuenvarGraphics/dx12/Dx12TlasBuildRequest.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarMaths/Vector.h>

#include <memory>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // Counts what a queue tells the passes tracing it.
    struct CountingQueueListener : Dx12RenderQueueChangeListener
    {
        // Kept in order rather than counted, so a repeated notification shows up as an extra
        // element.
        void raytracedChanged(bool raytraced) override { flags.push_back(raytraced); }
        void updateEntityRenderInfo(Entity*, EntityRenderInfo*, EntityRenderInfo*) override {}
        void queueCleared() override {}
        void updateMesh(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot*, Mesh*, Mesh*) override {}
        void updateShader(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot*, Shader*, Shader*) override {}
        void updateShaderRaytracing(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot*, Shader*, Shader*) override {}
        void queueDestroyed() override { ++destroyed; }

        std::vector<bool> flags;
        int destroyed = 0;
    };

    // Adds an entity with one slot holding one level for the mesh. The mesh and shader remain the
    // caller's, so they have to outlive their use by the queue.
    Entity* addMeshEntity(Dx12RenderQueue& queue, Mesh* mesh, Shader* raytracingShader = nullptr)
    {
        Entity* entity = queue.addEntity();
        EntityRenderInfo info(mesh, nullptr);
        entity->setRenderInfo(info);
        // The shader is set through the entity's own render info, after setRenderInfo, and not on
        // the local info, which ends with this function.
        if (raytracingShader != nullptr)
            entity->getRenderInfo().getSlot(0)->getLod(0)->setRaytracingShader(raytracingShader);
        return entity;
    }

    // Tests compare this count before and after a step, so lines the same source logged during
    // setup do not disturb the result.
    size_t countFrom(const GraphicsLogCapture& log, const std::string& source)
    {
        return log.messagesFrom(source).size();
    }

    // ---- the platform's device: no raytracing

    using Dx12RaytracingInertTest = Dx12Test;

    // Without raytracing a queue still accepts the switch and tells its listeners, but has no
    // structure, entries or requests. The entity carries a mesh and a hit shader, so the empty
    // results cannot come from an empty queue.
    TEST_F(Dx12RaytracingInertTest, TheDeviceReportsNoRaytracingAndQueuesBuildNothing)
    {
        EXPECT_FALSE(renderer->getRendererSupportInfo().raytracingSupported);
        EXPECT_TRUE(log.contains("The device has no raytracing: raytraced render queues and raytracing passes stay inert.",
                                 "Dx12RaytracingState"));
        EXPECT_EQ(Dx12RaytracingState::getDefault(), nullptr);

        Dx12DataAllocator allocator;
        std::unique_ptr<RenderQueue> created(allocator.createRenderQueue());
        // The allocator returns the general queue type; the cast proves it made the back-end's
        // own, whose raytracing state is needed below.
        auto* queue = dynamic_cast<Dx12RenderQueue*>(created.get());
        ASSERT_NE(queue, nullptr);
        PlainMesh mesh(1);
        auto program = std::make_unique<MarkedProgram>("Hit", 1, true);
        auto shader = namedShader("HitShader", 1, program.get());
        addMeshEntity(*queue, &mesh, shader.get());
        CountingQueueListener listener;
        queue->changeListeners.push_back(&listener);
        const size_t before = countFrom(log, "Dx12RaytracingState");

        // Repeating a value must not notify again: the four calls true, true, false, false have to
        // reach the listener as true, false.
        queue->setRaytraced(true);
        queue->setRaytraced(true);
        // A direct request bypasses the switch, and even so nothing may stay queued after the
        // flush.
        queue->getRaytracingState().requestTlasBuild();
        Dx12ResourceEngine::getInstanceRef().flushRequests();
        EXPECT_EQ(queue->getAccelerationStructureBuffer(), nullptr);
        EXPECT_TRUE(queue->getRaytracingState().getEntries().empty());
        EXPECT_TRUE(queue->getRaytracingState().getRequests().empty());
        queue->setRaytraced(false);
        queue->setRaytraced(false);
        EXPECT_EQ(listener.flags, (std::vector<bool>{true, false}));
        EXPECT_EQ(countFrom(log, "Dx12RaytracingState"), before);
        // The listener was declared after the queue and is destroyed first. Left registered, it
        // would be called by the queue's destructor when it no longer exists.
        queue->changeListeners.clear();
    }

    TEST_F(Dx12RaytracingInertTest, ARaytracingPassIsSetUpAndDestroyedWithoutPipelineOrTables)
    {
        Dx12DataAllocator allocator;
        Dx12RenderQueue queue;
        auto program = std::make_unique<MarkedProgram>("RaygenMiss", 2, true);
        auto raygenMiss = namedShader("RaygenMissShader", 2, program.get());
        {
            // The pass lives in an inner scope so that the queue, shader and program outlast it
            // and their listener lists can be checked once it is gone.
            std::unique_ptr<RaytracingPass> created(allocator.createRaytracingPass());
            auto* pass = dynamic_cast<Dx12RaytracingPass*>(created.get());
            ASSERT_NE(pass, nullptr);
            queue.setRaytraced(true);
            pass->setRq(&queue);
            pass->setRaygenMissShader(raygenMiss.get());
            pass->setMaxTraceRecursionDepth(3);
            Dx12HitShaderChangeListener& bindings = pass->getBindings();
            EXPECT_EQ(pass->getMaxTraceRecursionDepth(), 3u);
            // The depth set on the pass must reach the pipeline description even though no state
            // object is made from it here.
            EXPECT_EQ(bindings.getPipeline().maxTraceRecursionDepth, 3u);
            EXPECT_FALSE(bindings.getPipeline().stateObject);
            EXPECT_EQ(bindings.getRaygenTable().getLoadState(), UNLOADED);
            EXPECT_EQ(bindings.getHitGroupTable().getLoadState(), UNLOADED);
            // Attaching registers one listener in three places: the queue, the shader and the
            // shader's program. The destructor has to undo all three, or they would keep pointers
            // to a destroyed object.
            EXPECT_EQ(queue.changeListeners.size(), 1u);
            EXPECT_EQ(raygenMiss->shaderListeners.size(), 1u);
            EXPECT_EQ(program->programListeners.size(), 1u);
        }
        EXPECT_TRUE(queue.changeListeners.empty());
        EXPECT_TRUE(raygenMiss->shaderListeners.empty());
        EXPECT_TRUE(program->programListeners.empty());
        EXPECT_FALSE(log.contains("Uh oh", "Dx12RaytracingState"));
    }

    // ---- the supported seam: the whole logic on this device

    TEST_F(Dx12RaytracingSeamTest, AQueueWithoutEntitiesBuildsOneDefaultTriangleInstanceWithTheIdentity)
    {
        // Id 7 places the vertex stream at 0x100000 + 7 * 0x1000 = 0x107000, the address expected
        // in the first build.
        PlainMesh triangle(7);
        // Set before the queue is constructed, because construction alone already queues a build,
        // as the request count shows. No default state exists here, so the queue has nothing to
        // share and builds its own.
        Dx12RaytracingState::setDefaultTriangleMesh(&triangle);
        Dx12RenderQueue queue;
        ASSERT_NE(queue.getAccelerationStructureBuffer(), nullptr);
        ASSERT_EQ(queue.getRaytracingState().getRequests().size(), 1u);
        flush();

        // The bottom level must be recorded first, at index 0, since the top level at index 1
        // refers to its address.
        ASSERT_EQ(raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL), 1u);
        EXPECT_EQ(raytracing.builds[0].geometry.Triangles.VertexBuffer.StartAddress, 0x100000u + 0x7000u);
        EXPECT_EQ(raytracing.builds[0].geometry.Triangles.VertexFormat, DXGI_FORMAT_R32G32B32_FLOAT);
        ASSERT_EQ(raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL), 1u);
        EXPECT_EQ(raytracing.builds[1].descs, 1u);
        const std::vector<D3D12_RAYTRACING_INSTANCE_DESC>& instances = queue.getRaytracingState().getRecordedInstances();
        ASSERT_EQ(instances.size(), 1u);
        // Three rows of four: the left 3x3 part is rotation and scale, and the last column is the
        // translation.
        const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(instances[0].Transform[row][col], identity[row][col]);
        // Ties the two levels together: the instance has to point at the address the triangle's
        // structure was built into.
        EXPECT_EQ(instances[0].AccelerationStructure, raytracing.builds[0].destination);
        auto* tlas = static_cast<Dx12Buffer*>(queue.getAccelerationStructureBuffer());
        ASSERT_NE(tlas->getResource(), nullptr);
        EXPECT_EQ(tlas->getResource()->GetGPUVirtualAddress(), raytracing.builds[1].destination);
        EXPECT_EQ(tlas->getResourceTypeName(), ACCELERATION_STRUCTURE);
        EXPECT_TRUE(queue.getRaytracingState().getRequests().empty());
        // The structure a shader reads is viewed as one, at its own address.
        ASSERT_NE(tlas->getShaderResourceViewHeap(), nullptr);
        ASSERT_FALSE(raytracing.structureViews.empty());
        EXPECT_EQ(raytracing.structureViews.back().RaytracingAccelerationStructure.Location,
                  tlas->getResource()->GetGPUVirtualAddress());

        // The buffer is already loaded at this point, so the new name has to be passed on to it
        // rather than picked up at creation.
        queue.setName("SceneQueue");
        EXPECT_EQ(std::string(tlas->getResourceName().getData(), tlas->getResourceName().getSize()), "SceneQueue");
    }

    // Both buffers are set up alike and differ just in the mark, so the difference in their views
    // can come from nothing else.
    TEST_F(Dx12RaytracingSeamTest, AnAccelerationStructureIsReadThroughAStructureViewOfItsAddress)
    {
        Dx12Buffer structure;
        Dx12Buffer plain;
        for (Dx12Buffer* buffer : {&structure, &plain})
        {
            buffer->setElementByteSize(256);
            buffer->setElementCount(1);
            buffer->setUsageState(raytracing.accelerationStructureState());
            buffer->prepareForShaderResourceUsage(true);
        }
        structure.markAccelerationStructure();
        // The plain buffer is loaded first while the list of structure views is empty. Loading the
        // marked one first would hide a wrong view made for the plain one.
        ASSERT_TRUE(plain.load());
        EXPECT_TRUE(raytracing.structureViews.empty()) << "a plain buffer gets a buffer view";
        ASSERT_TRUE(structure.load());
        ASSERT_NE(structure.getShaderResourceViewHeap(), nullptr);
        ASSERT_EQ(raytracing.structureViews.size(), 1u);
        // A view of this kind has no element format and finds its structure by the GPU address in
        // Location, so the address must be the one of the loaded resource.
        const D3D12_SHADER_RESOURCE_VIEW_DESC& view = raytracing.structureViews[0];
        EXPECT_EQ(view.ViewDimension, D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE);
        EXPECT_EQ(view.Format, DXGI_FORMAT_UNKNOWN);
        EXPECT_EQ(view.Shader4ComponentMapping, UINT(D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING));
        EXPECT_EQ(view.RaytracingAccelerationStructure.Location, structure.getResource()->GetGPUVirtualAddress());
        EXPECT_EQ(structure.getResourceTypeName(), ACCELERATION_STRUCTURE);
        structure.unload();
        plain.unload();
    }

    TEST_F(Dx12RaytracingSeamTest, OnlyLodZeroOfEverySlotWithALodIsTracedAndTransformsFollowTheNodes)
    {
        PlainMesh first(1), second(2), third(3);
        Dx12RenderQueue queue;
        // Finishes and forgets what the construction of the queue caused, leaving the records to
        // the entities added below.
        flush();
        raytracing.builds.clear();

        Entity* entity = queue.addEntity();
        EntityRenderInfo info;
        // Slot 0 gets two levels, slot 1 none and slot 2 one. Tracing level 0 alone gives two
        // entries for this entity, and the loose entity adds a third.
        EntityRenderInfoSlot withTwoLods(&first, nullptr);
        withTwoLods.addLod(EntityRenderLodSlot(&second, nullptr));
        info.addSlot(withTwoLods);
        info.addSlot(EntityRenderInfoSlot());
        info.addSlot(EntityRenderInfoSlot(&third, nullptr));
        entity->setRenderInfo(info);
        Node* node = NodeManager::getInstanceRef().createOrRetrieve("RaytracedNode");
        entity->setParentNode(node);
        node->setPositionRelative(qvMaths::Vector(5.0f, 6.0f, 7.0f, 1.0f));
        // This entity has no parent node, so its instance, the last of the three, must carry the
        // identity.
        Entity* loose = addMeshEntity(queue, &first);
        (void)loose;

        queue.setRaytraced(true);
        // Entries are there as soon as the queue is switched, before any flush; the flush is
        // needed for the instances.
        const auto& entries = queue.getRaytracingState().getEntries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].lod, entity->getRenderInfo().getSlot(0)->getLod(0));
        EXPECT_EQ(entries[1].lod, entity->getRenderInfo().getSlot(2)->getLod(0));
        flush();
        // Taken as a copy, so a later build that refills the state's list cannot change what is
        // checked here.
        const std::vector<D3D12_RAYTRACING_INSTANCE_DESC> instances = queue.getRaytracingState().getRecordedInstances();
        ASSERT_EQ(instances.size(), 3u);
        // The node's position (5, 6, 7) has to land in the last column, one component per row.
        EXPECT_EQ(instances[0].Transform[0][3], 5.0f);
        EXPECT_EQ(instances[0].Transform[1][3], 6.0f);
        EXPECT_EQ(instances[0].Transform[2][3], 7.0f);
        EXPECT_EQ(instances[2].Transform[0][3], 0.0f);
        EXPECT_EQ(instances[2].Transform[0][0], 1.0f);

        // A moved node is recomputed before its transform is copied; only the TLAS is rebuilt.
        node->setPositionRelative(qvMaths::Vector(-1.0f, 0.0f, 2.0f, 1.0f));
        // No build was asked for by hand: moving the node is enough to queue one for the queue its
        // entity is in.
        EXPECT_EQ(queue.getRaytracingState().getRequests().size(), 1u);
        const size_t blasBefore = raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL);
        flush();
        EXPECT_EQ(queue.getRaytracingState().getRecordedInstances()[0].Transform[0][3], -1.0f);
        EXPECT_EQ(queue.getRaytracingState().getRecordedInstances()[0].Transform[2][3], 2.0f);
        EXPECT_EQ(raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL), blasBefore);

        // A mesh set on LOD 1 adds a second entry for its slot.
        entity->getRenderInfo().getSlot(0)->getLod(1)->setMesh(&third);
        EXPECT_EQ(queue.getRaytracingState().getEntries().size(), 4u);
        // The queue is cleared while the nodes its entities hang from still exist, and the manager
        // is killed afterwards so that no named node reaches the next test.
        queue.clearQueue();
        NodeManager::kill();
    }

    // The second of four meshes is still loading. Three instances are written, and the fourth
    // mesh, entry 3, gets index 2: the numbering follows the instances written, not the entries.
    TEST_F(Dx12RaytracingSeamTest, ALevelWithoutBlasIsSkippedAndTheRunningIndexCountsOnlyWrittenInstances)
    {
        PlainMesh ready(1), loading(2, LOADING), alsoReady(3), lastReady(4);
        Dx12RenderQueue queue;
        for (Mesh* mesh : {static_cast<Mesh*>(&ready), static_cast<Mesh*>(&loading), static_cast<Mesh*>(&alsoReady),
                           static_cast<Mesh*>(&lastReady)})
            addMeshEntity(queue, mesh);
        queue.setRaytraced(true);
        flush();
        const std::vector<D3D12_RAYTRACING_INSTANCE_DESC>& instances = queue.getRaytracingState().getRecordedInstances();
        ASSERT_EQ(instances.size(), 3u);
        EXPECT_EQ(instances[2].InstanceID, 2u);
        // The hit group offset runs along with the instance index; a gap would make hits on later
        // instances pick the wrong record.
        EXPECT_EQ(instances[2].InstanceContributionToHitGroupIndex, 2u);
        // A ray meets an instance when its own mask and this one share a bit, so a mask of 0 would
        // hide the instance from all rays.
        EXPECT_EQ(instances[2].InstanceMask, 1u);
        EXPECT_EQ(instances[2].Flags, 0u);
        // The skipped level keeps its entry, with a null structure, which is why the entries and
        // the instances have different lengths.
        EXPECT_EQ(queue.getRaytracingState().getEntries()[1].blas, nullptr);
    }

    TEST_F(Dx12RaytracingSeamTest, ChangesCoalesceUntilRecordedAndALaterChangeWaitsForTheBuildInFlight)
    {
        PlainMesh mesh(1);
        Dx12RenderQueue queue;
        addMeshEntity(queue, &mesh);
        // Completes the request from the queue's construction, so the single request seen below
        // stems from the changes that follow.
        flush();
        Dx12RaytracingState& state = queue.getRaytracingState();
        // The switch and two explicit requests are three reasons to build, yet one request is
        // enough while none has been recorded.
        queue.setRaytraced(true);
        state.requestTlasBuild();
        state.requestTlasBuild();
        ASSERT_EQ(state.getRequests().size(), 1u);

        // Step the engine until the build is recorded but not yet completed.
        Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
        // The limit of 50 passes keeps a build that is never recorded from hanging the test; the
        // assertions after the loop then report it.
        for (int pass = 0; pass < 50 && state.getRequests().front()->pending; ++pass)
        {
            engine.updateRequests();
            renderer->flushSystem();
        }
        ASSERT_FALSE(state.getRequests().empty());
        ASSERT_FALSE(state.getRequests().front()->pending);
        // A recorded build has already read its instances, so this change cannot join it and needs
        // a second request.
        state.requestTlasBuild();
        ASSERT_EQ(state.getRequests().size(), 2u);
        EXPECT_TRUE(state.getRequests().back()->pending);
        // Counted after the first build was recorded, so the one extra build expected below
        // belongs to the second request.
        const size_t tlasBuilds = raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL);
        flush();
        EXPECT_TRUE(state.getRequests().empty());
        EXPECT_EQ(raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL), tlasBuilds + 1);
    }

    TEST_F(Dx12RaytracingSeamTest, AFailedTlasPrebuildKeepsThePreviousTlas)
    {
        PlainMesh mesh(1);
        Dx12RenderQueue queue;
        addMeshEntity(queue, &mesh);
        queue.setRaytraced(true);
        flush();
        auto* tlas = static_cast<Dx12Buffer*>(queue.getAccelerationStructureBuffer());
        // Kept for comparing addresses and not as a reference of its own.
        ID3D12Resource* previous = tlas->getResource();
        ASSERT_NE(previous, nullptr);

        // The seam now reports a result size of 0 for the top level, which the state treats as a
        // failed prebuild query. The bottom level size is left alone.
        raytracing.tlasSize = 0;
        queue.requestTlasBuild();
        flush();
        EXPECT_TRUE(log.contains("Error while requesting TLAS info for RQ. Aborting.", "Dx12RaytracingState"));
        EXPECT_EQ(tlas->getResource(), previous);
        // The failed request is dropped and not retried; a request that stayed would make the
        // engine try it again and again.
        EXPECT_TRUE(queue.getRaytracingState().getRequests().empty());
    }

    TEST_F(Dx12RaytracingSeamTest, ClearSharesTheDefaultTlasAgainAndAQueuedRequestCompletesOverIt)
    {
        PlainMesh triangle(9), mesh(1);
        Dx12RaytracingState::setDefaultTriangleMesh(&triangle);
        // The triangle has to be set first, because the default state builds its structure from
        // it. The flush then gives that structure a resource others can share.
        Dx12RaytracingState::createDefault();
        ASSERT_NE(Dx12RaytracingState::getDefault(), nullptr);
        flush();
        Dx12Buffer* shared = Dx12RaytracingState::getDefault()->getTlasBuffer();
        ID3D12Resource* defaultTlas = shared->getResource();
        ASSERT_NE(defaultTlas, nullptr);

        Dx12RenderQueue queue;
        auto* tlas = static_cast<Dx12Buffer*>(queue.getAccelerationStructureBuffer());
        // With a default at hand a new queue borrows its resource at once and queues nothing,
        // unlike a queue made without one.
        EXPECT_EQ(tlas->getResource(), defaultTlas);
        EXPECT_TRUE(queue.getRaytracingState().getRequests().empty());
        addMeshEntity(queue, &mesh);
        queue.setRaytraced(true);
        flush();
        EXPECT_NE(tlas->getResource(), defaultTlas);

        queue.setRaytraced(false);
        // Falling back to the shared structure takes effect immediately, without a flush.
        EXPECT_EQ(tlas->getResource(), defaultTlas);
        // Switching on and off with no flush in between leaves one request queued, which completes
        // after the shared structure is already back in place.
        queue.setRaytraced(true);
        queue.setRaytraced(false);
        ASSERT_EQ(queue.getRaytracingState().getRequests().size(), 1u);
        flush();
        // The completed one-triangle TLAS took the place of the shared one; the default keeps its own.
        EXPECT_NE(tlas->getResource(), nullptr);
        EXPECT_NE(tlas->getResource(), defaultTlas);
        // The queue's build must replace the resource in its own buffer and never write into the
        // default's, which other queues may be sharing.
        EXPECT_EQ(shared->getResource(), defaultTlas);
    }

    // The queue dies with a request still in the engine. The flush then has to end that request
    // without touching the destroyed state: no top level build, and nothing left queued.
    TEST_F(Dx12RaytracingSeamTest, AReleasedStateLeavesItsQueuedRequestsToEndWithoutEffect)
    {
        PlainMesh mesh(1);
        {
            Dx12RenderQueue queue;
            addMeshEntity(queue, &mesh);
            queue.setRaytraced(true);
            ASSERT_EQ(queue.getRaytracingState().getRequests().size(), 1u);
        }
        flush();
        EXPECT_EQ(raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL), 0u);
        EXPECT_EQ(Dx12ResourceEngine::getInstanceRef().getQueuedCount(), 0u);
    }

    TEST_F(Dx12RaytracingSeamTest, AMeshWithoutPositionGetsNoBlasAndOneLogLine)
    {
        // The mesh is loaded and has vertices, but its one attribute is a normal, so there are no
        // positions to build triangles from.
        PlainMesh flat(1, LOADED, false);
        const size_t before = countFrom(log, "Dx12RaytracingState");
        Dx12RenderQueue queue;
        addMeshEntity(queue, &flat);
        queue.setRaytraced(true);
        flush();
        EXPECT_EQ(raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL), 0u);
        EXPECT_TRUE(queue.getRaytracingState().getRecordedInstances().empty());
        // Exactly one line, although both constructing the queue and switching it give reasons to
        // build.
        EXPECT_EQ(countFrom(log, "Dx12RaytracingState"), before + 1);
    }

    TEST_F(Dx12RaytracingSeamTest, NodeHooksAskForOneBuildPerBurstAndAMovedEntityLeavesItsOldNode)
    {
        PlainMesh mesh(1);
        Dx12RenderQueue queue;
        Node* nodes[3];
        for (int i = 0; i < 3; ++i)
        {
            nodes[i] = NodeManager::getInstanceRef().createOrRetrieve(("BurstNode" + std::to_string(i)).c_str());
            // One mesh shared by three entities, each under a node of its own, so that moves of
            // different nodes meet in the same queue.
            addMeshEntity(queue, &mesh)->setParentNode(nodes[i]);
        }
        queue.setRaytraced(true);
        flush();
        for (Node* node : nodes)
            node->setPositionRelative(qvMaths::Vector(1.0f, 2.0f, 3.0f, 1.0f));
        // The fourth move of the burst, and the second of this node; neither the number of nodes
        // nor of moves may add a request.
        nodes[0]->setPositionRelative(qvMaths::Vector(4.0f, 2.0f, 3.0f, 1.0f));
        EXPECT_EQ(queue.getRaytracingState().getRequests().size(), 1u);
        flush();

        // Moved to another node while the queue is not raytraced: the old node no longer reaches the queue.
        Node* other = NodeManager::getInstanceRef().createOrRetrieve("OtherNode");
        queue.setRaytraced(false);
        // Flushed here and after the next switch, so that an empty request list later can be
        // credited to the detached node alone.
        flush();
        // Entity 0 was added first, under nodes[0], which has no other entity. After this move
        // nothing links that node to the queue.
        queue.getEntity(0)->setParentNode(other);
        queue.setRaytraced(true);
        flush();
        nodes[0]->setPositionRelative(qvMaths::Vector(9.0f, 9.0f, 9.0f, 1.0f));
        EXPECT_TRUE(queue.getRaytracingState().getRequests().empty());
        other->setPositionRelative(qvMaths::Vector(9.0f, 9.0f, 9.0f, 1.0f));
        EXPECT_EQ(queue.getRaytracingState().getRequests().size(), 1u);
        flush();
        queue.clearQueue();
        NodeManager::kill();
    }

    TEST_F(Dx12RaytracingSeamTest, DestroyingAQueueTellsItsListeners)
    {
        // Declared outside the inner scope because the queue calls it from its destructor.
        CountingQueueListener listener;
        {
            Dx12RenderQueue queue;
            queue.changeListeners.push_back(&listener);
        }
        EXPECT_EQ(listener.destroyed, 1);
    }
}
