/*
 * Scripts render commands into a queue, executes it and compares the GL calls caught by the
 * recorder with the expected ones, mainly to see how instances are split over instance buffers.
 * The fixture's run() appends a shader change, a mesh change, one prepare per instance and a draw
 * to the strategy's records; nothing is drawn until queue.execute() replays them. Tests then read
 * the call log and the shader's data feeder, and clear the log first where set-up calls would
 * disturb a count. The last two tests execute single commands directly, without the queue.
 */
#include "GlesDrawFixture.h"

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/gles/GlesCommands.h>
#include <QuenvarGraphics/gles/GlesRenderQueue.h>
#include <QuenvarGraphics/gles/GlesTexture.h>

#include <testSupport/ScriptedRenderStrategy.h>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

namespace
{
    class GlesQueues : public GlesDrawFixture
    {
    protected:
        void SetUp() override
        {
            GlesDrawFixture::SetUp();
            queue.setRenderStrategy(&strategy);
            drawn = mesh("drawn", {{"POSITION", R32G32B32_FLOAT}});
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with
            // an unloaded mesh.
            ASSERT_TRUE(drawn->load());
        }

        // Only appends to the script, so calling it twice before one execute() gives two shader
        // changes and two draws. The mesh is the same each time.
        void run(Shader* with, unsigned int instances)
        {
            strategy.records.addCommand(RenderCommand::changeShader(with));
            strategy.records.addCommand(RenderCommand::changeMesh(drawn));
            for (unsigned int i = 0; i < instances; ++i)
                strategy.records.addCommand(RenderCommand::prepareInstance(entity()));
            strategy.records.addCommand(RenderCommand::draw());
        }

        // Adds entities until index m_nextEntity exists, then hands that one out and steps on. The
        // first run(with, 2) therefore uses entities 0 and 1, which lets a test reach the second
        // instance through queue.getEntity(1); a further run() continues at index 2.
        Entity* entity()
        {
            while (queue.getEntityCount() <= m_nextEntity)
                queue.addEntity();
            return queue.getEntity(m_nextEntity++);
        }

        // Per draw, the instance buffer bound last before it.
        std::vector<GLuint> instanceBufferPerDraw(const GlesShaderDataFeeder& feeder) const
        {
            // Walks the log in call order and remembers the latest matching bind. An entry of 0
            // means that the draw came before any bind of an instance buffer.
            std::vector<GLuint> perDraw;
            GLuint last = 0;
            for (const std::string& call : rec.calls)
            {
                // Only names known to the feeder count, so binding some other array buffer, such
                // as one with vertices, leaves the remembered name alone.
                for (unsigned int i = 0; i < feeder.getInstanceBufferCount(); ++i)
                    if (call == RecordingGl::text("glBindBuffer", GL_ARRAY_BUFFER, feeder.getInstanceBuffer(i)->getGlName()))
                        last = feeder.getInstanceBuffer(i)->getGlName();
                // Searching backwards from position 0 can match only at the start of the text,
                // which makes this a prefix test.
                if (call.rfind("glDrawElementsInstanced", 0) == 0)
                    perDraw.push_back(last);
            }
            return perDraw;
        }

        // Each instance carries one world matrix of 16 floats, 64 bytes, so a full buffer holds
        // perBuffer * 64 bytes. The limit is passed on unchecked, which the test with a maximum of
        // 0 relies on.
        GlesShader* instanced(unsigned int perBuffer)
        {
            GlesShader* with = shader({"POSITION", "WORLD_MATRIX"});
            with->addInstanceMemorySlot()->setAsWorldMatrix();
            with->setMaxInstancePerBuffer(perBuffer);
            return with;
        }

        // Declared before the queue, which keeps its address: members are destroyed in reverse
        // order, so the strategy outlives the queue.
        qvTestSupport::ScriptedRenderStrategy strategy;
        GlesRenderQueue queue;
        GlesMesh* drawn = nullptr;

