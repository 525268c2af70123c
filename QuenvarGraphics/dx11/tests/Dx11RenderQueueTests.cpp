/*
 * Checks how the Direct3D 11 render queue turns recorded render commands into device commands and
 * finally pixels. Some tests put records into a scripted strategy and render, then look for white
 * pixels; others pass a command list straight to translate and compare the result as lines of
 * text. Both rest on a map from entity to offset, which an instance slot copies into the shader's
 * instance buffers, so that a pixel or a buffer place tells which instance arrived there. Shaders
 * and meshes must exist before the commands that name them are recorded.
 */
#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/dx11/Dx11BindingCommands.h>
#include <QuenvarGraphics/dx11/Dx11InputCommands.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>
#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11PipelineCommands.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11RenderQueue.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

#include <testSupport/ScriptedRenderStrategy.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using qvTestSupport::bytesOf;
using qvTestSupport::meshAttribute;
using qvTestSupport::whitePixel;

namespace
{
    using Lines = std::vector<std::string>;

    // Each instance moves a small triangle by its own offset; b0 moves every instance of the shader.
    const char* const offsetVertex =
        "cbuffer Shift : register(b0) { float4 shift; };\n"
        "struct VertexInput { float3 position : POSITION; float4 offset : INSTANCE_OFFSET; };\n"
        "float4 main(VertexInput input) : SV_POSITION { return float4(input.position + input.offset.xyz + shift.xyz, 1.0); }\n";
    // Reads t0 through s0 and stays white whatever it reads.
    const char* const texturedPixel =
        "Texture2D tint : register(t0);\n"
        "SamplerState tintSampler : register(s0);\n"
        "float4 main() : SV_TARGET { return saturate(tint.Sample(tintSampler, float2(0.5, 0.5)) + float4(1.0, 1.0, 1.0, 1.0)); }\n";

    // A small triangle around the origin, counter-clockwise on the target as every back-end's default raster
    // state draws it, and its indices; the same corners the other way round.
    const std::vector<float> trianglePositions = {-0.05f, -0.05f, 0.5f, 0.05f, -0.05f, 0.5f, 0.f, 0.05f, 0.5f};
    // The second and third corners are exchanged, so the same indices 0, 1, 2 go round the
    // triangle in the other direction.
    const std::vector<float> clockwisePositions = {-0.05f, -0.05f, 0.5f, 0.f, 0.05f, 0.5f, 0.05f, -0.05f, 0.5f};
    const std::vector<uint16_t> triangleIndices = {0, 1, 2};
    // A larger one for the built-ins, facing the camera: position, normal, uv per vertex.
    const std::vector<float> litTriangle = {-0.5f, -0.5f, 1.f, 0.f, 0.f, -1.f, 0.f, 1.f, 0.5f, -0.5f, 1.f, 0.f, 0.f, -1.f, 1.f, 1.f,
                                            0.f,   0.5f,  1.f, 0.f, 0.f, -1.f, 0.5f, 0.f};
    // A texture of one colour, so that every sample reads it.
    const std::vector<unsigned char> tintTexels = [] {
        // Sixteen texels of four bytes make 64 bytes, enough for a 4 x 4 image with 16 bytes a
        // row.
        std::vector<unsigned char> texels;
        for (int i = 0; i < 16; ++i)
            texels.insert(texels.end(), {200, 100, 50, 255});
        return texels;
    }();

    // Writes the offset the test gave each entity (none: far off the target), and its position in the writes.
    class OffsetSlot : public ShaderInstanceCustomSlot
    {
    public:
        // Keeps a reference to the map and not a copy. The map must outlive the slot, and an
        // entity added to it later is still found, since the lookup happens when the data is
        // written.
        explicit OffsetSlot(const std::map<Entity*, std::array<float, 4>>& offsets) : m_offsets(offsets)
        {
            // Must be the semantic that offsetVertex declares for its per-instance input.
            _semanticName = "INSTANCE_OFFSET";
        }
        // Four floats of four bytes, the same size that fillDataBuffer copies.
        unsigned int getDataByteSize() override { return 16; }
        void fillDataBuffer(Entity* entity, void* destination) override
        {
            const auto offset = m_offsets.find(entity);
            // The default lies far outside the visible range of -1 to 1. The counter goes up on
            // every call, even when the map's value then replaces this one, so w numbers the
            // writes from 0 for entities that have no offset.
            std::array<float, 4> value = {10.f, 10.f, 0.f, static_cast<float>(writes++)};
            if (offset != m_offsets.end())
                value = offset->second;
            std::memcpy(destination, value.data(), sizeof(value));
        }

        unsigned int writes = 0;

    private:
        const std::map<Entity*, std::array<float, 4>>& m_offsets;
    };

    // Sixteen bytes per instance that the vertex stage does not read.
    class UnreadSlot : public ShaderInstanceCustomSlot
    {
    public:
        // Next to the 16-byte offset this makes an instance 32 bytes long, which calls for another
        // input layout while the picture stays the same.
        UnreadSlot() { _semanticName = "UNREAD"; }
        unsigned int getDataByteSize() override { return 16; }
        void fillDataBuffer(Entity*, void* destination) override { std::memset(destination, 0, 16); }
    };

    // A program that compiled once and is being compiled again.
    class ReloadingProgram : public Dx11Program
    {
    public:
        // Changes the state alone. The shader objects from the earlier compilation stay, so a test
        // can hold the program in the middle of a reload for as long as it needs.
        void markLoading() { _loadState = LOADING; }
        void markLoaded() { _loadState = LOADED; }
    };

