/*
 * Checks what launching a compute shader through the renderer leaves on the DirectX 11 context and
 * in a small texture. The fixture clears that texture and binds it at u0, and its helpers build
 * shaders whose constant buffer at b2 carries one fixed vector. A dispatch that ran therefore
 * shows as that vector in the first texel, while a refused one leaves zeros. The tests cover a
 * successful launch, launches that must be refused, and the unbinding of output registers
 * afterwards.
 */
#include "Dx11TestPrograms.h"
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/dx11/Dx11Buffer.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using qvTestSupport::positionVertex;
using qvTestSupport::whitePixel;

namespace
{
    // Wine's compiler writes no buffer from a compute stage (structured, raw and typed buffers are refused),
    // so the launch is seen through a texture the test binds at u0 itself: the shader's b2 value lands in
    // its first texel.
    const char* const constantToTexel =
        "cbuffer Params : register(b2) { float4 value; };\n"
        "RWTexture2D<float4> output : register(u0);\n"
        "[numthreads(1, 1, 1)] void main() { output[int2(0, 0)] = value; }\n";
    class Dx11ComputeLaunchTest : public qvTestSupport::Dx11Test
    {
    protected:
        void SetUp() override
        {
            Dx11Test::SetUp();
            const D3D11_TEXTURE2D_DESC description = {
                4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0};
            ASSERT_TRUE(SUCCEEDED(device->CreateTexture2D(&description, nullptr, texture.GetAddressOf())));
            ASSERT_TRUE(SUCCEEDED(device->CreateUnorderedAccessView(texture.Get(), nullptr, view.GetAddressOf())));
            // A texture created without initial data has undefined contents, so the zeros expected
            // after a refused launch depend on this clear.
            const UINT zero[4] = {0, 0, 0, 0};
            context->ClearUnorderedAccessViewUint(view.Get(), zero);
            context->CSSetUnorderedAccessViews(0, 1, view.GetAddressOf(), nullptr);
        }

        // Program and shader are registered under the same name in their managers, so each call
        // within a test takes a different one. Load errors are reported with EXPECT because ASSERT
        // can't be used in a function that returns a value.
        Dx11Shader* shader(const char* name, const ProgramSourcesHolder& sources)
        {
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve(name);
            program->setFromMemory(sources);
            EXPECT_TRUE(program->load()) << qvTestSupport::textOf(program->getLastCompilationResult().getErrorMessage());
            auto* made = static_cast<Dx11Shader*>(ShaderManager::getInstanceRef().createOrRetrieve(name));
            made->setProgram(program);
            // The 2 has to match register(b2) in constantToTexel, and the vector fills the four
            // floats of its value.
            made->addConstantBuffer(2, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.25f, 0.5f, 0.75f, 1.f));
            return made;
        }

        Dx11Shader* computing(const char* name)
        {
            ProgramSourcesHolder sources;
            sources.setComputeMemory(constantToTexel);
            return shader(name, sources);
        }

        // Returns the four channel bytes of texel (0, 0). A shorter read-back is handed on whole,
        // so the caller's comparison fails instead of the copy running past the end.
        std::vector<unsigned char> firstTexel()
        {
            const std::vector<unsigned char> texels = qvTestSupport::readBack(device, context, texture.Get());
            return texels.size() >= 4 ? std::vector<unsigned char>(texels.begin(), texels.begin() + 4) : texels;
        }

        ComPtr<ID3D11Texture2D> texture;
        ComPtr<ID3D11UnorderedAccessView> view;
    };

    TEST_F(Dx11ComputeLaunchTest, AComputeProgramIsDispatchedWithTheShadersBindings)
    {
        Dx11Shader* launched = computing("Launched");
        // Both thread groups write the same value to the same texel, so the result doesn't depend
        // on the group count.
        ASSERT_TRUE(renderer->launchComputeShader(launched, 2, 1, 1));
        // Each float is scaled by 255 and rounded on its way into the 8-bit format: 0.25 gives
        // 63.75, stored as 64, 0.5 gives 127.5, stored as 128, and 0.75 gives 191.25, stored as
        // 191.
        EXPECT_EQ(firstTexel(), (std::vector<unsigned char>{64, 128, 191, 255}));
        // CSGetShader adds a reference to the shader it returns, which the ComPtr releases.
        ComPtr<ID3D11ComputeShader> bound;
        context->CSGetShader(bound.GetAddressOf(), nullptr, nullptr);
        EXPECT_EQ(bound.Get(), static_cast<Dx11Program*>(launched->getProgram())->getComputeShader());
        EXPECT_EQ(Dx11PassUtils::getInstanceRef().getLastProgram(), launched->getProgram());
    }

    TEST_F(Dx11ComputeLaunchTest, ShadersThatCannotComputeDispatchNothing)
    {
        // This program has vertex and pixel stages but no compute stage.
        Dx11Shader* drawing = shader("Drawing", qvTestSupport::sourcesOf(positionVertex, whitePixel));
        Dx11Shader* unloaded = computing("Unloaded");
        unloaded->getProgram()->unload();
        Dx11Shader* programless = computing("Programless");
        programless->setProgram(nullptr);
        // The casts give the list a single element type, which the null entry couldn't supply by
        // itself.
        for (Shader* refused : {static_cast<Shader*>(drawing), static_cast<Shader*>(unloaded), static_cast<Shader*>(programless), static_cast<Shader*>(nullptr)})
        {
            EXPECT_FALSE(renderer->launchComputeShader(refused, 1, 1, 1));
            EXPECT_EQ(firstTexel(), (std::vector<unsigned char>{0, 0, 0, 0}));
            EXPECT_EQ(Dx11PassUtils::getInstanceRef().getLastProgram(), nullptr) << "the context is not touched";
        }
    }

    TEST_F(Dx11ComputeLaunchTest, EveryWrittenRegisterIsClearedAfterTheDispatch)
    {
        Dx11Shader* launched = computing("Writer");
        // One buffer at u3: registers 0 to 3 are cleared, u4 the test binds is not the shader's.
        auto* output = static_cast<Dx11Buffer*>(BufferManager::getInstanceRef().createOrRetrieve("written"));
        output->setElementByteSize(16);
        output->setElementCount(4);
        output->prepareForComputeResourceUsage(true);
        ASSERT_TRUE(output->load());
        launched->addUavBuffer(output, 3, 0);
        // The same view now sits at u0 and u4: the first shows the dispatch, the second shows
        // where the clearing stops.
        context->CSSetUnorderedAccessViews(4, 1, view.GetAddressOf(), nullptr);

        ASSERT_TRUE(renderer->launchComputeShader(launched, 1, 1, 1));
        EXPECT_EQ(firstTexel(), (std::vector<unsigned char>{64, 128, 191, 255})) << "u0 was bound while dispatching";
        // The context adds a reference to every view it returns here, so these raw pointers are
        // released at the end, once the comparisons are done.
        ID3D11UnorderedAccessView* bound[5] = {};
        context->CSGetUnorderedAccessViews(0, 5, bound);
        for (unsigned int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(bound[slot], nullptr) << slot;
        EXPECT_EQ(bound[4], view.Get());
        for (ID3D11UnorderedAccessView* each : bound)
            if (each != nullptr)
                each->Release();
    }
}