    private:
        unsigned int m_nextEntity = 0;
    };
}

TEST_F(GlesQueues, BakedRecordsAreThirtyTwoBytes)
{
    static_assert(sizeof(RenderCommand) == 32, "mesh, shader, entity and type, 8 bytes each");
    EXPECT_EQ(sizeof(RenderCommand), 32u);
}

// Five instances at two per buffer fill blocks of 2, 2 and 1, hence three buffers, three draws and
// uploads of 128, 128 and 64 bytes.
TEST_F(GlesQueues, FiveInstancesTwoPerBufferDrawTwoTwoAndOneFromThreeReusedBuffers)
{
    GlesShader* with = instanced(2);
    run(with, 5);
    queue.execute(nullptr);
    GlesShaderDataFeeder& feeder = with->getDataFeeder();
    ASSERT_EQ(feeder.getInstanceBufferCount(), 3u);
    const std::vector<std::string> firstDraws = rec.callsOf("glDrawElementsInstanced");
    // 4 is GL_TRIANGLES, 3 the index count and 5123 GL_UNSIGNED_SHORT; the instance count is
    // appended per draw.
    const std::string draw = "glDrawElementsInstanced(4, 3, 5123, null, ";
    EXPECT_EQ(firstDraws, (std::vector<std::string>{draw + "2)", draw + "2)", draw + "1)"}));
    // One upload per block: two full ones and the last of one instance.
    const std::vector<std::string> uploads = {
        RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 128, RecordingGl::ptr(), GL_STREAM_DRAW),
        RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 128, RecordingGl::ptr(), GL_STREAM_DRAW),
        RecordingGl::text("glBufferData", GL_ARRAY_BUFFER, 64, RecordingGl::ptr(), GL_STREAM_DRAW),
    };
    // Other buffers may be filled through glBufferData too, so the usage value picks out the
    // instance uploads.
    std::vector<std::string> streamed;
    for (const std::string& call : rec.callsOf("glBufferData"))
        if (call.find(std::to_string(GL_STREAM_DRAW)) != std::string::npos)
            streamed.push_back(call);
    EXPECT_EQ(streamed, uploads);
    // Each draw reads the world matrix from the start of its own buffer.
    const std::vector<GLuint> buffers = {feeder.getInstanceBuffer(0)->getGlName(), feeder.getInstanceBuffer(1)->getGlName(),
                                         feeder.getInstanceBuffer(2)->getGlName()};
    EXPECT_EQ(instanceBufferPerDraw(feeder), buffers);
    // The feeder is back at its first buffer with nothing pending, which is what lets the second
    // execution below reuse all three buffers without generating a name.
    EXPECT_EQ(feeder.getCurrentBufferIndex(), 0u);
    EXPECT_EQ(feeder.getInstanceCount(), 0u);

    rec.calls.clear();
    queue.execute(nullptr);
    EXPECT_EQ(feeder.getInstanceBufferCount(), 3u);
    EXPECT_TRUE(rec.callsOf("glGenBuffers").empty());
    EXPECT_EQ(rec.callsOf("glDrawElementsInstanced"), firstDraws);
}

TEST_F(GlesQueues, AMaximumBelowOneInstancePerBufferCountsAsOne)
{
    GlesShader* with = instanced(0);
    run(with, 2);
    queue.execute(nullptr);
    EXPECT_EQ(with->getDataFeeder().getInstanceBufferCount(), 2u);
    EXPECT_EQ(with->getDataFeeder().getInstancesPerBuffer(), 1u);
    const std::string draw = "glDrawElementsInstanced(4, 3, 5123, null, 1)";
    EXPECT_EQ(rec.callsOf("glDrawElementsInstanced"), (std::vector<std::string>{draw, draw}));
}