    // Holds what the tests share: a queue that renders the scripted records, two programs with the
    // same vertex stage, and meshes that differ in which buffers they have. The offsets map
    // belongs here because every slot made by shader() refers to it.
    class Dx11RenderQueueTest : public qvTestSupport::Dx11Test
    {
    protected:
        void SetUp() override
        {
            Dx11Test::SetUp();
            queue = dynamic_cast<Dx11RenderQueue*>(RenderQueueManager::getInstanceRef().createOrRetrieve("Scripted"));
            ASSERT_NE(queue, nullptr) << "the factory makes Direct3D 11 render queues";
            // The queue is given the address of a fixture member, which is why TearDown takes it
            // back.
            queue->setRenderStrategy(&strategy);
            offsetProgram = compiled("Offsets", whitePixel);
            texturedProgram = compiled("Textured", texturedPixel);
            // Indexed and Vertices hold the same triangle, but the second has no indices, which
            // leads to the non-indexed draw. Bufferless is never filled, so it has no vertex
            // buffer to draw from.
            indexed = mesh("Indexed", bytesOf(triangleIndices), 3);
            vertices = mesh("Vertices", {}, 0);
            bufferless = MeshManager::getInstanceRef().createOrRetrieve("Bufferless");
        }

        void TearDown() override
        {
            // Detached first, so that the queue does not refer to the strategy while the base
            // fixture tears down.
            queue->setRenderStrategy(nullptr);
            Dx11Test::TearDown();
        }

        Program* compiled(const char* name, const char* pixel)
        {
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve(name);
            // Both programs share offsetVertex and so read the same vertex and instance inputs;
            // only the pixel stage differs.
            program->setFromMemory(qvTestSupport::sourcesOf(offsetVertex, pixel));
            EXPECT_TRUE(program->load()) << qvTestSupport::textOf(program->getLastCompilationResult().getErrorMessage());
            return program;
        }

        Dx11Mesh* mesh(const char* name, const qvMemory::BufferView<unsigned char>& indices, unsigned int indexCount,
                       const std::vector<float>& positions = trianglePositions)
        {
            auto* made = static_cast<Dx11Mesh*>(MeshManager::getInstanceRef().createOrRetrieve(name));
            // Three vertices with one attribute. An empty index view together with a count of 0
            // makes the mesh non-indexed.
            qvTestSupport::fillMesh(*made, name, {meshAttribute("POSITION", R32G32B32_FLOAT)}, {bytesOf(positions)}, 3, indices,
                                    qvGraphics::UINT16, indexCount);
            EXPECT_TRUE(made->load());
            return made;
        }

        // Offsets written per instance; the shift constant (b0) is 0 unless set.
        Dx11Shader* shader(const char* name, Program* program, unsigned int perBuffer = 256)
        {
            auto* made = dynamic_cast<Dx11Shader*>(ShaderManager::getInstanceRef().createOrRetrieve(name));
            made->setProgram(program);
            // Sets how many instances fit into one instance buffer. The translation must start a
            // fresh buffer when this number is reached, so small values bring out the splitting
            // with a handful of entities.
            made->setMaxInstancePerBuffer(perBuffer);
            // Buffer b0 is given four zeros, so that the shift added in the vertex stage leaves
            // every instance where its offset puts it.
            made->addConstantBuffer(0, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
            // The slot is handed over to the shader; the tests keep no pointer to it and do not
            // delete it.
            auto* slot = new OffsetSlot(offsets);
            made->addInstanceMemorySlot()->setAsCustom(slot);
            return made;
        }

        Entity* entity(float x = 10.f, float y = 10.f)
        {
            Entity* made = queue->addEntity();
            // Entered in the map under the entity's address. The defaults place the entity far off
            // the target, which suits tests that look at commands and not at pixels.
            offsets[made] = {x, y, 0.f, 0.f};
            return made;
        }

        // Appends to the strategy's records, which stay there from one render to the next until a
        // test replaces them.
        void record(const RenderCommand& command) { strategy.records.addCommand(command); }

        // One run: a change of shader and mesh, one prepare per entity, a draw.
        void run(Shader* with, Mesh* drawn, std::initializer_list<Entity*> entities)
        {
            // Shader and mesh are recorded even if the previous run used the same ones; leaving
            // out repeated bindings is the translation's work.
            record(RenderCommand::changeShader(with));
            record(RenderCommand::changeMesh(drawn));
            for (Entity* each : entities)
                record(RenderCommand::prepareInstance(each));
            record(RenderCommand::draw());
        }

        // Commands by what they do, with the names of the objects they bind; instance buffers by shader and
        // place in its list.
        std::string describe(const Dx11BaseCommand& command) const
        {
            // Tries each known command type in turn. A type not listed becomes "unknown", so it
            // makes a comparison of lines fail and does not vanish from the list.
            if (const auto* c = dynamic_cast<const Dx11SwitchShaderCommand*>(&command))
                return "shader " + qvTestSupport::textOf(qvMemory::String(c->shader->getResourceName()));
            if (const auto* c = dynamic_cast<const Dx11ConstantBufferCommand*>(&command))
                return "constants " + std::to_string(c->stage) + " b" + std::to_string(c->slot);
            if (const auto* c = dynamic_cast<const Dx11ShaderResourceCommand*>(&command))
                return "resource " + std::to_string(c->stage) + " t" + std::to_string(c->slot);
            if (const auto* c = dynamic_cast<const Dx11ChangeSamplerCommand*>(&command))
                return "sampler " + std::to_string(c->stage) + " s" + std::to_string(c->slot);
            // The buffer's name is followed by the bytes per instance: 16 with the offset slot
            // alone.
            if (const auto* c = dynamic_cast<const Dx11InstanceBufferCommand*>(&command))
                return "instances " + instanceBufferName(c->buffer) + " " + std::to_string(c->stride);
            if (const auto* c = dynamic_cast<const Dx11SwitchRenderableCommand*>(&command))
                return "mesh " + qvTestSupport::textOf(qvMemory::String(c->mesh->getResourceName()));
            if (const auto* c = dynamic_cast<const Dx11CheckLayoutCommand*>(&command))
                return "layout " + qvTestSupport::textOf(qvMemory::String(c->shader->getResourceName())) + " " +
                       qvTestSupport::textOf(qvMemory::String(c->mesh->getResourceName()));
            // Reads as count, instances and first instance: "indexed 3 x2 from 0" draws three
            // indices for two instances, beginning at the buffer's first.
            if (const auto* c = dynamic_cast<const Dx11DrawCommand*>(&command))
                return std::string(c->indexed ? "indexed " : "vertices ") + std::to_string(c->count) + " x" +
                       std::to_string(c->instanceCount) + " from " + std::to_string(c->startInstance);
            return "unknown";
        }

        Lines describe(const Dx11CommandList& commands) const
        {
            Lines lines;
            for (const Dx11BaseCommand* command : commands)
                lines.push_back(describe(*command));
            return lines;
        }

        // Finds a buffer by its address among the feeders of the shaders these tests use. "A#1" is
        // the second buffer of A, and "?" means that none of them owns it.
        std::string instanceBufferName(const Dx11Buffer* buffer) const
        {
            for (const char* name : {"A", "B", "L", "QUENVAR_EMPTY_SHADER"})
            {
                // A test need not have created every one of these shaders; those absent are passed
                // over.
                auto* owner = static_cast<Dx11Shader*>(ShaderManager::getInstanceRef().get(name));
                if (owner == nullptr)
                    continue;
                for (unsigned int i = 0; i < owner->getFeeder().getBufferCount(); ++i)
                    if (owner->getFeeder().getBuffer(i) == buffer)
                        return std::string(name) + "#" + std::to_string(i);
            }
            return "?";
        }

        // Renders the scripted records onto a cleared off-screen target and reads it back.
        void renderOnTarget(qvTestSupport::OffscreenTarget& target, const std::string& artifact)
        {
            // Binding comes first, so that the queue draws onto this target.
            target.bind();
            queue->render(nullptr);
            // 64 * 64 pixels of four bytes. A failure here ends this helper only; the calling test
            // goes on to its own checks.
            ASSERT_EQ(target.readAndSave(artifact).size(), 64u * 64 * 4);
        }

        // All four channels have to match, so a background with alpha 0 does not pass for white.
        static bool white(const std::vector<unsigned char>& pixel) { return pixel == std::vector<unsigned char>{255, 255, 255, 255}; }

        qvTestSupport::ScriptedRenderStrategy strategy;
        Dx11RenderQueue* queue = nullptr;
        // The slots read this while rendering, so an entry has to be in place before the render or
        // translation that uses its entity.
        std::map<Entity*, std::array<float, 4>> offsets;
        Program* offsetProgram = nullptr;
        Program* texturedProgram = nullptr;
        Dx11Mesh* indexed = nullptr;
        Dx11Mesh* vertices = nullptr;
        Mesh* bufferless = nullptr;
    };

