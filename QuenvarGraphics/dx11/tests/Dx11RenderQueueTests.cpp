#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/ConstantBuffer.h>
#include <QuenvarGraphics/Entity.h>
#include <QuenvarGraphics/MeshManager.h>
#include <QuenvarGraphics/ProgramManager.h>
#include <QuenvarGraphics/RenderQueueManager.h>
#include <QuenvarGraphics/RenderStrategy.h>
#include <QuenvarGraphics/SamplerManager.h>
#include <QuenvarGraphics/ShaderCustomSlots.h>
#include <QuenvarGraphics/ShaderManager.h>
#include <QuenvarGraphics/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/TextureManager.h>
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

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using qvTestSupport::bytesOf;
using qvTestSupport::meshAttribute;

namespace
{
    using Lines = std::vector<std::string>;

    // Each instance moves a small triangle by its own offset; b0 moves every instance of the shader.
    const char* const offsetVertex =
        "cbuffer Shift : register(b0) { float4 shift; };\n"
        "struct VertexInput { float3 position : POSITION; float4 offset : INSTANCE_OFFSET; };\n"
        "float4 main(VertexInput input) : SV_POSITION { return float4(input.position + input.offset.xyz + shift.xyz, 1.0); }\n";
    const char* const whitePixel = "float4 main() : SV_TARGET { return float4(1.0, 1.0, 1.0, 1.0); }\n";
    // Reads t0 through s0 and stays white whatever it reads.
    const char* const texturedPixel =
        "Texture2D tint : register(t0);\n"
        "SamplerState tintSampler : register(s0);\n"
        "float4 main() : SV_TARGET { return saturate(tint.Sample(tintSampler, float2(0.5, 0.5)) + float4(1.0, 1.0, 1.0, 1.0)); }\n";

    // A small triangle around the origin, clockwise on the target; its indices, and the same as a strip.
    const std::vector<float> trianglePositions = {-0.05f, -0.05f, 0.5f, 0.f, 0.05f, 0.5f, 0.05f, -0.05f, 0.5f};
    const std::vector<uint16_t> triangleIndices = {0, 1, 2};

    // Hands the queue the records a test lays out, as a strategy would bake them.
    class ScriptedStrategy : public RenderStrategy
    {
    public:
        RenderCommandQueue bakeRenderCommandQueue(Shader*, bool) override { return records; }
        void updateAddRenderSlot(Entity*, const EntityRenderInfoSlot*) override {}
        void updateEraseRenderSlot(Entity*, const EntityRenderInfoSlot*) override {}

        RenderCommandQueue records;
    };

    // Writes the offset the test gave each entity (none: far off the target), and its position in the writes.
    class OffsetSlot : public ShaderInstanceCustomSlot
    {
    public:
        explicit OffsetSlot(const std::map<Entity*, std::array<float, 4>>& offsets) : m_offsets(offsets)
        {
            _semanticName = "INSTANCE_OFFSET";
        }
        unsigned int getDataByteSize() override { return 16; }
        void fillDataBuffer(Entity* entity, void* destination) override
        {
            const auto offset = m_offsets.find(entity);
            std::array<float, 4> value = {10.f, 10.f, 0.f, static_cast<float>(writes++)};
            if (offset != m_offsets.end())
                value = offset->second;
            std::memcpy(destination, value.data(), sizeof(value));
        }

        unsigned int writes = 0;

    private:
        const std::map<Entity*, std::array<float, 4>>& m_offsets;
    };

    // A program that compiled once and is being compiled again.
    class ReloadingProgram : public Dx11Program
    {
    public:
        void markLoading() { _loadState = LOADING; }
    };

    class Dx11RenderQueueTest : public qvTestSupport::Dx11Test
    {
    protected:
        void SetUp() override
        {
            Dx11Test::SetUp();
            queue = dynamic_cast<Dx11RenderQueue*>(RenderQueueManager::getInstanceRef().createOrRetrieve("Scripted"));
            ASSERT_NE(queue, nullptr) << "the factory makes Direct3D 11 render queues";
            queue->setRenderStrategy(&strategy);
            offsetProgram = compiled("Offsets", whitePixel);
            texturedProgram = compiled("Textured", texturedPixel);
            indexed = mesh("Indexed", bytesOf(triangleIndices), 3);
            vertices = mesh("Vertices", {}, 0);
        }

        void TearDown() override
        {
            queue->setRenderStrategy(nullptr);
            Dx11Test::TearDown();
        }

        Program* compiled(const char* name, const char* pixel)
        {
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve(name);
            program->setFromMemory(qvTestSupport::sourcesOf(offsetVertex, pixel));
            EXPECT_TRUE(program->load()) << qvTestSupport::textOf(program->getLastCompilationResult().getErrorMessage());
            return program;
        }

        Dx11Mesh* mesh(const char* name, const qvMemory::BufferView<unsigned char>& indices, unsigned int indexCount)
        {
            auto* made = static_cast<Dx11Mesh*>(MeshManager::getInstanceRef().createOrRetrieve(name));
            qvTestSupport::fillMesh(*made, name, {meshAttribute("POSITION", R32G32B32_FLOAT)}, {bytesOf(trianglePositions)}, 3, indices,
                                    qvGraphics::UINT16, indexCount);
            EXPECT_TRUE(made->load());
            return made;
        }

