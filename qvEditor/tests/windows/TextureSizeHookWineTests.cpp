// The editor's texture-size hook on Direct3D 11 under Wine: a post-process shader whose constant buffer
// holds the hook writes its four numbers as a colour (number / 255) into a small target, read back after
// each frame; the slot's texture is changed by the shader panel's message between the frames (picture
// under artifacts/).

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/resourcePanels/EditorTextureSizeSlot.h>
#include <qvEditor/shaders/ShaderEditMessages.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarImages/Image.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>
#include <testSupport/ArtifactImages.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Used for the target, the render context and the read-back alike; these must agree, as the
    // copy of the pixels assumes this size.
    constexpr unsigned int HOOK_TARGET_SIZE = 4;

    // Gives a texture its settings before load(). A failed load is reported with the texture's
    // name, but the texture is still returned and the test goes on.
    qvGraphics::Texture* hookTexture(const char* name, unsigned int width, unsigned int height, unsigned int mips,
                                     qvGraphics::TEX_RENDER_FLAG flag, qvGraphics::BUFFER_BIND_FLAG bind)
    {
        qvGraphics::Texture* made = qvGraphics::TextureManager::getInstance()->createOrRetrieve(name);
        made->setWidth(width);
        made->setHeight(height);
        made->setMips(mips);
        // Eight bits for each channel: a shader output of n / 255 is stored as the byte n, so
        // whole numbers up to 255 come back exactly.
        made->setTextureFormat(qvGraphics::R8G8B8A8_UNORM);
        // A gamma conversion on writing would change the bytes that the test reads as numbers.
        made->setGammaCorrected(false);
        made->setRenderFlag(flag);
        made->setBindFlags(bind);
        EXPECT_TRUE(made->load()) << name;
        return made;
    }

    // One post-process pass into the target. The texture and shader names must match those the
    // test creates.
    constexpr const char* HOOK_COMPOSITOR = R"({
    "name": "HOOK_COMPOSITOR",
    "nodes": [
        {"name": "HOOK_NODE", "operations": [
            {"colorTargets": "HOOK_TARGET", "depthTarget": "NULL", "passes": [
                {"type": "postProcess", "name": "sizes", "shader": "HOOK_SHADER"}]}]}]
})";

    // Straight lines only: Wine's compiler takes them.
    constexpr const char* HOOK_VERTEX =
        "float4 main(float4 position : POSITION, float2 uv : TEXCOORD) : SV_POSITION\n{\n    return position;\n}\n";
    // The buffer is read as four whole numbers and each becomes a channel: 64 leaves as 64 / 255
    // and is read back as 64. A number above 255 would be clamped to 255, so the test textures
    // stay below that.
    constexpr const char* HOOK_PIXEL = "cbuffer Sizes : register(b0)\n{\n    uint4 size;\n};\n"
                                       "float4 main(float4 position : SV_POSITION) : SV_TARGET\n{\n"
                                       "    return float4(size) / 255.0;\n}\n";

    class TextureSizeHookWineTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The result is only kept here; the test asserts it before touching the renderer.
            started =
                qvTestSupport::startGraphics(qvGraphics::D3D11, qvWinUi::winApi::createWinApiWindowingSystem, log);
            // The wake-up does nothing: no UI loop runs here, and the test executes its messages
            // itself.
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        }

        void TearDown() override
        {
            // The editor's singletons go before the graphics system.
            qvEditor::MessageOrchestrator::kill();
            qvEditor::EditorLogger::kill();
            qvGraphics::MainSystem::kill();
        }

        // One frame of the compositor, then the target's first texel.
        std::vector<unsigned int> drawnTexel(qvGraphics::RenderContext* context, qvGraphics::Texture* target,
                                             const std::string& artifact)
        {
            qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstance();
            // The order of a frame: tick, pre-render, the compositor's chain, post-render, flush.
            // The read-back comes after the flush, so that it sees this frame's drawing.
            graphics->tickForNewFrame(context);
            graphics->getRenderer()->preRenderRoutine();
            context->getCompositor()->renderChain();
            graphics->getRenderer()->postRenderRoutine();
            graphics->getRenderer()->flushRendering();
            const qvImages::Image image = target->convertToImage(0, 0);
            // With no pixels to read, an empty vector fails the caller's comparison instead of the
            // copy running past the data.
            if (image.getDataByteSize() == 0)
                return {};
            std::vector<unsigned char> pixels(HOOK_TARGET_SIZE * HOOK_TARGET_SIZE * 4);
            // Copied row by row because a row of the image may be padded: row 2 starts at twice
            // its row size in the source, but at byte 32 in the packed copy.
            for (unsigned int row = 0; row < HOOK_TARGET_SIZE; ++row)
                std::memcpy(&pixels[row * HOOK_TARGET_SIZE * 4],
                            image.getDataPtr() + size_t(row) * image.getRowByteSize(0), HOOK_TARGET_SIZE * 4);
            qvTestSupport::saveArtifact(artifact, pixels.data(), HOOK_TARGET_SIZE, HOOK_TARGET_SIZE);
            // The first four bytes are the red, green, blue and alpha of one texel. One is enough,
            // as the shader's output doesn't depend on the position.
            return std::vector<unsigned int>(pixels.begin(), pixels.begin() + 4);
        }

        qvTestSupport::GraphicsLogCapture log;
        bool started = false;
    };

    TEST_F(TextureSizeHookWineTest, TheShaderReadsTheSizeOfTheHooksTextureAndOfTheNextOne)
    {
        ASSERT_TRUE(started);
        const auto shaderRead = static_cast<qvGraphics::BUFFER_BIND_FLAG>(qvGraphics::BIND_SHADER_RESOURCE);
        // The mip counts are full chains: 64, 32, 16, 8, 4, 2, 1 makes seven levels, and 16 down
        // to 1 makes five. The two textures differ in width, height and mips, so a stale number
        // can't pass for a fresh one.
        hookTexture("HOOK_SIZED", 64, 32, 7, qvGraphics::NO_RENDER, shaderRead);
        hookTexture("HOOK_SMALL", 16, 8, 5, qvGraphics::NO_RENDER, shaderRead);
        // Drawn into as a render target.
        qvGraphics::Texture* target =
            hookTexture("HOOK_TARGET", HOOK_TARGET_SIZE, HOOK_TARGET_SIZE, 1, qvGraphics::RENDER_TARGET,
                        static_cast<qvGraphics::BUFFER_BIND_FLAG>(qvGraphics::BIND_RENDER_TARGET |
                                                                  qvGraphics::BIND_SHADER_RESOURCE));

        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstance()->createOrRetrieve("HOOK_PROGRAM");
        qvGraphics::ProgramSourcesHolder sources;
        sources.setVertexMemory(HOOK_VERTEX);
        sources.setPixelMemory(HOOK_PIXEL);
        program->setFromMemory(sources);
        // The compiler's message is added to the failure, as the sources exist only as strings
        // here.
        ASSERT_TRUE(program->load()) << std::string(program->getLastCompilationResult().getErrorMessage().getData(),
                                                    program->getLastCompilationResult().getErrorMessage().getSize());

        // The shader as the panel makes it: a constant buffer, a slot, kind 7 (the hook on the default texture),
        // then the slot's texture.
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("HOOK_SHADER");
        shader->load();
        // Runs the engine half of a message at once on this thread, then deletes it, so each
        // message passed in must come from new and not be used again.
        const auto engineSide = [](qvEditor::Message* request) {
            request->executeForEngine();
            delete request;
        };
        // The order matters: each message addresses by index what an earlier one made, first the
        // buffer, then its slot, then the slot's type and texture.
        engineSide(new qvEditor::ChangeShaderProgramMessage("HOOK_SHADER", "HOOK_PROGRAM"));
        engineSide(new qvEditor::ChangeShaderAddConstantBufferMessage("HOOK_SHADER", 0));
        engineSide(new qvEditor::ChangeShaderAddPassSlotMessage("HOOK_SHADER", 0, 0));
        engineSide(new qvEditor::ChangeShaderPassSlotTypeMessage("HOOK_SHADER", 0, 0, 0, 7));
        engineSide(new qvEditor::ChangeShaderUpdateTextureSlotMessage("HOOK_SHADER", 0, 0, 0, "HOOK_SIZED"));
        // Makes sure the slot really holds the hook before drawing, so a wrong colour later points
        // at the numbers and not at the setup.
        ASSERT_NE(qvEditor::EditorTextureSizeSlot::of(shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0)),
                  nullptr);

        qvGraphics::ContentLoadResult<qvGraphics::Compositor> compositor =
            qvGraphics::ContentLoader::processCompositorSources(HOOK_COMPOSITOR);
        ASSERT_EQ(compositor._objects.size(), 1u);
        qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstance()->createRenderContext(
            qvGraphics::RenderContextDescriptor(HOOK_TARGET_SIZE, HOOK_TARGET_SIZE, true, false));
        ASSERT_NE(context, nullptr);
        context->setCompositor(compositor._objects.front());

        // Width, height and mip count in red, green and blue; the fourth number is 1 for both
        // textures.
        EXPECT_EQ(drawnTexel(context, target, "d3d11_editor_texture_size_hook_64x32"),
                  (std::vector<unsigned int>{64, 32, 7, 1}));
        // Only the slot's texture changes between the frames. The shader, buffer and compositor
        // stay, so new numbers prove that the buffer was filled again.
        engineSide(new qvEditor::ChangeShaderUpdateTextureSlotMessage("HOOK_SHADER", 0, 0, 0, "HOOK_SMALL"));
        EXPECT_EQ(drawnTexel(context, target, "d3d11_editor_texture_size_hook_16x8"),
                  (std::vector<unsigned int>{16, 8, 5, 1}));
    }
}