    TEST_F(Dx11RenderQueueTest, TheDefaultRenderQueueIsADirect3D11Queue)
    {
        // The test does not create this queue: it already exists under its default name and must
        // be of the same kind as those made on request.
        RenderQueue* fallback = RenderQueueManager::getInstanceRef().get(RenderQueueManager::DEFAULT_RENDER_QUEUE);
        ASSERT_NE(fallback, nullptr);
        EXPECT_NE(dynamic_cast<Dx11RenderQueue*>(fallback), nullptr);
    }

    TEST_F(Dx11RenderQueueTest, EveryInstanceOfEveryRunIsDrawnAtItsOwnOffset)
    {
        // A is used in two separate runs and B in the one between them, so returning to a shader
        // is covered as well as switching away from it.
        Dx11Shader* a = shader("A", offsetProgram);
        Dx11Shader* b = shader("B", texturedProgram);
        // Two runs of A around one of B: A's second run continues in A's buffer, written once per render.
        run(a, indexed, {entity(-0.5f, 0.5f), entity(0.f, 0.5f)});
        run(b, vertices, {entity(0.5f, 0.5f)});
        run(a, vertices, {entity(-0.5f, -0.5f), entity(0.5f, -0.5f)});

        // The second frame renders the same records again. It would go wrong if instances were
        // added behind those of the first frame and not written from the start.
        for (int frame = 0; frame < 2; ++frame)
        {
            qvTestSupport::OffscreenTarget target(device, context);
            renderOnTarget(target, "Dx11QueueRuns" + std::to_string(frame));
            // An offset becomes a pixel by (x + 1) * 32 and (1 - y) * 32 on the 64 x 64 target. So
            // (-0.5, 0.5) lands at (16, 16) and (0.5, -0.5) at (48, 48).
            EXPECT_TRUE(white(target.pixel(16, 16))) << frame;
            EXPECT_TRUE(white(target.pixel(32, 16))) << frame;
            EXPECT_TRUE(white(target.pixel(48, 16))) << frame;
            EXPECT_TRUE(white(target.pixel(16, 48))) << frame;
            EXPECT_TRUE(white(target.pixel(48, 48))) << frame;
            EXPECT_FALSE(white(target.pixel(32, 48))) << frame << ": nothing was placed there";
            EXPECT_FALSE(white(target.pixel(32, 32))) << frame;
        }
        // One bake for each of the two renders.
        EXPECT_EQ(queue->getBakeCount(), 2u);
        // The four instances of A's two runs fit into one buffer of 256.
        EXPECT_EQ(a->getFeeder().getBufferCount(), 1u);
        EXPECT_EQ(a->getFeeder().getInstanceCount(), 0u) << "writing closed after each render";
    }