        // Offsets written per instance; the shift constant (b0) is 0 unless set.
        Dx11Shader* shader(const char* name, Program* program, unsigned int perBuffer = 256)
        {
            auto* made = dynamic_cast<Dx11Shader*>(ShaderManager::getInstanceRef().createOrRetrieve(name));
            made->setProgram(program);
            made->setMaxInstancePerBuffer(perBuffer);
            made->addConstantBuffer(0, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
            auto* slot = new OffsetSlot(offsets);
            made->addInstanceMemorySlot()->setAsCustom(slot);
            return made;
        }

        Entity* entity(float x = 10.f, float y = 10.f)
        {
            Entity* made = queue->addEntity();
            offsets[made] = {x, y, 0.f, 0.f};
            return made;
        }

        void record(const RenderCommand& command) { strategy.records.addCommand(command); }

        // One run: a change of shader and mesh, one prepare per entity, a draw.
        void run(Shader* with, Mesh* drawn, std::initializer_list<Entity*> entities)
        {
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
            if (const auto* c = dynamic_cast<const Dx11SwitchShaderCommand*>(&command))
                return "shader " + qvTestSupport::textOf(qvMemory::String(c->shader->getResourceName()));
            if (const auto* c = dynamic_cast<const Dx11ConstantBufferCommand*>(&command))
                return "constants " + std::to_string(c->stage) + " b" + std::to_string(c->slot);
            if (const auto* c = dynamic_cast<const Dx11ShaderResourceCommand*>(&command))
                return "resource " + std::to_string(c->stage) + " t" + std::to_string(c->slot);
            if (const auto* c = dynamic_cast<const Dx11ChangeSamplerCommand*>(&command))
                return "sampler " + std::to_string(c->stage) + " s" + std::to_string(c->slot);
            if (const auto* c = dynamic_cast<const Dx11InstanceBufferCommand*>(&command))
                return "instances " + instanceBufferName(c->buffer) + " " + std::to_string(c->stride);
            if (const auto* c = dynamic_cast<const Dx11SwitchRenderableCommand*>(&command))
                return "mesh " + qvTestSupport::textOf(qvMemory::String(c->mesh->getResourceName()));
            if (const auto* c = dynamic_cast<const Dx11CheckLayoutCommand*>(&command))
                return "layout " + qvTestSupport::textOf(qvMemory::String(c->shader->getResourceName())) + " " +
                       qvTestSupport::textOf(qvMemory::String(c->mesh->getResourceName()));
            if (const auto* c = dynamic_cast<const Dx11DrawCommand*>(&command))
                return std::string(c->indexed ? "indexed " : "vertices ") + std::to_string(c->count) + " x" +
                       std::to_string(c->instanceCount) + " from " + std::to_string(c->startInstance);
            return "unknown";
        }

        Lines describe(const Dx11CommandList& commands) const
        {
            Lines lines;
            for (const std::unique_ptr<Dx11BaseCommand>& command : commands)
                lines.push_back(describe(*command));
            return lines;
        }

        std::string instanceBufferName(const Dx11Buffer* buffer) const
        {
            for (const char* name : {"A", "B", "L", "QUENVAR_EMPTY_SHADER"})
            {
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
            target.bind();
            // Binding the target cleared the context: nothing is bound any more.
            Dx11LayoutManager::getInstanceRef().setLastBoundLayout(nullptr);
            queue->render(nullptr);
            ASSERT_EQ(target.readAndSave(artifact).size(), 64u * 64 * 4);
        }

        static bool white(const std::vector<unsigned char>& pixel) { return pixel == std::vector<unsigned char>{255, 255, 255, 255}; }

        ScriptedStrategy strategy;
        Dx11RenderQueue* queue = nullptr;
        std::map<Entity*, std::array<float, 4>> offsets;
        Program* offsetProgram = nullptr;
        Program* texturedProgram = nullptr;
        Dx11Mesh* indexed = nullptr;
        Dx11Mesh* vertices = nullptr;
    };

    TEST_F(Dx11RenderQueueTest, TheDefaultRenderQueueIsADirect3D11Queue)
    {
        RenderQueue* fallback = RenderQueueManager::getInstanceRef().get(RenderQueueManager::DEFAULT_RENDER_QUEUE);
        ASSERT_NE(fallback, nullptr);
        EXPECT_NE(dynamic_cast<Dx11RenderQueue*>(fallback), nullptr);
    }

    TEST_F(Dx11RenderQueueTest, EveryInstanceOfEveryRunIsDrawnAtItsOwnOffset)
    {
        Dx11Shader* a = shader("A", offsetProgram);
        Dx11Shader* b = shader("B", texturedProgram);
        // Two runs of A around one of B: A's second run continues in A's buffer, written once per render.
        run(a, indexed, {entity(-0.5f, 0.5f), entity(0.f, 0.5f)});
        run(b, vertices, {entity(0.5f, 0.5f)});
        run(a, vertices, {entity(-0.5f, -0.5f), entity(0.5f, -0.5f)});

        for (int frame = 0; frame < 2; ++frame)
        {
            qvTestSupport::OffscreenTarget target(device, context);
            renderOnTarget(target, "Dx11QueueRuns" + std::to_string(frame));
            EXPECT_TRUE(white(target.pixel(16, 16))) << frame;
            EXPECT_TRUE(white(target.pixel(32, 16))) << frame;
            EXPECT_TRUE(white(target.pixel(48, 16))) << frame;
            EXPECT_TRUE(white(target.pixel(16, 48))) << frame;
            EXPECT_TRUE(white(target.pixel(48, 48))) << frame;
            EXPECT_FALSE(white(target.pixel(32, 48))) << frame << ": nothing was placed there";
            EXPECT_FALSE(white(target.pixel(32, 32))) << frame;
        }
        EXPECT_EQ(queue->getBakeCount(), 2u);
        EXPECT_EQ(a->getFeeder().getBufferCount(), 1u);
        EXPECT_EQ(a->getFeeder().getInstanceCount(), 0u) << "writing closed after each render";
    }
}
