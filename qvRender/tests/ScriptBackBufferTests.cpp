// What a script reaches of a frame drawn on the real Direct3D 11 back-end: the active context's back buffer
// and its pixels, read through the engine's bindings after one frame of the test scene.

#include <qvRender/FrameRendering.h>

#include <QuenvarCalverin/lua/LuaEngine.h>
#include <QuenvarCalverin/lua/ScriptNames.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarScripts/Environment.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/EngineText.h>
#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace qvGraphics;
using qvTestSupport::textOf;

namespace
{
    const char* const FIRST_FRAME_SCENE = QV_TEST_SCENE_DIR "/firstFrame.qvs";

    // Copies the registered name using its stored size, so the result doesn't depend on a
    // terminator. Callers pass c_str() of the returned temporary, which lives until the end of the
    // full expression, long enough for the getObject call.
    std::string typeName(qvCalverin::lua::SCRIPT_NAME name)
    {
        const qvMemory::String& full = qvCalverin::lua::scriptName(name);
        return std::string(full.getData(), full.getSize());
    }

    // The four bytes of the pixel at the image's centre.
    std::string centreOf(const qvImages::Image& image)
    {
        const unsigned int x = image.getWidth(0) / 2;
        const unsigned int y = image.getHeight(0) / 2;
        // Rows are stepped by their stored byte size, so padding at a row's end would not shift
        // the result; within a row a pixel takes 4 bytes. For a 64x48 image x is 32 and y is 24,
        // giving 24 rows plus 128 bytes. The cast makes the row product a size_t.
        const unsigned char* pixel = image.getDataPtr() + static_cast<size_t>(y) * image.getRowByteSize(0) + x * 4;
        return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]) + " " +
               std::to_string(pixel[3]);
    }
}

TEST(ScriptBackBuffer, AScriptReadsTheActiveContextsBackBufferAndItsPixelsAfterAFrameOnDirect3d11)
{
    qvWinUi::MainSystem::setBackEndFactory(qvWinUi::winApi::createWinApiWindowingSystem);
    qvTestSupport::GraphicsLogCapture log;
    LogManager::getInstanceRef().setReceiver(&log);
    ASSERT_TRUE(qvRender::startGraphics("d3d11"));
    ASSERT_TRUE(qvRender::loadProject(FIRST_FRAME_SCENE));
    // The 64x48 size is what the later checks expect, both in the script's text and in the image
    // it converts.
    RenderContext* context = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(64, 48, true, false));
    ASSERT_NE(context, nullptr);
    // This copy, read by the engine itself, is the reference for the pixels the script reads
    // later.
    const qvImages::Image engineFrame = qvRender::renderFrame(context);
    ASSERT_EQ(engineFrame.getWidth(0), 64u);
    const std::filesystem::path folder(QV_ARTIFACTS_DIR);
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(qvRender::saveImage(engineFrame, (folder / "script_back_buffer_d3d11.bmp").string()));

    {
        // The inner scope destroys the script and its environment before MainSystem::kill() runs.
        qvScripts::Environment environment;
        environment.setEnvironmentFor(qvScripts::INTERPRETER::LUA);
        ASSERT_TRUE(qvCalverin::lua::LuaEngine::initialize(&environment));
        qvScripts::Script script;
        script.setName("backBuffer");
        script.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
        // The three names are Lua globals, not locals, so they outlast the chunk and can be
        // fetched by name from the environment.
        script.setSources("backBuffer = qvGraphics.RenderContextManager.getActiveRenderContext():getBackBuffer()\n"
                          "image = backBuffer:convertToImage(0, 0)\n"
                          "size = image:getWidth(0) .. 'x' .. image:getHeight(0)");
        ASSERT_TRUE(script.load()) << textOf(script.getLastCompilationResult()._failureMessage);
        ASSERT_TRUE(environment.execute(script)) << textOf(environment.getLastExecutionResult()._failureMessage);

        // Comparing pointers proves that the script got the context's own texture, not a copy.
        EXPECT_EQ(environment.getObject("backBuffer", typeName(qvCalverin::lua::TEXTURE).c_str()), context->getBackBuffer());
        EXPECT_EQ(textOf(environment.getVar("size", "")), "64x48");
        const auto* image = static_cast<qvImages::Image*>(environment.getObject("image", typeName(qvCalverin::lua::IMAGE).c_str()));
        // These three checks stop the test before centreOf, which reads through the pointer
        // without testing it or the image's size.
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->getWidth(0), 64u);
        ASSERT_EQ(image->getHeight(0), 48u);
        // The square's grey, not the clear colour: the script's copy holds the frame, not a fresh texture.
        EXPECT_EQ(centreOf(*image), centreOf(engineFrame));
        // Equality alone would also hold if both images were all zeros.
        EXPECT_NE(centreOf(*image), "0 0 0 0");
    }
    MainSystem::kill();
}