    TEST_F(Dx11RenderQueueTest, DrawsWithoutAPassCullAsTheDefaultRasterStateSays)
    {
        // The renderer's default raster state culls back faces and takes counter-clockwise ones for the front,
        // on this back-end as on the others.
        Dx11Mesh* clockwise = mesh("Clockwise", bytesOf(triangleIndices), 3, clockwisePositions);
        Dx11Shader* a = shader("A", offsetProgram);
        // The two windings stand side by side at pixels (16, 32) and (48, 32), so a single picture
        // shows which one is culled.
        run(a, indexed, {entity(-0.5f, 0.f)});
        run(a, clockwise, {entity(0.5f, 0.f)});
        qvTestSupport::OffscreenTarget target(device, context);
        renderOnTarget(target, "Dx11QueueWindings");
        EXPECT_TRUE(white(target.pixel(16, 32))) << "counter-clockwise";
        EXPECT_FALSE(white(target.pixel(48, 32))) << "clockwise";
    }

    TEST_F(Dx11RenderQueueTest, BakedListsTranslateToTheirCommands)
    {
        // Texture and sampler receive no data: the commands are described and compared here, not
        // executed.
        auto* texture = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve("tint"));
        Sampler* sampler = SamplerManager::getInstanceRef().createOrRetrieve("tint");
        // Lives on the stack, outside the program manager. A shader that uses it has to let go of
        // it before this test ends.
        ReloadingProgram reloading;
        reloading.setFromMemory(qvTestSupport::sourcesOf(offsetVertex, whitePixel));
        ASSERT_TRUE(reloading.load());
        // Marked as loading after a successful compilation, so the shader objects exist and only
        // the state stands in the way of drawing.
        reloading.markLoading();

        // Stages are printed as the numbers of their enumerators, so the expected lines are built
        // in the same way.
        const std::string vertex = std::to_string(VERTEX_SHADER);
        const std::string pixel = std::to_string(PIXEL_SHADER);
        // Used for B too, because both shaders have their one constant buffer at b0 and only the
        // vertex stage reads it.
        const std::string bindA = "constants " + vertex + " b0";
        // Records: A, B and L change the shader (L's program is being compiled again), Indexed, Vertices and
        // Bufferless the mesh; "e" prepares a new entity, "draw" draws.
        const struct
        {
            const char* name;
            // Instances per buffer. With 2, a third instance has to open a second buffer; with
            // 256, a whole case fits into one.
            unsigned int perBuffer;
            Lines records;
            Lines expected;
        } cases[] = {
            {"OneRunBindsTheShaderItsFirstInstanceBufferAndTheMesh",
             256,
             {"A", "Indexed", "e", "e", "draw"},
             {"shader A", bindA, "instances A#0 16", "mesh Indexed", "layout A Indexed", "indexed 3 x2 from 0"}},
            {"ASecondRunOfTheShaderStartsPastTheFirstOne",
             256,
             {"A", "Indexed", "e", "e", "draw", "A", "Vertices", "e", "draw"},
             {"shader A", bindA, "instances A#0 16", "mesh Indexed", "layout A Indexed", "indexed 3 x2 from 0", "shader A", "mesh Vertices",
              "layout A Vertices", "vertices 3 x1 from 2"}},
            {"AFullBufferDrawsAndTheNextInstanceGoesToAFreshOne",
             2,
             {"A", "Indexed", "e", "e", "e", "draw"},
             {"shader A", bindA, "instances A#0 16", "mesh Indexed", "layout A Indexed", "indexed 3 x2 from 0", "instances A#1 16",
              "layout A Indexed", "indexed 3 x1 from 0"}},
            {"ARunEndingOnAFullBufferDrawsOnceAndTheNextRunStartsTheFreshBuffer",
             2,
             {"A", "Indexed", "e", "e", "draw", "A", "Vertices", "e", "draw"},
             {"shader A", bindA, "instances A#0 16", "mesh Indexed", "layout A Indexed", "indexed 3 x2 from 0", "shader A", "mesh Vertices",
              "instances A#1 16", "layout A Vertices", "vertices 3 x1 from 0"}},
            {"AnotherShaderBindsItsOwnBindingsAndBuffer",
             256,
             {"A", "Indexed", "e", "draw", "B", "Indexed", "e", "draw", "A", "Indexed", "e", "draw"},
             {"shader A", bindA, "instances A#0 16", "mesh Indexed", "layout A Indexed", "indexed 3 x1 from 0", "shader B", bindA,
              "resource " + pixel + " t0", "sampler " + pixel + " s0", "instances B#0 16", "mesh Indexed", "layout B Indexed",
              "indexed 3 x1 from 0", "shader A", bindA, "instances A#0 16", "mesh Indexed", "layout A Indexed", "indexed 3 x1 from 1"}},
            {"AProgramNotReadyDrawsWithTheEmptyShaderWhichHasNoInstanceBuffer",
             256,
             {"L", "Indexed", "e", "draw"},
             {"shader QUENVAR_EMPTY_SHADER", "mesh Indexed", "layout QUENVAR_EMPTY_SHADER Indexed", "indexed 3 x1 from 0"}},
            {"DrawsWithoutAMeshOrItsVertexBuffersAreSkippedButTheirInstancesCount",
             256,
             {"A", "e", "draw", "Bufferless", "e", "draw", "Indexed", "e", "draw"},
             {"shader A", bindA, "instances A#0 16", "mesh Bufferless", "mesh Indexed", "layout A Indexed", "indexed 3 x1 from 2"}},
        };
        for (const auto& c : cases)
        {
            // Made anew for each case and erased at its end, so that every case starts with a
            // feeder whose first buffer is number 0.
            Dx11Shader* a = shader("A", offsetProgram, c.perBuffer);
            Dx11Shader* b = shader("B", texturedProgram, c.perBuffer);
            // Only B has a texture and a sampler, so only a switch to B may yield resource and
            // sampler commands.
            b->addTexture(texture, 0, 0);
            b->addSampler(sampler, 0, 0);
            Dx11Shader* loading = shader("L", &reloading, c.perBuffer);
            RenderCommandQueue baked;
            // A step other than "e" or "draw" is looked up as a shader first and as a mesh second,
            // so no shader may share its name with a mesh used here.
            for (const std::string& step : c.records)
            {
                if (step == "e")
                    baked.addCommand(RenderCommand::prepareInstance(entity()));
                else if (step == "draw")
                    baked.addCommand(RenderCommand::draw());
                else if (Shader* named = ShaderManager::getInstanceRef().get(step.c_str()))
                    baked.addCommand(RenderCommand::changeShader(named));
                else
                    baked.addCommand(RenderCommand::changeMesh(MeshManager::getInstanceRef().get(step.c_str())));
            }
            // With two instances a buffer, "e", "e", "e", "draw" gives a draw of 2 when A#0 is
            // full, then A#1, the layout check again and a draw of 1. In the last case two draws
            // are skipped, yet their instances keep places 0 and 1, so the final draw starts from
            // 2.
            EXPECT_EQ(describe(queue->translate(baked)), c.expected) << c.name;
            EXPECT_EQ(a->getFeeder().getInstanceCount(), 0u) << c.name << ": writing is closed after the translation";
            // Takes the stack program away from the shader before the shader is erased, so that no
            // pointer to it stays behind.
            loading->setProgram(nullptr);
            for (const char* name : {"A", "B", "L"})
                ShaderManager::getInstanceRef().erase(name);
        }
    }

