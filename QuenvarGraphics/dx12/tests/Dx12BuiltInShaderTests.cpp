// The Direct3D 12 built-in shaders and the camera slots, under the whole main system on the real device:
// programs compiled by the platform's compiler and reflected, pass values read from constant memory.
#include "Dx12TestSupport.h"

#include <testSupport/BuiltInShaderChecks.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarGraphics/dx12/Dx12BuiltInShaders.h>
#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using qvTestSupport::floatsAt;
using qvTestSupport::floatsOf;

namespace
{
    // Starts the complete main system for each test, with recorded windowing and a real Direct3D
    // 12 renderer, and destroys it afterwards. The managers used by the tests are therefore filled
    // by a normal initialization and not by hand.
    class Dx12BuiltInShaderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The system's factory does not make this back-end's renderer yet: the test gives its own.
            qvWinUi::MainSystem::setBackEndFactory(qvTestSupport::RecordingWindowingSystem::create);
            // The probe, the renderer factory and the log receiver are set before initialize,
            // which is where the renderer is made and where start-up errors are logged.
            MainSystem& system = MainSystem::getInstanceRef();
            system.setLibraryProbe(nullptr);
            // The requested API is ignored: whatever is asked for, this factory gives the Direct3D
            // 12 renderer.
            system.setRendererFactory([](RENDERING_API) -> Renderer* { return new Dx12Renderer(); });
            LogManager::getInstanceRef().setReceiver(&log);
            Configuration configuration;
            configuration.setWantedApi(D3D12);
            const bool started = system.initialize(configuration);
            // The transcript is fetched first so that a failed start prints the reasons along with
            // the assertion.
            const std::string said = log.transcript();
            ASSERT_TRUE(started) << said;
            ASSERT_NE(Dx12Renderer::getCurrent(), nullptr);
        }

        // The fixture, and the log in it, is destroyed after TearDown, so the receiver still
        // exists while the system shuts down.
        void TearDown() override { MainSystem::kill(); }

        qvTestSupport::GraphicsLogCapture log;
    };

    // The size of the stage's constant buffer of that name and the register it was put at.
    struct ReflectedBuffer
    {
        unsigned int size = 0;
        // Register 0 is a valid answer, so "not found" needs a value no real binding has.
        unsigned int bindPoint = ~0u;
    };

    // Reads the layout from the compiled code, so the tests compare against what the compiler
    // produced and not against the C++ side's idea of it. Without bytecode or reflection, the
    // defaults of size 0 and bind point ~0u are returned.
    ReflectedBuffer reflectBuffer(ID3DBlob* bytecode, const char* name)
    {
        ComPtr<ID3D12ShaderReflection> reflection;
        if (bytecode == nullptr || FAILED(reflectShader(bytecode->GetBufferPointer(), bytecode->GetBufferSize(), reflection.GetAddressOf())))
            return {};
        ReflectedBuffer found;
        D3D12_SHADER_BUFFER_DESC buffer = {};
        // The lookup by name gives no error of its own; an unknown buffer shows in GetDesc
        // failing, and the size then stays 0.
        if (SUCCEEDED(reflection->GetConstantBufferByName(name)->GetDesc(&buffer)))
            found.size = buffer.Size;
        // The buffer description has no register in it, so the binding is asked for separately.
        D3D12_SHADER_INPUT_BIND_DESC binding = {};
        if (SUCCEEDED(reflection->GetResourceBindingDescByName(name, &binding)))
            found.bindPoint = binding.BindPoint;
        return found;
    }

    std::set<std::string> inputSemanticsOf(const Program& program)
    {
        // A set ignores order and merges entries that share a name, so a semantic listed several
        // times counts once.
        std::set<std::string> names;
        const qvMemory::BufferView<const ProgramSemanticEntry> semantics = program.getInputSemantics();
        for (size_t i = 0; i < semantics.getSize(); ++i)
            names.insert(std::string(semantics.getData()[i]._semanticName.getData(), semantics.getData()[i]._semanticName.getSize()));
        return names;
    }

    // Walks both managers by index until they return null, and reports whether either object turns
    // up. Built-in objects are expected to be reachable by name but absent from this listing.
    bool listedByIndex(Shader* shader, Program* program)
    {
        for (unsigned int i = 0; Shader* listed = ShaderManager::getInstanceRef().getByIndex(i); ++i)
            if (listed == shader)
                return true;
        for (unsigned int i = 0; Program* listed = ProgramManager::getInstanceRef().getByIndex(i); ++i)
            if (listed == program)
                return true;
        return false;
    }

    using Key = std::pair<uint32_t, uint32_t>;

    TEST_F(Dx12BuiltInShaderTest, EachCreatorMakesOneHiddenBuiltInShaderWhoseProgramCompilesWithItsInterface)
    {
        const struct
        {
            Shader* (*create)();
            const char* shader;
            const char* program;
            // 128 bytes are two 4x4 float matrices of 64 each; 176 adds three four-component
            // vectors of 16 each.
            unsigned int passBytes;
            std::set<std::string> inputs;
            bool textured;
        } cases[] = {
            {initBuiltInPositionShader, "QUENVAR_POSITION_SHADER", "QUENVAR_POSITION_PROGRAM", 128, {"POSITION", "WORLD_MATRIX"}, false},
            {initBuiltInUvNormalShader, "QUENVAR_UV_NORMAL_SHADER", "QUENVAR_UV_NORMAL_PROGRAM", 176,
             {"POSITION", "NORMAL", "TEXCOORD", "WORLD_MATRIX"}, true},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.shader);
            Shader* made = test.create();
            ASSERT_NE(made, nullptr);
            // A second call must hand back the existing shader. The single binding and memory slot
            // counted below would double if it configured the shader again.
            EXPECT_EQ(test.create(), made);
            Shader* shader = qvTestSupport::expectHiddenBuiltInShader(test.shader, test.program);
            ASSERT_EQ(shader, made);
            EXPECT_NE(dynamic_cast<Dx12Shader*>(shader), nullptr);
            auto* program = dynamic_cast<Dx12Program*>(shader->getProgram());
            ASSERT_NE(program, nullptr);
            EXPECT_FALSE(listedByIndex(shader, program));
            // One binding each, whatever the number of calls.
            EXPECT_EQ(shader->getConstantBufferBindings().size(), 1u);
            EXPECT_EQ(shader->getInstanceMemorySlotCount(), 1u);

            const ReflectedBuffer pass = reflectBuffer(program->bytecodes[VERTEX_SHADER].Get(), "PassBuffer");
            EXPECT_EQ(pass.size, test.passBytes);
            EXPECT_EQ(pass.bindPoint, 0u);
            // The size on the C++ side has to equal the reflected one, or the shader would read
            // values at the wrong offsets.
            EXPECT_EQ(shader->getConstantBuffer(0, 0)->getDataSize(), test.passBytes);
            EXPECT_EQ(inputSemanticsOf(*program), test.inputs);
            ASSERT_NE(program->rootSignature, nullptr);
            // Key(0, 0) must lead to a root signature entry for the pass buffer in both programs,
            // but to a texture and sampler entry just in the textured one.
            EXPECT_EQ(program->rootSignature->cbvIndices.count(Key(0, 0)), 1u);
            EXPECT_EQ(program->rootSignature->srvIndices.count(Key(0, 0)), test.textured ? 1u : 0u);
            EXPECT_EQ(program->rootSignature->samplerIndices.count(Key(0, 0)), test.textured ? 1u : 0u);
            EXPECT_EQ(shader->getTexture(0, 0) != nullptr, test.textured);
            EXPECT_EQ(shader->getSampler(0, 0) != nullptr, test.textured);
        }
        // The cast brings the texture to the type getTexture returns, so the two pointers are
        // compared as the same base class.
        EXPECT_EQ(ShaderManager::getInstanceRef().get("QUENVAR_UV_NORMAL_SHADER")->getTexture(0, 0),
                  static_cast<ShaderResource*>(TextureManager::getInstanceRef().get("QUENVAR_DEFAULT_TEXTURE")));
        EXPECT_EQ(ShaderManager::getInstanceRef().get("QUENVAR_UV_NORMAL_SHADER")->getSampler(0, 0),
                  SamplerManager::getInstanceRef().get("QUENVAR_DEFAULT_SAMPLER"));
    }

    TEST_F(Dx12BuiltInShaderTest, TheUvNormalShadersConstantsLandPackedInTheFramesMemory)
    {
        Camera* camera = CameraManager::getInstanceRef().getActiveRenderCam();
        ASSERT_NE(camera, nullptr);
        // Moving the camera makes its view matrix differ from the identity, which is checked
        // further down; an unwritten default matrix could otherwise pass as correct.
        camera->setPositionAbsolute(qvMaths::Vector(1, 2, -5, 1));
        camera->setNear(0.5f);
        camera->setFar(50.f);
        auto* shader = static_cast<Dx12Shader*>(initBuiltInUvNormalShader());
        ASSERT_NE(shader, nullptr);
        // Preparing the draw writes the pass values and gives the constant buffer its view for
        // this frame; the memory read below exists from here on.
        shader->prepareForDraw();
        auto* constants = static_cast<Dx12ConstantBuffer*>(shader->getConstantBuffer(0, 0));
        ASSERT_TRUE(constants->hasCurrentView());
        // Direct3D 12 wants constant buffer views in multiples of 256 bytes, so the 176 bytes of
        // data are rounded up.
        EXPECT_EQ(constants->getViewSize(), 256u);
        const char* memory = static_cast<const char*>(constants->getAllocation().cpuAddress);
        // Layout in bytes: view matrix at 0, projection at 64, then vectors at 128, 144 and 160,
        // ending at 176 with no gaps.
        EXPECT_EQ(floatsAt(memory, 16), floatsOf(camera->getViewMatrix()));
        EXPECT_EQ(floatsAt(memory + 64, 16), floatsOf(camera->getProjectionMatrix()));
        EXPECT_NE(floatsOf(camera->getViewMatrix()), floatsOf(qvMaths::Matrix()));
        EXPECT_EQ(floatsAt(memory + 128, 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.f}));
        const qvMaths::Vector light = qvMaths::Vector(0.3f, -0.3f, 0.3f, 1.f).getNormalizedVec3();
        EXPECT_EQ(floatsAt(memory + 144, 4), (std::vector<float>{light.x, light.y, light.z, 1.f}));
        // The expected direction came from the same maths library, so its length is checked
        // separately: 0.3 divided by the square root of 0.27 is about 0.577, and three such
        // squares add up to 1.
        EXPECT_NEAR(light.x * light.x + light.y * light.y + light.z * light.z, 1.f, 1e-6f);
        EXPECT_EQ(floatsAt(memory + 160, 4), (std::vector<float>{0.4f, 0.4f, 0.4f, 0.4f}));

        // The position shader's buffer is the two matrices alone.
        EXPECT_EQ(initBuiltInPositionShader()->getConstantBuffer(0, 0)->getDataSize(), 128u);
    }

    TEST_F(Dx12BuiltInShaderTest, ProjectionParametersComeFromTheCamerasNearAndFar)
    {
        // A camera of its own, so the values cannot come from the manager's active one. It has to
        // live until the buffers are written.
        Camera camera;
        camera.setNear(0.1f);
        camera.setFar(100.f);
        Dx12Shader shader;
        ConstantBuffer* constants = shader.addConstantBuffer(0, 0);
        constants->addPassMemorySlot()->setAsProjectionParameters(&camera);
        // Calls the write step directly; no program or draw is needed for the slot's values to
        // reach memory.
        shader.writeConstantBuffers();
        const auto& written = *static_cast<Dx12ConstantBuffer*>(constants);
        ASSERT_TRUE(written.hasCurrentView());
        const std::vector<float> values = floatsAt(written.getAllocation().cpuAddress, 4);
        // With near n = 0.1 and far f = 100, the first value is f / (f - n), about 1.001.
        EXPECT_FLOAT_EQ(values[0], 100.f / 99.9f);
        // This is -(f * n) / (f - n), divided once more by f: -10 / 99.9 / 100, about -0.001. The
        // last two values are near and far unchanged.
        EXPECT_FLOAT_EQ(values[1], ((-100.f * 0.1f) / 99.9f) / 100.f);
        EXPECT_FLOAT_EQ(values[2], 0.1f);
        EXPECT_FLOAT_EQ(values[3], 100.f);
    }
}
