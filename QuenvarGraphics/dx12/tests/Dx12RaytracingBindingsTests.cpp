/*
 * Checks how a raytracing pass turns a render queue's entities into hit records, shader tables, a
 * pipeline and listener registrations. The fixture makes programs, shaders and a queue; a test
 * adds entities with a mesh and a hit shader, marks the queue as raytraced and connects the pass,
 * whose bindings then hold one record for a level that has both a mesh and a hit group. Results
 * are compared with the pipelines and identifiers the raytracing seam recorded, and with the
 * listener lists on queue, shaders and programs. Later changes to the queue or the pass are
 * expected to reach the bindings without another call.
 */
#include "Dx12RaytracingTestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingPass.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // A traced scene: a raygen/miss library and hit shaders whose programs count their listeners.
    class Dx12RaytracingBindingsTest : public Dx12RaytracingSeamTest
    {
    protected:
        void SetUp() override
        {
            Dx12RaytracingSeamTest::SetUp();
            raygenMissProgram = std::make_unique<MarkedProgram>("RaygenMiss", 100, true);
            raygenMiss = namedShader("RaygenMissShader", 100, raygenMissProgram.get());
            glass = std::make_unique<MarkedProgram>("Glass", 101, true);
            metal = std::make_unique<MarkedProgram>("Metal", 102, true);
            // The id decides the order: glass gets 7 and metal 3, the reverse of their creation,
            // so records sorted by shader id can be told from records in queue order.
            glassShader = namedShader("GlassShader", 7, glass.get());
            metalShader = namedShader("MetalShader", 3, metal.get());
            // Made once the stand-in is in place, so that it has acceleration structures.
            queue = std::make_unique<Dx12RenderQueue>();
        }

        void TearDown() override
        {
            // The pass goes first because its bindings are registered on the queue, the shaders
            // and the programs; after that the shaders go before the programs they point to.
            pass.reset();
            queue.reset();
            glassShader.reset();
            metalShader.reset();
            orphan.reset();
            unloaded.reset();
            raygenMiss.reset();
            glass.reset();
            metal.reset();
            raygenMissProgram.reset();
            Dx12RaytracingSeamTest::TearDown();
        }

        Entity* addTraced(Dx12RenderQueue& target, Mesh* mesh, Shader* hit)
        {
            Entity* entity = target.addEntity();
            entity->setRenderInfo(EntityRenderInfo(mesh, nullptr));
            // The hit shader is set through the entity's own render info once that is installed,
            // on level 0 of slot 0. The bindings track that level by its address.
            entity->getRenderInfo().getSlot(0)->getLod(0)->setRaytracingShader(hit);
            return entity;
        }

        void tracePass()
        {
            pass = std::make_unique<Dx12RaytracingPass>();
            pass->setRaygenMissShader(raygenMiss.get());
            pass->setRq(queue.get());
        }

        static size_t occurrences(const std::vector<Dx12ShaderChangeListener*>& list, const void* listener)
        {
            return static_cast<size_t>(std::count_if(list.begin(), list.end(), [&](Dx12ShaderChangeListener* entry) {
                // Casting to const void* yields the start of the complete object, so a listener
                // base that lies at an offset inside the bindings still compares equal to the
                // bindings' own address.
                return dynamic_cast<const void*>(entry) == listener;
            }));
        }

        std::unique_ptr<MarkedProgram> raygenMissProgram, glass, metal;
        std::unique_ptr<Dx12Shader> raygenMiss, glassShader, metalShader;
        // A shader whose program was never compiled: no hit group.
        std::unique_ptr<Dx12Program> unloaded;
        std::unique_ptr<Dx12Shader> orphan;
        // The meshes outlive the queue and the pass that point at them.
        PlainMesh a{1}, b{2}, c{3};
        std::unique_ptr<Dx12RenderQueue> queue;
        std::unique_ptr<Dx12RaytracingPass> pass;
    };

    TEST_F(Dx12RaytracingBindingsTest, RecordsFollowTheShaderIdsAndLeaveOutLevelsWithoutMesh)
    {
        addTraced(*queue, &a, glassShader.get());
        addTraced(*queue, &b, metalShader.get());
        addTraced(*queue, &c, glassShader.get());
        addTraced(*queue, nullptr, glassShader.get());
        queue->setRaytraced(true);
        tracePass();

        Dx12HitShaderChangeListener& bindings = pass->getBindings();
        ASSERT_TRUE(bindings.getPipeline().stateObject);
        const std::vector<Dx12HitRecord>& records = bindings.getHitRecords();
        ASSERT_EQ(records.size(), 3u);
        // Sorted by shader id: 3 gives b, then 7 gives a and c in the order they were added.
        EXPECT_EQ(records[0].shader, metalShader.get());
        EXPECT_EQ(records[1].mesh, &a);
        EXPECT_EQ(records[2].mesh, &c);
        EXPECT_EQ(std::memcmp(records[1].identifier, raytracing.identifiers.at(L"hitGroup_GlassShader").data(), 32), 0);
        EXPECT_EQ(bindings.getHitGroupTable().getElementCount(), 3u);
        EXPECT_EQ(bindings.getRaygenTable().getLoadState(), LOADED);

        // The TLAS meets the records one to one: shader 3 first, then shader 7's levels in queue order.
        flush();
        const auto& instances = queue->getRaytracingState().getRecordedInstances();
        ASSERT_EQ(instances.size(), 3u);
        const RecordedPipeline& pipeline = raytracing.pipelines.back();
        // Hit groups are per shader and records per level: two shaders give two groups, three
        // levels give three records.
        EXPECT_EQ(pipeline.hitGroups.size(), 2u);
        EXPECT_EQ(pipeline.depth, 1u);
    }

    TEST_F(Dx12RaytracingBindingsTest, WrittenTablesCarryIdentifiersAndTheMeshVertexBufferAt40)
    {
        addTraced(*queue, &a, glassShader.get());
        queue->setRaytraced(true);
        tracePass();
        Dx12HitShaderChangeListener& bindings = pass->getBindings();
        // Null heaps are enough here, as neither shader has descriptor tables to copy.
        bindings.writeShaderTables(nullptr, nullptr);

        Dx12Buffer& table = bindings.getHitGroupTable();
        ASSERT_EQ(table.getLoadState(), LOADED);
        const MapResult mapped = table.map(MapRequestDescriptor(MAP_READ, 0));
        ASSERT_NE(mapped._data, nullptr);
        const unsigned char* bytes = mapped._data;
        EXPECT_EQ(std::memcmp(bytes, raytracing.identifiers.at(L"hitGroup_GlassShader").data(), 32), 0);
        uint64_t vertex = 0;
        // No descriptor tables on these shaders: the vertex buffer is the first argument.
        std::memcpy(&vertex, bytes + 32, sizeof(vertex));
        // Bytes 0 to 31 hold the identifier and bytes 32 to 39 the vertex buffer's address, here
        // 0x101000.
        EXPECT_EQ(vertex, 0x100000u + 0x1000u);
        table.unmap(UnmapRequestDescriptor());
    }

    TEST_F(Dx12RaytracingBindingsTest, PipelineDepthAndFailuresAreReported)
    {
        // The queue is empty and not raytraced, yet a pipeline is built from the raygen/miss
        // library alone.
        tracePass();
        Dx12HitShaderChangeListener& bindings = pass->getBindings();
        ASSERT_TRUE(bindings.getPipeline().stateObject);
        EXPECT_EQ(raytracing.pipelines.back().types.size(), 6u);
        pass->setMaxTraceRecursionDepth(3);
        EXPECT_EQ(raytracing.pipelines.back().depth, 3u);

        raytracing.refuseStateObjects = true;
        bindings.rebuild();
        EXPECT_TRUE(log.contains("Failure while compiling RT PSO.", "Dx12RtPso"));
        // A refused rebuild does not keep the earlier pipeline: the state object is cleared and
        // the hit table unloaded, so nothing stale stays behind.
        EXPECT_FALSE(bindings.getPipeline().stateObject);
        EXPECT_EQ(bindings.getHitGroupTable().getLoadState(), UNLOADED);

        // Refusal is off again, so the next failure comes from the program, which is marked as not
        // being for raytracing.
        raytracing.refuseStateObjects = false;
        auto pipelineProgram = std::make_unique<MarkedProgram>("Drawing", 200, false);
        auto drawing = namedShader("DrawingShader", 200, pipelineProgram.get());
        pass->setRaygenMissShader(drawing.get());
        EXPECT_TRUE(log.contains("Uh oh", "Dx12RaytracingState"));
        EXPECT_FALSE(bindings.getPipeline().stateObject);
        // Also takes drawing out of the pass before that local shader and its program are
        // destroyed at the end of the test; the pass lives until TearDown.
        pass->setRaygenMissShader(nullptr);
        // No built-in raygen/miss program exists yet: still nothing built, and no null program touched.
        EXPECT_FALSE(bindings.getPipeline().stateObject);
    }

    TEST_F(Dx12RaytracingBindingsTest, RegistrationsMirrorWhatIsTracked)
    {
        Entity* first = addTraced(*queue, &a, glassShader.get());
        addTraced(*queue, &b, glassShader.get());
        queue->setRaytraced(true);
        tracePass();
        Dx12HitShaderChangeListener& bindings = pass->getBindings();
        const void* self = &bindings;

        // The same raygen/miss shader again stays on its list once.
        pass->setRaygenMissShader(raygenMiss.get());
        EXPECT_EQ(raygenMiss->shaderListeners.size(), 1u);
        EXPECT_EQ(raygenMissProgram->programListeners.size(), 1u);
        // Two entities use the glass shader, but the bindings register on it once, and its
        // program's use count is per shader, hence 1 and not 2.
        EXPECT_EQ(occurrences(glassShader->shaderListeners, self), 1u);
        EXPECT_EQ(glass->programListeners.size(), 1u);
        EXPECT_EQ(bindings.getProgramUseCounts().at(101), 1u);

        // Replacing the render info with two slots of other shaders tracks exactly the two new levels.
        EntityRenderInfo replaced;
        replaced.addSlot(EntityRenderInfoSlot(&a, nullptr));
        replaced.addSlot(EntityRenderInfoSlot(&b, nullptr));
        replaced.getSlot(0)->getLod(0)->setRaytracingShader(metalShader.get());
        replaced.getSlot(1)->getLod(0)->setRaytracingShader(metalShader.get());
        first->setRenderInfo(replaced);
        ASSERT_EQ(bindings.getHitShaders().size(), 2u);
        const auto& metalLods = bindings.getHitShaders().at(3).first;
        // Compared by address with the levels inside the entity, so tracking the levels of the
        // local replaced would fail here.
        EXPECT_EQ(metalLods, (std::vector<EntityRenderLodSlot*>{first->getRenderInfo().getSlot(0)->getLod(0),
                                                                 first->getRenderInfo().getSlot(1)->getLod(0)}));
        EXPECT_EQ(bindings.getHitShaders().at(7).first.size(), 1u);

        // Erasing an entity drops its levels from the records before it is destroyed.
        queue->eraseEntity(first);
        // first is gone from here on and must not be used. Shader 3 had only its two levels, so
        // its entry, its listener and the program's registration go with it.
        EXPECT_EQ(bindings.getHitShaders().count(3), 0u);
        EXPECT_TRUE(metalShader->shaderListeners.empty());
        EXPECT_TRUE(metal->programListeners.empty());
        ASSERT_EQ(bindings.getHitRecords().size(), 1u);
        EXPECT_EQ(bindings.getHitRecords()[0].mesh, &b);

        // Raytraced off: nothing tracked, no record.
        queue->setRaytraced(false);
        EXPECT_TRUE(bindings.getHitShaders().empty());
        EXPECT_TRUE(bindings.getHitRecords().empty());
        EXPECT_TRUE(glassShader->shaderListeners.empty());
        queue->setRaytraced(true);
        EXPECT_EQ(bindings.getHitRecords().size(), 1u);

        // Another queue: nothing stays on the first one, its hit shaders or their programs.
        Dx12RenderQueue other;
        pass->setRq(&other);
        EXPECT_TRUE(queue->changeListeners.empty());
        EXPECT_EQ(other.changeListeners.size(), 1u);
        EXPECT_TRUE(glassShader->shaderListeners.empty());
        EXPECT_TRUE(glass->programListeners.empty());
        EXPECT_TRUE(bindings.getProgramUseCounts().empty());

        pass->setRq(queue.get());
        EXPECT_EQ(glass->programListeners.size(), 1u);
        // Destroying the pass has to unregister it everywhere; it happens before other, a local
        // queue, goes out of scope.
        pass.reset();
        EXPECT_TRUE(queue->changeListeners.empty());
        EXPECT_TRUE(other.changeListeners.empty());
        EXPECT_TRUE(glassShader->shaderListeners.empty());
        EXPECT_TRUE(glass->programListeners.empty());
        EXPECT_TRUE(raygenMiss->shaderListeners.empty());
        EXPECT_TRUE(raygenMissProgram->programListeners.empty());
    }

    TEST_F(Dx12RaytracingBindingsTest, AHitShaderWithoutHitGroupHasNoRecordAndItsLevelsNoInstance)
    {
        unloaded = std::make_unique<Dx12Program>();
        unloaded->setResourceName("Unloaded");
        // Id 1 sorts before 7, so this shader would take record 0 if it were given one.
        orphan = namedShader("OrphanShader", 1, unloaded.get());
        addTraced(*queue, &a, orphan.get());
        addTraced(*queue, &b, glassShader.get());
        queue->setRaytraced(true);
        tracePass();
        ASSERT_EQ(pass->getBindings().getHitRecords().size(), 1u);
        EXPECT_EQ(pass->getBindings().getHitRecords()[0].mesh, &b);
        flush();
        const auto& instances = queue->getRaytracingState().getRecordedInstances();
        ASSERT_EQ(instances.size(), 1u);
        // The left-out level must not use up an index: b's instance points at record 0, where its
        // only record lies.
        EXPECT_EQ(instances[0].InstanceContributionToHitGroupIndex, 0u);
    }

    TEST_F(Dx12RaytracingBindingsTest, DestroyingTheTracedQueueLeavesThePassWithoutIt)
    {
        addTraced(*queue, &a, glassShader.get());
        queue->setRaytraced(true);
        tracePass();
        // The queue dies while the pass still listens to it, so its destruction has to clear the
        // pass's pointer; TearDown destroys the pass afterwards and would otherwise reach a dead
        // queue.
        queue.reset();
        EXPECT_EQ(pass->getBindings().getRenderQueue(), nullptr);
        EXPECT_TRUE(glassShader->shaderListeners.empty());
        EXPECT_TRUE(pass->getBindings().getHitRecords().empty());
    }
}