    TEST_F(Dx11RenderQueueTest, ThreeHundredInstancesSplitIntoTwoDrawsOf256And44)
    {
        // Uses the helper's default of 256 instances per buffer.
        Dx11Shader* a = shader("A", offsetProgram);
        RenderCommandQueue baked;
        baked.addCommand(RenderCommand::changeShader(a));
        baked.addCommand(RenderCommand::changeMesh(indexed));
        // These entities come straight from the queue and are not in the offsets map, so the slot
        // writes its default value with the running number in w.
        for (int i = 0; i < 300; ++i)
            baked.addCommand(RenderCommand::prepareInstance(queue->addEntity()));
        baked.addCommand(RenderCommand::draw());

        EXPECT_EQ(describe(queue->translate(baked)),
                  (Lines{"shader A", "constants 0 b0", "instances A#0 16", "mesh Indexed", "layout A Indexed", "indexed 3 x256 from 0",
                         "instances A#1 16", "layout A Indexed", "indexed 3 x44 from 0"}));
        // Each instance's values went to its place in its buffer: the slot numbers its writes in w.
        ASSERT_EQ(a->getFeeder().getBufferCount(), 2u);
        // Reads both buffers back from the device, which checks the stored bytes as well as the
        // commands.
        for (unsigned int buffer = 0; buffer < 2; ++buffer)
        {
            const std::vector<unsigned char> bytes = qvTestSupport::readBufferBack(device, context, a->getFeeder().getBuffer(buffer)->getApiBuffer());
            // Each buffer has its full size of 256 * 16 = 4096 bytes, even the second one with its
            // 44 instances.
            ASSERT_EQ(bytes.size(), 256u * 16) << buffer;
            // Places past the 44th of the second buffer were not written in this test, so they are
            // not compared.
            const unsigned int written = buffer == 0 ? 256 : 44;
            for (unsigned int i = 0; i < written; ++i)
            {
                float w = 0.f;
                // The fourth float starts at byte 12 of each 16-byte instance. For instance 3 of
                // the second buffer that is byte 60, and the number expected there is 256 + 3 =
                // 259.
                std::memcpy(&w, bytes.data() + i * 16 + 12, 4);
                EXPECT_EQ(w, static_cast<float>(buffer * 256 + i)) << buffer << " " << i;
            }
        }
    }

    TEST_F(Dx11RenderQueueTest, RunsCrossingFullBuffersWriteEveryEntityOnceAtItsOwnPlace)
    {
        // Four instances per buffer: a run of ten fills two buffers and half a third, and a run of three more
        // ends that one and opens a fourth. Entity j's offset holds j, so each place shows whose instance it got.
        Dx11Shader* a = shader("A", offsetProgram, 4);
        std::vector<Entity*> entities;
        // The number goes into x, the first float of the instance, where it is read back below.
        for (int j = 0; j < 13; ++j)
            entities.push_back(entity(static_cast<float>(j), 0.f));
        RenderCommandQueue baked;
        baked.addCommand(RenderCommand::changeShader(a));
        baked.addCommand(RenderCommand::changeMesh(indexed));
        for (int j = 0; j < 10; ++j)
            baked.addCommand(RenderCommand::prepareInstance(entities[j]));
        baked.addCommand(RenderCommand::draw());
        baked.addCommand(RenderCommand::changeShader(a));
        baked.addCommand(RenderCommand::changeMesh(vertices));
        for (int j = 10; j < 13; ++j)
            baked.addCommand(RenderCommand::prepareInstance(entities[j]));
        baked.addCommand(RenderCommand::draw());

        // Buffers 0 and 1 take entities 0 to 7, and buffer 2 takes 8 and 9. The second run finds
        // two places left there, hence "x2 from 2" for 10 and 11 without binding the buffer again,
        // and then opens buffer 3 for entity 12.
        EXPECT_EQ(describe(queue->translate(baked)),
                  (Lines{"shader A", "constants 0 b0", "instances A#0 16", "mesh Indexed", "layout A Indexed", "indexed 3 x4 from 0",
                         "instances A#1 16", "layout A Indexed", "indexed 3 x4 from 0", "instances A#2 16", "layout A Indexed",
                         "indexed 3 x2 from 0", "shader A", "mesh Vertices", "layout A Vertices", "vertices 3 x2 from 2",
                         "instances A#3 16", "layout A Vertices", "vertices 3 x1 from 0"}));
        ASSERT_EQ(a->getFeeder().getBufferCount(), 4u);
        for (unsigned int buffer = 0; buffer < 4; ++buffer)
        {
            const std::vector<unsigned char> bytes = qvTestSupport::readBufferBack(device, context, a->getFeeder().getBuffer(buffer)->getApiBuffer());
            ASSERT_EQ(bytes.size(), 4u * 16) << buffer;
            // Stops after the thirteenth entity, so in the last buffer only place 0 is compared.
            for (unsigned int place = 0; place < 4 && buffer * 4 + place < 13; ++place)
            {
                // No entity has a negative number, so the starting value cannot pass for one that
                // was read.
                float x = -1.f;
                std::memcpy(&x, bytes.data() + place * 16, 4);
                EXPECT_EQ(x, static_cast<float>(buffer * 4 + place)) << "buffer " << buffer << ", place " << place;
            }
        }
    }