// The limit of 8 leaves room after the first run's single instance, yet the second draw still gets
// its own buffer, so two buffers exist at the end. The program is used once per run, while the
// constant buffer is bound once, ahead of the first use.
TEST_F(GlesQueues, TwoRunsOfOneShaderFeedItsPassDataOnceAndStartEachDrawOnAFreshBuffer)
{
    GlesShader* with = instanced(8);
    with->addConstantBuffer(0, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector());
    run(with, 1);
    run(with, 1);
    rec.calls.clear();
    queue.execute(nullptr);
    EXPECT_EQ(rec.callsOf("glBindBufferBase").size(), 1u);
    EXPECT_EQ(rec.callsOf("glUseProgram").size(), 2u);
    EXPECT_LT(rec.indexOf(rec.callsOf("glBindBufferBase")[0]), rec.indexOf(rec.callsOf("glUseProgram")[0]));
    ASSERT_EQ(with->getDataFeeder().getInstanceBufferCount(), 2u);
    EXPECT_EQ(queue.getPreparedShaderCount(), 1u);

    // A later execution prepares the shader again.
    rec.calls.clear();
    queue.execute(nullptr);
    EXPECT_EQ(rec.callsOf("glBindBufferBase").size(), 1u);
}

TEST_F(GlesQueues, EachInstanceHoldsTheTransposedWorldMatrixOfItsNode)
{
    GlesShader* with = instanced(4);
    Node* placed = NodeManager::getInstanceRef().create();
    placed->setPositionRelative(qvMaths::Vector(1.f, 2.f, 3.f));
    run(with, 2);
    // Must follow run(), which creates entity 1. Entity 0 keeps no parent and so is expected to
    // yield the identity matrix.
    queue.getEntity(1)->setParentNode(placed);
    // Being static, the vector can be used by the lambda without a capture. It also survives a
    // repeated run of the test, hence the clear().
    static std::vector<std::string> streamed;
    streamed.clear();
    // Copies the bytes during the call, because the text log does not show a buffer's contents.
    rec.behaviour.glBufferData = [](GLenum, GLsizeiptr size, const void* data, GLenum usage) {
        if (usage == GL_STREAM_DRAW)
            streamed.emplace_back(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    queue.execute(nullptr);
    ASSERT_EQ(streamed.size(), 1u);
    const std::string& bytes = streamed[0];
    ASSERT_EQ(bytes.size(), 128u);
    const qvMaths::Matrix identity;
    // The translation (1, 2, 3) makes the matrix differ from its transpose, so the last comparison
    // would catch a matrix uploaded as stored.
    const qvMaths::Matrix world = placed->getAbsoluteTransform().getTranspose();
    const qvMaths::Matrix stored = placed->getAbsoluteTransform();
    EXPECT_EQ(bytes.substr(0, 64), std::string(reinterpret_cast<const char*>(&identity.m[0][0]), 64));
    EXPECT_EQ(bytes.substr(64), std::string(reinterpret_cast<const char*>(&world.m[0][0]), 64));
    EXPECT_NE(bytes.substr(64), std::string(reinterpret_cast<const char*>(&stored.m[0][0]), 64));
    // Detached before the manager is killed, so the entity no longer refers to the node.
    queue.getEntity(1)->setParentNode(nullptr);
    NodeManager::kill();
}

// With no per-instance data there is no buffer to fill up, so all three instances go into one
// draw.
TEST_F(GlesQueues, AShaderWithoutInstanceSlotsDrawsWithoutInstanceBuffers)
{
    GlesShader* plain = shader({"POSITION"});
    run(plain, 3);
    queue.execute(nullptr);
    EXPECT_EQ(plain->getDataFeeder().getInstanceBufferCount(), 0u);
    EXPECT_EQ(rec.callsOf("glDrawElementsInstanced"),
              std::vector<std::string>{"glDrawElementsInstanced(4, 3, 5123, null, 3)"});
    EXPECT_TRUE(rec.callsOf("glVertexAttribDivisor(1").empty());
}

// An execution without records still counts as one, although it issues no GL call.
TEST_F(GlesQueues, AnEmptyBakeRunsNothing)
{
    rec.calls.clear();
    queue.execute(nullptr);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(queue.getPreparedShaderCount(), 0u);
    EXPECT_EQ(queue.getExecutionCount(), 1u);
}

// Undefined topologies, patch lists and unknown values fall back to triangles, and an unknown
// index format to 32-bit indices.
TEST_F(GlesQueues, TopologiesAndIndexFormatsMapToTheirGlEnums)
{
    struct Case
    {
        PRIMITIVE_TOPOLOGY topology;
        GLenum mode;
    };
    const Case cases[] = {
        {PRIMITIVE_TOPOLOGY_POINTLIST, GL_POINTS},
        {PRIMITIVE_TOPOLOGY_LINELIST, GL_LINES},
        {PRIMITIVE_TOPOLOGY_LINESTRIP, GL_LINE_STRIP},
        {PRIMITIVE_TOPOLOGY_TRIANGLELIST, GL_TRIANGLES},
        {PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, GL_TRIANGLE_STRIP},
        {PRIMITIVE_TOPOLOGY_LINELIST_ADJ, GL_LINES_ADJACENCY},
        {PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ, GL_LINE_STRIP_ADJACENCY},
        {PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ, GL_TRIANGLES_ADJACENCY},
        {PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ, GL_TRIANGLE_STRIP_ADJACENCY},
        {PRIMITIVE_TOPOLOGY_UNDEFINED, GL_TRIANGLES},
        {PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, GL_TRIANGLES},
        {static_cast<PRIMITIVE_TOPOLOGY>(7), GL_TRIANGLES},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glPrimitiveModeOf(c.topology), c.mode) << c.topology;
    EXPECT_EQ(glIndexTypeOf(UINT8), GL_UNSIGNED_BYTE);
    EXPECT_EQ(glIndexTypeOf(UINT16), GL_UNSIGNED_SHORT);
    EXPECT_EQ(glIndexTypeOf(UINT32), GL_UNSIGNED_INT);
    EXPECT_EQ(glIndexTypeOf(static_cast<INDEX_FORMAT>(9)), GL_UNSIGNED_INT);

    // A line strip without indices draws its vertices as arrays.
    GlesMesh* strip = mesh("strip", {{"POSITION", R32G32B32_FLOAT}}, 5, 0);
    strip->setTopology(PRIMITIVE_TOPOLOGY_LINESTRIP);
    ASSERT_TRUE(strip->load());
    // The draw command is given only an instance count; mesh, topology and vertex count come from
    // the manager's current mesh, which must be set first.
    GlesVaoManager::getInstanceRef().setCurrentMesh(strip);
    rec.calls.clear();
    GlesDrawCommand(1).execute();
    EXPECT_EQ(rec.callsOf("glDraw"), std::vector<std::string>{RecordingGl::text("glDrawArraysInstanced", GL_LINE_STRIP, 0, 5, 1)});
}

// The slot picks the texture unit and the kind of texture picks the bind target. Neither texture
// is loaded, so name 0 is bound; the plain buffer leaves no call at all.
TEST_F(GlesQueues, OnlyTexturesAreBoundAsShaderResources)
{
    GlesTexture cube;
    cube.setWidth(4);
    cube.setHeight(4);
    cube.prepareAsCubemap();
    GlesTexture flat;
    flat.setWidth(4);
    flat.setHeight(4);
    GlesBuffer buffer;
    rec.calls.clear();
    GlesShaderResourceCommand(&cube, 2).execute();
    GlesShaderResourceCommand(&flat, 0).execute();
    GlesShaderResourceCommand(&buffer, 1).execute();
    const std::vector<std::string> expected = {
        RecordingGl::text("glActiveTexture", GL_TEXTURE0 + 2), RecordingGl::text("glBindTexture", GL_TEXTURE_CUBE_MAP, 0),
        RecordingGl::text("glActiveTexture", GL_TEXTURE0), RecordingGl::text("glBindTexture", GL_TEXTURE_2D, 0)};
    EXPECT_EQ(rec.calls, expected);
}
