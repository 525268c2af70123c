// The five built-in shaders on the Direct3D 11 device: registered hidden with hidden programs that compiled,
// the lit shaders' pass buffer built on the device at its size, and a second start building nothing new.
#include "Dx11TestSupport.h"

#include <testSupport/BuiltInShaderChecks.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/dx11/Dx11BuiltInShaders.h>
#include <QuenvarGraphics/dx11/Dx11ConstantBuffer.h>

#include <string>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    using Dx11BuiltInShaderTest = qvTestSupport::Dx11Test;

    // One row for each built-in shader. The tests pair the shader with its program by name, and
    // the second test runs the build function again.
    struct Expected
    {
        const char* shader;
        const char* program;
        // The function that registers the shader; called again, it must hand back the shader
        // already registered.
        Shader* (*build)();
        // Bytes of the pass buffer at b0 on the device; 0 for none.
        unsigned int passBytes;
    };

    // View and projection matrices, then for the lit ones ambient, light direction and diffuse light.
    const Expected EXPECTED[] = {
        {"QUENVAR_EMPTY_SHADER", "QUENVAR_EMPTY_PROGRAM", initBuiltInEmptyShader, 0},
        {"QUENVAR_POSITION_SHADER", "QUENVAR_POSITION_PROGRAM", initBuiltInPositionShader, 128},
        {"QUENVAR_NORMAL_SHADER", "QUENVAR_NORMAL_PROGRAM", initBuiltInNormalShader, 176},
        {"QUENVAR_UV_SHADER", "QUENVAR_UV_PROGRAM", initBuiltInUvShader, 144},
        {"QUENVAR_UV_NORMAL_SHADER", "QUENVAR_UV_NORMAL_PROGRAM", initBuiltInUvNormalShader, 176},
    };

    // The shaders are looked up rather than built here, so they must be registered by the time the
    // test body runs.
    TEST_F(Dx11BuiltInShaderTest, EachIsHiddenBuiltInAndItsPassBufferHasItsSizeOnTheDevice)
    {
        for (const Expected& expected : EXPECTED)
        {
            Shader* shader = qvTestSupport::expectHiddenBuiltInShader(expected.shader, expected.program);
            ASSERT_NE(shader, nullptr) << expected.shader;

            // Null when the shader has no constant buffer at this place, which is the right answer
            // for the empty shader alone.
            auto* buffer = static_cast<Dx11ConstantBuffer*>(shader->getConstantBuffer(0, 0));
            if (expected.passBytes == 0)
            {
                EXPECT_EQ(buffer, nullptr) << expected.shader;
                continue;
            }
            ASSERT_NE(buffer, nullptr) << expected.shader;
            // Needed before the device buffer is asked for, as no draw has prepared it in this
            // test.
            buffer->_prepareGpuBuffer();
            ASSERT_NE(buffer->getGpuBuffer(), nullptr) << expected.shader;
            ID3D11Buffer* onDevice = buffer->getGpuBuffer()->getApiBuffer();
            ASSERT_NE(onDevice, nullptr) << expected.shader;
            D3D11_BUFFER_DESC description = {};
            onDevice->GetDesc(&description);
            // Two matrices of 64 bytes make 128; the lit shaders add three values of 16 bytes,
            // which makes 176. Direct3D 11 wants the width of a constant buffer in multiples of
            // 16, which each of these sizes is.
            EXPECT_EQ(description.ByteWidth, expected.passBytes) << expected.shader;
            EXPECT_NE(description.BindFlags & D3D11_BIND_CONSTANT_BUFFER, 0u) << expected.shader;
        }
    }

    // Records pointers and counts first, builds each shader a second time, then compares. A
    // rebuild that added a slot or a binding to the existing shader would keep the pointers and
    // change only the counts.
    TEST_F(Dx11BuiltInShaderTest, BuildingThemAgainReturnsTheSameObjectsAndAddsNothing)
    {
        struct Before
        {
            Shader* shader;
            Program* program;
            unsigned int constantBuffers;
            unsigned int instanceSlots;
        };
        // Filled in the order of EXPECTED, and a missing shader ends the test, so both can be read
        // with one index below.
        std::vector<Before> before;
        for (const Expected& expected : EXPECTED)
        {
            Shader* shader = ShaderManager::getInstanceRef().get(expected.shader);
            ASSERT_NE(shader, nullptr) << expected.shader;
            before.push_back({shader, shader->getProgram(), static_cast<unsigned int>(shader->getConstantBufferBindings().size()),
                              shader->getInstanceMemorySlotCount()});
        }
        for (size_t i = 0; i < before.size(); ++i)
        {
            const Expected& expected = EXPECTED[i];
            // The build call itself is under test here; the checks after it look for what it may
            // have changed.
            EXPECT_EQ(expected.build(), before[i].shader) << expected.shader;
            EXPECT_EQ(ShaderManager::getInstanceRef().get(expected.shader), before[i].shader) << expected.shader;
            EXPECT_EQ(before[i].shader->getProgram(), before[i].program) << expected.shader;
            EXPECT_EQ(ProgramManager::getInstanceRef().get(expected.program), before[i].program) << expected.program;
            EXPECT_EQ(before[i].shader->getConstantBufferBindings().size(), before[i].constantBuffers) << expected.shader;
            EXPECT_EQ(before[i].shader->getInstanceMemorySlotCount(), before[i].instanceSlots) << expected.shader;
            // The program must still be loaded: building again may not leave it waiting for
            // another compilation.
            EXPECT_EQ(before[i].program->getLoadState(), LOADED) << expected.program;
        }
    }
}