    TEST_F(Dx11RenderQueueTest, EveryDrawSetsTheLayoutOfItsMeshAndProgramAsTheyAreWhenItRenders)
    {
        // A mesh of this test's own, because the last case gives it another layout.
        Dx11Mesh* changing = mesh("Changing", bytesOf(triangleIndices), 3);
        Dx11Shader* a = shader("A", offsetProgram);
        // B shares A's program: a new instance slot of B drops the program's layouts between A's two runs.
        Dx11Shader* b = shader("B", offsetProgram);
        run(a, changing, {entity(-0.5f, 0.5f)});
        run(b, changing, {entity(0.f, 0.5f)});
        run(a, changing, {entity(0.5f, 0.5f)});
        Dx11LayoutManager& layouts = Dx11LayoutManager::getInstanceRef();
        // IAGetInputLayout adds a reference, which the smart pointer gives back on return. The
        // address is therefore good for comparing only.
        const auto bound = [this] {
            ComPtr<ID3D11InputLayout> layout;
            context->IAGetInputLayout(layout.GetAddressOf());
            return layout.Get();
        };

        const struct
        {
            const char* name;
            // A plain function pointer is enough, as the lambdas below capture nothing. The
            // changes add up: the last case still has the slot added by the third.
            void (*change)(Dx11Mesh& mesh, Dx11Shader& second);
        } cases[] = {
            {"TheFirstRender", [](Dx11Mesh&, Dx11Shader&) {}},
            {"NothingChanged", [](Dx11Mesh&, Dx11Shader&) {}},
            {"TheSecondShaderGainsAnInstanceSlot", [](Dx11Mesh&, Dx11Shader& second) { second.addInstanceMemorySlot()->setAsCustom(new UnreadSlot); }},
            {"TheMeshTakesAnotherLayout",
             [](Dx11Mesh& mesh, Dx11Shader&) {
                 // Edits a copy and sets it back. The added attribute has an explicit offset of 0,
                 // so it overlays bytes that the vertices already have and needs no new data.
                 MeshInputLayout layout = mesh.getInputLayout();
                 layout.addAttribute(meshAttribute("UNUSED", R32G32_FLOAT, 0, 0));
                 mesh.setInputLayout(layout);
             }},
        };
        // Each layout set so far stays alive here, so that no later one can take its address.
        std::vector<ComPtr<ID3D11InputLayout>> earlier;
        // The three runs are recorded once, above; every case renders the same records against the
        // changed mesh or shader.
        for (const auto& c : cases)
        {
            c.change(*changing, *b);
            qvTestSupport::OffscreenTarget target(device, context);
            renderOnTarget(target, std::string("Dx11QueueLayout") + c.name);
            // Looked up for A because A's second run draws last, so its layout is the one left
            // bound.
            ID3D11InputLayout* current = layouts.findInputLayout(changing->getInputLayout(), *a);
            ASSERT_NE(current, nullptr) << c.name;
            // The device's own state and the manager's note of the last bound layout must agree,
            // or a later draw could take a layout for bound when it is not.
            EXPECT_EQ(bound(), current) << c.name;
            EXPECT_EQ(layouts.getLastBoundLayout(), current) << c.name;
            // The first case has nothing earlier to compare with and counts as different. After
            // that, only the render without any change may find the same layout object.
            const bool same = !earlier.empty() && earlier.back().Get() == current;
            EXPECT_EQ(same, std::string(c.name) == "NothingChanged") << c.name;
            earlier.emplace_back(current);
            EXPECT_TRUE(white(target.pixel(16, 16))) << c.name;
            EXPECT_TRUE(white(target.pixel(32, 16))) << c.name;
            EXPECT_TRUE(white(target.pixel(48, 16))) << c.name;
        }
    }

    TEST_F(Dx11RenderQueueTest, AfterTheDeviceStateIsClearedTheNextDrawBindsItsLayoutAgain)
    {
        Dx11Shader* a = shader("A", offsetProgram);
        run(a, indexed, {entity(0.f, 0.f)});
        qvTestSupport::OffscreenTarget target(device, context);
        renderOnTarget(target, "Dx11QueueBeforeClearedState");
        ASSERT_TRUE(white(target.pixel(32, 32)));
        ASSERT_NE(Dx11LayoutManager::getInstanceRef().getLastBoundLayout(), nullptr);

        // The release path clears the context's state; the same draw afterwards must set its layout again.
        renderer->prepareForRelease();
        // The note of the bound layout has to go together with the device state. If it stayed, the
        // next draw of the same layout would appear to need no binding.
        EXPECT_EQ(Dx11LayoutManager::getInstanceRef().getLastBoundLayout(), nullptr);
        // Clearing the context's state also unbinds its render targets, so the target is bound
        // again before the second render.
        target.bind();
        queue->render(nullptr);
        ASSERT_EQ(target.readAndSave("Dx11QueueAfterClearedState").size(), 64u * 64 * 4);
        ComPtr<ID3D11InputLayout> bound;
        context->IAGetInputLayout(bound.GetAddressOf());
        // Compares the layout that the device holds with the one kept for this mesh and shader, so
        // the pixel below is not the only evidence.
        EXPECT_EQ(bound.Get(), Dx11LayoutManager::getInstanceRef().findInputLayout(indexed->getInputLayout(), *a));
        EXPECT_TRUE(white(target.pixel(32, 32)));
    }

    TEST_F(Dx11RenderQueueTest, AMatrixVertexAttributeIsReadRowByRowFromEveryVertex)
    {
        // Each vertex carries a position and a four-row matrix whose last row moves it: 76 bytes a vertex,
        // which the layout computes from the matrix's four slots.
        const char* const matrixVertex =
            "cbuffer Shift : register(b0) { float4 shift; };\n"
            "struct VertexInput { float3 position : POSITION; float4 row0 : TRANSFORM0; float4 row1 : TRANSFORM1;\n"
            "                     float4 row2 : TRANSFORM2; float4 row3 : TRANSFORM3; float4 offset : INSTANCE_OFFSET; };\n"
            "float4 main(VertexInput input) : SV_POSITION {\n"
            "    float3 scaled = float3(input.position.x * input.row0.x, input.position.y * input.row1.y, input.position.z * input.row2.z);\n"
            "    return float4(scaled + input.row3.xyz + input.offset.xyz + shift.xyz, 1.0);\n"
            "}\n";
        Program* program = ProgramManager::getInstanceRef().createOrRetrieve("MatrixRows");
        program->setFromMemory(qvTestSupport::sourcesOf(matrixVertex, whitePixel));
        ASSERT_TRUE(program->load()) << qvTestSupport::textOf(program->getLastCompilationResult().getErrorMessage());
        std::vector<float> vertexData;
        for (size_t v = 0; v < 3; ++v)
        {
            // Three floats of position are followed by sixteen of matrix: 19 floats of four bytes
            // for each vertex.
            vertexData.insert(vertexData.end(), trianglePositions.begin() + 3 * v, trianglePositions.begin() + 3 * v + 3);
            // Identity rows, then the move to the upper right quarter of the target.
            vertexData.insert(vertexData.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1});
        }
        auto* moved = static_cast<Dx11Mesh*>(MeshManager::getInstanceRef().createOrRetrieve("MatrixRows"));
        qvTestSupport::fillMesh(*moved, "MatrixRows",
                                {meshAttribute("POSITION", R32G32B32_FLOAT),
                                 meshAttribute("TRANSFORM", R32G32B32A32_FLOAT, 0, MeshInputLayoutAttribute::AUTOMATIC_OFFSET, 4)},
                                {bytesOf(vertexData)}, 3, bytesOf(triangleIndices), qvGraphics::UINT16, 3);
        ASSERT_TRUE(moved->load());
        // 12 bytes of position and four rows of 16. Counting the matrix as a single row would give
        // 28, and every vertex after the first would be read from the wrong place.
        ASSERT_EQ(moved->getVertexBufferStride(0), 76u);

        // The instance offset is zero, so the move seen in the picture comes from the matrix's
        // last row.
        run(shader("A", program), moved, {entity(0.f, 0.f)});
        qvTestSupport::OffscreenTarget target(device, context);
        renderOnTarget(target, "Dx11QueueMatrixAttribute");
        // The triangle lies around (0.5, 0.5): pixel (48, 16); nothing at the middle, where it would lie unmoved.
        EXPECT_TRUE(white(target.pixel(48, 16)));
        EXPECT_FALSE(white(target.pixel(32, 32)));
        // Counting pixels catches a triangle stretched by misread rows, which could still pass
        // both checks above. A side of 0.1 spans 3.2 of the 64 pixels, and half of 3.2 * 3.2 is
        // about 5.
        size_t covered = 0;
        for (unsigned int y = 0; y < 64; ++y)
            for (unsigned int x = 0; x < 64; ++x)
                covered += white(target.pixel(x, y)) ? 1 : 0;
        // A 0.1 x 0.1 triangle on a 64 x 64 target: about 5 pixels, all near (48, 16).
        EXPECT_GT(covered, 0u);
        EXPECT_LT(covered, 20u);
    }

    TEST_F(Dx11RenderQueueTest, AShaderWhoseProgramIsLoadingDrawsNothingUntilItIsReady)
    {
        ReloadingProgram reloading;
        reloading.setFromMemory(qvTestSupport::sourcesOf(offsetVertex, whitePixel));
        ASSERT_TRUE(reloading.load());
        Dx11Shader* a = shader("A", &reloading);
        // Recorded once while the program is ready. The choice of what to draw with has to be made
        // at each render, from the state the program has then.
        run(a, indexed, {entity(0.f, 0.f)});
        const struct
        {
            bool loading;
            bool drawn;
        } cases[] = {{true, false}, {false, true}};
        // The loading case comes first, so the second shows that drawing starts by itself once the
        // state changes, with nothing recorded again.
        for (const auto& c : cases)
        {
            if (c.loading)
                reloading.markLoading();
            else
                reloading.markLoaded();
            qvTestSupport::OffscreenTarget target(device, context);
            renderOnTarget(target, c.loading ? "Dx11QueueLoadingProgram" : "Dx11QueueLoadedProgram");
            EXPECT_EQ(white(target.pixel(32, 32)), c.drawn) << c.loading;
            // While the program is loading, the empty shader's program must be the one set, which
            // is why the run leaves no white pixel.
            EXPECT_EQ(Dx11PassUtils::getInstanceRef().getLastProgram(),
                      c.loading ? ShaderManager::getInstanceRef().get(ShaderManager::DEFAULT_EMPTY_SHADER)->getProgram() : &reloading);
        }
        // The program is a local variable and ends with this test. Both the shader and the pass
        // utilities, which remember the last program set, are made to let go of it first.
        a->setProgram(nullptr);
        Dx11PassUtils::getInstanceRef().setProgram(nullptr);
    }

    TEST_F(Dx11RenderQueueTest, EveryBuiltInShaderDrawsItsKnownColour)
    {
        // Attribute names of the mesh's own, which the layout names as its position, normal and uv.
        auto* lit = static_cast<Dx11Mesh*>(MeshManager::getInstanceRef().createOrRetrieve("Lit"));
        // Position, normal and uv take 3 + 3 + 2 = 8 floats a vertex, which is how litTriangle is
        // laid out.
        qvTestSupport::fillMesh(*lit, "Lit", {meshAttribute("pos", R32G32B32_FLOAT), meshAttribute("nrm", R32G32B32_FLOAT), meshAttribute("uv", R32G32_FLOAT)},
                                {bytesOf(litTriangle)}, 3, bytesOf(triangleIndices), qvGraphics::UINT16, 3);
        // The attribute names are set on a copy that is then given back to the mesh, before the
        // mesh loads.
        MeshInputLayout layout = lit->getInputLayout();
        layout.setPositionAttributeName("pos");
        layout.setNormalAttributeName("nrm");
        layout.setTexCoordAttributeName("uv");
        lit->setInputLayout(layout);
        ASSERT_TRUE(lit->load());
        // x and y straight to the target, depth inside the range.
        Camera* flat = CameraManager::getInstanceRef().createOrRetrieve("Flat");
        // A height of 2 with an aspect ratio of 1 covers -1 to 1 in x and y, so the mesh
        // coordinates become target coordinates directly. The triangle's depth of 1 lies between
        // 0.1 and 10.
        flat->setProjectionType(ORTHOGRAPHIC);
        flat->setOrthographicHeight(2.f);
        flat->setAspectRatio(1.f);
        flat->setNear(0.1f);
        flat->setFar(10.f);
        CameraManager::getInstanceRef().setActiveRenderCam(flat);
        auto* tint = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve("BuiltInTint"));
        tint->setWidth(4);
        tint->setHeight(4);
        tint->setMips(1);
        // With gamma correction on, sampling would decode the bytes and 200 would no longer read
        // as 200 / 255.
        tint->setGammaCorrected(false);
        // Four texels of four bytes give 16 bytes a row, and four rows give 64.
        tint->addCpuDataSlice(bytesOf(tintTexels), 0, 16, 64);
        ASSERT_TRUE(tint->load());

        // Lit ones: ambient 0.5 plus the diffuse light times the cosine between the normal and the light,
        // 1/sqrt(3); textured ones multiply by the texture's (200, 100, 50) / 255.
        const struct
        {
            // Unlit grey is 0.5 * 255, rounded to 128, and half the texture's colour is (100, 50,
            // 25). The lit factor of 186 / 255, about 0.73, turns (200, 100, 50) into (146, 73,
            // 36). The empty shader is expected to leave the background as it was.
            qvMemory::StringView shader;
            std::vector<int> centre;
        } cases[] = {
            {ShaderManager::DEFAULT_EMPTY_SHADER, {0, 0, 0, 0}},
            {ShaderManager::DEFAULT_POSITION_SHADER, {128, 128, 128, 255}},
            {ShaderManager::DEFAULT_NORMAL_SHADER, {186, 186, 186, 255}},
            {ShaderManager::DEFAULT_UV_SHADER, {100, 50, 25, 255}},
            {ShaderManager::DEFAULT_UV_NORMAL_SHADER, {146, 73, 36, 255}},
        };
        for (const auto& c : cases)
        {
            const std::string name = qvTestSupport::textOf(qvMemory::String(c.shader));
            Shader* builtIn = ShaderManager::getInstanceRef().get(c.shader);
            ASSERT_NE(builtIn, nullptr) << name;
            // Checked before drawing, because a program that is not ready would be replaced by the
            // empty shader and the colour below would then mislead.
            ASSERT_TRUE(builtIn->getProgram() != nullptr && builtIn->getProgram()->isReadyForRendering()) << name << " compiles";
            // Only a built-in that already has a texture at this place gets the test's own.
            if (builtIn->getTexture(0, 0) != nullptr)
                builtIn->setTexture(tint, 0, 0);
            // Starts with empty records, or the runs of the earlier built-ins would be drawn again
            // with this one.
            strategy.records = RenderCommandQueue();
            // The entity's default offset has no effect here: only the slot that shader() adds
            // reads it, and the built-ins do not come from there.
            run(builtIn, lit, {entity()});
            qvTestSupport::OffscreenTarget target(device, context);
            renderOnTarget(target, "Dx11BuiltIn_" + name);
            // Pixel (32, 36) lies slightly below the middle, at about (0, -0.14), well inside the
            // triangle, which reaches from -0.5 to 0.5 in y. The tolerance of 2 allows for
            // rounding in lighting and sampling.
            for (unsigned int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(target.pixel(32, 36)[channel], c.centre[channel], 2) << name << " channel " << channel;
            // Pixel (4, 4) is near the upper left corner, where the triangle does not reach, so it
            // must keep the cleared value in all four channels.
            EXPECT_EQ(target.pixel(4, 4), (std::vector<unsigned char>{0, 0, 0, 0})) << name << ": outside the triangle";
        }
    }
}
