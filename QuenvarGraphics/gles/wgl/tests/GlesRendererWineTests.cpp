// The OpenGL renderer's start, contexts and shut-down on a real WGL context.

#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesBlendState.h>
#include <QuenvarGraphics/gles/GlesBuffer.h>
#include <QuenvarGraphics/gles/GlesCompositor.h>
#include <QuenvarGraphics/gles/GlesFlipResources.h>
#include <QuenvarGraphics/gles/GlesPasses.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlesSampler.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/gles/GlesViewport.h>
#include <QuenvarGraphics/gles/wgl/GlesDataAllocator.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderContext.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderer.h>
#include <QuenvarGraphics/winApi/ChildPresentation.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/WindowPixels.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/RecordingUiBackEnd.h>

#include "GlesRendererFixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvGlesWineTests::GlesRendererTest;
using qvGlesWineTests::saveArtifact;

namespace
{
    // This attachment point binds one packed depth-stencil texture as both depth and stencil,
    // which is how the 64 by 64 test attaches the context's depth buffer.
    constexpr GLenum GL_DEPTH_STENCIL_ATTACHMENT = 0x821A;
    constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
    constexpr GLenum GL_DRAW_FRAMEBUFFER_BINDING = 0x8CA6;
    // The toolkit component name of the base context's window. The failed-start test also spells
    // it out inside its expected log line, so a rename has to change both.
    constexpr const char* BASE_WINDOW = "QV_GLES_BASE_WINDOW";

    // Gives the index of the first entry that starts with the prefix: rfind with position 0 can
    // match nowhere but at the front. Without a match it gives the entry count, so a caller has to
    // compare with the size before indexing.
    size_t indexOfMessage(const qvTestSupport::GraphicsLogCapture& log, const std::string& prefix)
    {
        for (size_t i = 0; i < log.entries.size(); ++i)
            if (log.entries[i].message.rfind(prefix, 0) == 0)
                return i;
        return log.entries.size();
    }
}

// The fixture has already started the graphics system, so this test reads the state that start
// left behind: the GL context current on this thread, the base window in the toolkit, and the log.
TEST_F(GlesRendererTest, StartsOnGlesWithTheBaseContextCurrentAndLogsTheVersionSearch)
{
    // Both checks are fatal because the rest dereferences renderer, which the fixture gets from a
    // dynamic_cast and which is null when no GlesRenderer was made.
    ASSERT_TRUE(started);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getRenderApi(), GLES);
    EXPECT_FALSE(renderer->getRendererSupportInfo().raytracingSupported);
    GlesRenderContext* base = renderer->getBaseContext();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(GlesRenderContext::getBaseContext(), base);
    EXPECT_EQ(reinterpret_cast<void*>(wglGetCurrentContext()), reinterpret_cast<void*>(base->getGlContext()));
    // The base context carries the GL context but has no surface to draw on. The test of present
    // and the gamma setter further down depends on this.
    EXPECT_EQ(base->getBackBuffer(), nullptr);
    ASSERT_NE(components()->get(BASE_WINDOW), nullptr);
    // Seamless cube filtering is off in a fresh GL context, so GL_TRUE shows that the start
    // switched it on. Beginning with GL_FALSE makes a query that writes nothing fail the check.
    GLboolean seamless = GL_FALSE;
    gl().glGetBooleanv(GL_TEXTURE_CUBE_MAP_SEAMLESS, &seamless);
    EXPECT_EQ(seamless, GL_TRUE);

    // The two lines have to be neighbours: if the search is logged at index 5, the version found
    // must be at index 6. Both indices are checked against the size first, since a missing message
    // yields an index past the end.
    const size_t search = indexOfMessage(log, "Searching for system GL version...");
    const size_t found = indexOfMessage(log, "Found version GL ");
    ASSERT_LT(search, log.entries.size());
    ASSERT_LT(found, log.entries.size());
    EXPECT_EQ(found, search + 1);
    EXPECT_EQ(log.entries[search].source, "GlesRenderer");
    EXPECT_EQ(log.entries[found].message.back(), '.');
}

TEST_F(GlesRendererTest, FactoryMakesTheOpenGlClassesAndNullForKindsThisBackEndLacks)
{
    ASSERT_TRUE(started);
    DataAllocator* factory = renderer->getDataAllocator();
    ASSERT_NE(dynamic_cast<GlesDataAllocator*>(factory), nullptr);
    // The second argument carries a type and nothing else: decltype reads its pointer type and its
    // null value is never used. The cast result is stored before the object is deleted, and a null
    // object yields false. The helper consumes its object, so a caller must not touch it
    // afterwards.
    auto isA = [](auto* object, auto* expected) {
        const bool matches = dynamic_cast<decltype(expected)>(object) != nullptr;
        delete object;
        return matches;
    };
    EXPECT_TRUE(isA(factory->createBuffer(), static_cast<GlesBuffer*>(nullptr)));
    EXPECT_TRUE(isA(factory->createBlendState(), static_cast<GlesBlendState*>(nullptr)));
    EXPECT_TRUE(isA(factory->createSampler(), static_cast<GlesSampler*>(nullptr)));
    EXPECT_TRUE(isA(factory->createTexture(), static_cast<GlesTexture*>(nullptr)));
    EXPECT_TRUE(isA(factory->createViewport(), static_cast<GlesViewport*>(nullptr)));
    EXPECT_TRUE(isA(factory->createProgram(), static_cast<GlesProgram*>(nullptr)));
    EXPECT_TRUE(isA(factory->createRenderContext(), static_cast<GlesRenderContext*>(nullptr)));
    EXPECT_TRUE(isA(factory->createCompositor(), static_cast<GlesCompositor*>(nullptr)));
    EXPECT_TRUE(isA(factory->createClearTargetsPass(), static_cast<GlesClearTargetsPass*>(nullptr)));
    EXPECT_TRUE(isA(factory->createInstancingPass(), static_cast<GlesInstancingPass*>(nullptr)));
    EXPECT_TRUE(isA(factory->createPostProcessPass(), static_cast<GlesPostProcessPass*>(nullptr)));
    EXPECT_TRUE(isA(factory->createRenderScenePass(), static_cast<GlesRenderScenePass*>(nullptr)));
    // This pass is held in a variable so that its type and its empty shader can be read before isA
    // deletes it.
    MonoMaterialPass* mono = factory->createMonoMaterialPass();
    EXPECT_EQ(mono->getType(), PASS_MONO_MATERIAL);
    EXPECT_EQ(mono->getShader(), nullptr);
    EXPECT_TRUE(isA(mono, static_cast<GlesMonoMaterialPass*>(nullptr)));
    // Null is the factory's answer for a kind this back-end does not offer, so code that asks for
    // these three has to test the pointer. The missing ray tracing pass agrees with
    // raytracingSupported being false.
    EXPECT_EQ(factory->createComputePass(), nullptr);
    EXPECT_EQ(factory->createRaytracingPass(), nullptr);
    EXPECT_EQ(factory->createProfilingHelper(), nullptr);
}

TEST_F(GlesRendererTest, BuiltInAndFlipProgramsLinkOnTheDriver)
{
    ASSERT_TRUE(started);
    const char* const names[] = {"QUENVAR_EMPTY_PROGRAM", "QUENVAR_NORMAL_PROGRAM", "QUENVAR_POSITION_PROGRAM",
                                 "QUENVAR_UV_PROGRAM", "QUENVAR_UV_NORMAL_PROGRAM"};
    std::vector<GlesProgram*> programs;
    // A name the manager does not know would show up as a null pointer, which survives the
    // static_cast and is caught by the fatal check in the loop below.
    for (const char* name : names)
        programs.push_back(static_cast<GlesProgram*>(ProgramManager::getInstanceRef().get(name)));
    // The flip program comes from the flip resources rather than from a lookup by name, but it has
    // to pass the same checks.
    programs.push_back(getFlipResources().program);
    for (GlesProgram* program : programs)
    {
        ASSERT_NE(program, nullptr);
        const std::string name(program->getResourceName().getData(), program->getResourceName().getSize());
        EXPECT_EQ(program->getLoadState(), LOADED) << name << ": "
                                                   << std::string(program->getLastCompilationResult().getErrorMessage().getData(),
                                                                  program->getLastCompilationResult().getErrorMessage().getSize());
        // The driver is asked as well, so the engine's own LOADED state is not the sole evidence
        // of a link.
        GLint linked = GL_FALSE;
        gl().glGetProgramiv(program->getGlName(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << name;
    }
    // The flip program's inputs sit where present feeds them.
    EXPECT_EQ(gl().glGetAttribLocation(getFlipResources().program->getGlName(), "POSITION"), 0);
    // glGetAttribLocation gives -1 for an input the linker removed, so these two checks also prove
    // that both inputs are really used by the program.
    EXPECT_EQ(gl().glGetAttribLocation(getFlipResources().program->getGlName(), "TEXCOORD"), 1);
}

// Each pass sets the storage, activates the context, clears its back buffer through a temporary
// framebuffer and reads the texture back. The same clear colour must give different bytes in the
// two storages.
TEST_F(GlesRendererTest, ClearIntoA64By64TextureContextReadsBackInLinearAndSrgbStorage)
{
    ASSERT_TRUE(started);
    RenderContextManager& contexts = RenderContextManager::getInstanceRef();
    // With true as the third argument the context draws into offscreen textures, as the resource
    // names below confirm. The automatic window test passes false there and gets a window instead.
    RenderContext* context = contexts.createRenderContext(RenderContextDescriptor(64, 64, true, false));
    ASSERT_NE(context, nullptr);
    auto* texture = static_cast<GlesTexture*>(context->getBackBuffer());
    auto* depth = static_cast<GlesTexture*>(context->getDepthBuffer());
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(texture->getResourceName(), "QUENVAR_OFFSCREEN_BACKBUFFER");
    EXPECT_EQ(depth->getResourceName(), "QUENVAR_OFFSCREEN_DEPTH_BUFFER");
    EXPECT_EQ(context->getWidth(), 64);
    EXPECT_EQ(context->getViewport()->getWidth(), 64.0f);

    using CheckStatus = GLenum(QV_GL_APIENTRY*)(GLenum);
    // wglGetProcAddress needs a current GL context and returns null without one. The start has
    // left the base context current.
    auto checkStatus = reinterpret_cast<CheckStatus>(wglGetProcAddress("glCheckFramebufferStatus"));
    ASSERT_NE(checkStatus, nullptr);

    struct Case
    {
        bool gammaCorrected;
        // Linear storage rounds 0.25 * 255 = 63.75 to 64 and 0.75 * 255 = 191.25 to 191. With sRGB
        // encoding 0.25 becomes about 0.537, or 137, and 0.75 about 0.881, or 225. Alpha is never
        // encoded, so it is 255 in both cases.
        unsigned char expected[4];
    };
    // A 0.5 clear is stored as 128 linearly and sRGB-encoded (188) in the gamma-corrected format.
    const Case cases[] = {{false, {64, 128, 191, 255}}, {true, {137, 188, 225, 255}}};
    for (const Case& c : cases)
    {
        // The texture object fetched before the loop is used in both passes, but its GL name is
        // asked for again each time, so a GL texture remade for the new storage is still the one
        // attached and read.
        context->setBackBufferGammaCorrected(c.gammaCorrected);
        contexts.activateContext(context);
        renderer->preRenderRoutine();
        GLuint framebuffer = 0;
        gl().glGenFramebuffers(1, &framebuffer);
        gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getGlName(), 0);
        // Only colour is cleared. The depth texture is attached so that the completeness check
        // below covers its format as well.
        gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth->getGlName(), 0);
        EXPECT_EQ(checkStatus(GL_FRAMEBUFFER), GL_FRAMEBUFFER_COMPLETE) << c.gammaCorrected;
        const GLfloat color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        // GL encodes this colour when the attachment has an sRGB format and GL_FRAMEBUFFER_SRGB is
        // enabled. If either were missing, the second case would read 128 instead of 188 for
        // green.
        gl().glClearBufferfv(GL_COLOR, 0, color);
        gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl().glDeleteFramebuffers(1, &framebuffer);

        // A row is 64 * 4 = 256 bytes, a multiple of each pack alignment GL accepts, so no padding
        // appears between rows. glGetTexImage returns sRGB texels as stored, without decoding
        // them, which is why encoded values are expected.
        std::vector<unsigned char> pixels(64 * 64 * 4);
        gl().glBindTexture(GL_TEXTURE_2D, texture->getGlName());
        gl().glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
        saveArtifact(c.gammaCorrected ? "gles_clear_srgb_64" : "gles_clear_linear_64", pixels, 64, 64);
        // Looks at the first pixel, the last one and one inside: index 32 * 64 + 17 = 2065 is row
        // 32, column 17, at byte 8260. The margin of 1 allows for the driver's rounding.
        for (size_t pixel : {size_t(0), size_t(64 * 64 - 1), size_t(32 * 64 + 17)})
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(pixels[pixel * 4 + channel], c.expected[channel], 1)
                    << "gamma " << c.gammaCorrected << " pixel " << pixel << " channel " << channel;
    }
    // This switch is off in a fresh GL context, so the renderer must have turned it on for the
    // encoded case to work.
    GLboolean srgbWrites = GL_FALSE;
    gl().glGetBooleanv(GL_FRAMEBUFFER_SRGB, &srgbWrites);
    EXPECT_EQ(srgbWrites, GL_TRUE);

    // An owned surface follows a resize, depth buffer included.
    context->resize(32, 16);
    // The pointers taken before the resize are read again here, so a resize has to change the
    // existing texture objects in place and must not replace them.
    EXPECT_EQ(texture->getWidth(), 32u);
    EXPECT_EQ(depth->getHeight(), 16u);
    EXPECT_NE(texture->getGlName(), 0u);
}

TEST_F(GlesRendererTest, WindowContextSharesTheGlContextAndPresentsWithoutGlError)
{
    ASSERT_TRUE(started);
    auto* window = static_cast<qvWinUi::Window*>(components()->createOrRetrieve("glesView", qvWinUi::WINDOW));
    window->setAreaInScreen(qvMaths::Rectangle(40, 40, 96, 80));
    // The native window has to exist before the context is made, because the context takes its
    // device context from the HWND.
    window->load();
    ASSERT_NE(window->getHwnd(), nullptr);
    RenderContextManager& contexts = RenderContextManager::getInstanceRef();
    auto* context = static_cast<GlesRenderContext*>(contexts.createRenderContext(RenderContextDescriptor(window)));
    ASSERT_NE(context, nullptr);
    // One GL context serves both windows, so textures and programs need no sharing between
    // contexts. What differs is the device context it is made current on.
    EXPECT_EQ(context->getGlContext(), renderer->getBaseContext()->getGlContext());
    ASSERT_NE(context->getDeviceContext(), nullptr);
    ASSERT_NE(context->getBackBuffer(), nullptr);
    // Compared with the width the toolkit reports, not with the 96 requested above.
    EXPECT_EQ(context->getBackBuffer()->getWidth(), static_cast<unsigned int>(window->getWidth()));

    // glGetError hands back one recorded error per call, so it is called until none is left. The
    // check after the present then reports nothing older than this point.
    while (gl().glGetError() != GL_NO_ERROR)
    {
    }
    contexts.activateContext(context);
    renderer->preRenderRoutine();
    EXPECT_EQ(reinterpret_cast<void*>(wglGetCurrentDC()), reinterpret_cast<void*>(context->getDeviceContext()));
    renderer->postRenderRoutine();
    // Begins at -1 so that a query which writes nothing cannot pass for framebuffer 0, the
    // window's own.
    GLint drawFramebuffer = -1;
    gl().glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    EXPECT_EQ(drawFramebuffer, 0);
    EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);

    // The context made both buffers; erasing it deletes each once and leaves the toolkit's window alone.
    contexts.erase(context);
    EXPECT_NE(components()->get("glesView"), nullptr);
}

// Under Wine what a child window's GL pixel format presents does not reach the screen, and the window then
// shows no GDI painting either: the context made for a child window finds that out with its probe, never gives
// the window a pixel format, draws through the base context's device context and hands each presented frame
// to the window, which paints it (read here through the window's device context), at its new size after a
// resize.
TEST_F(GlesRendererTest, AChildWindowContextIsPaintedByTheWindowWherePresentsDoNotShow)
{
    ASSERT_TRUE(started);
    auto* frame = static_cast<qvWinUi::Window*>(components()->createOrRetrieve("glesFrame", qvWinUi::WINDOW));
    frame->setAreaInScreen(qvMaths::Rectangle(60, 60, 300, 200));
    frame->load();
    auto* window = static_cast<qvWinUi::Window*>(components()->createOrRetrieve("glesChild", qvWinUi::WINDOW));
    // The child joins its frame before it is placed and loaded, since its area is given relative
    // to the parent: 160 by 120 pixels at (20, 10).
    frame->addChild(window, true);
    window->setAreaInParent(qvMaths::Rectangle(20, 10, 160, 120));
    window->load();
    HWND hwnd = static_cast<HWND>(window->getHwnd());
    ASSERT_NE(hwnd, nullptr);
    // Handles whatever messages are queued for this thread's windows and returns without waiting.
    // The child's painting arrives as messages, so its pixels cannot be judged before this has
    // run.
    const auto pump = [] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    };
    pump();

    // The checks below rest on the outcome of the probe, so the child presentation setting must be
    // the probing one.
    ASSERT_EQ(getChildPresentation(), CHILD_PRESENTATION::PROBED);
    RenderContextManager& contexts = RenderContextManager::getInstanceRef();
    auto* context = static_cast<GlesRenderContext*>(contexts.createRenderContext(RenderContextDescriptor(window)));
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->getPresentsThroughWindow());
    EXPECT_EQ(context->getDeviceContext(), renderer->getBaseContext()->getDeviceContext());
    // GetPixelFormat gives 0 for a device context that has none. Win32 lets a window's pixel
    // format be set once only, so a trial on this very window could not be taken back.
    HDC windowDc = GetDC(hwnd);
    EXPECT_EQ(GetPixelFormat(windowDc), 0);
    ReleaseDC(hwnd, windowDc);

    // Draws one whole frame: activate, prepare, clear the back buffer, present, then let the
    // window paint. The back buffer is fetched inside, so a call after a resize clears the new
    // one. The parameter type accepts exactly four floats, the number glClearBufferfv reads for a
    // colour.
    const auto clearAndShow = [&](const GLfloat (&colour)[4]) {
        contexts.activateContext(context);
        renderer->preRenderRoutine();
        auto* texture = static_cast<GlesTexture*>(context->getBackBuffer());
        GLuint framebuffer = 0;
        gl().glGenFramebuffers(1, &framebuffer);
        gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getGlName(), 0);
        gl().glClearBufferfv(GL_COLOR, 0, colour);
        gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl().glDeleteFramebuffers(1, &framebuffer);
        renderer->postRenderRoutine();
        pump();
    };
    // Linear (0.25, 0.5, 0.75) stored sRGB-encoded: 137, 188, 225.
    const GLfloat blue[4] = {0.25f, 0.5f, 0.75f, 1.f};
    clearAndShow(blue);
    // In a 160 by 120 area the last pixel is (159, 119), so the points lie near two opposite
    // corners and at the centre. A frame painted too small or shifted would miss one of them.
    EXPECT_TRUE(qvTestSupport::windowShows(hwnd, {{2, 2}, {80, 60}, {157, 117}}, {137, 188, 225}, 2));

    window->setAreaInParent(qvMaths::Rectangle(20, 10, 240, 150));
    pump();
    // Zero for both sizes makes the context take the size of its window, here the 240 by 150 just
    // set.
    context->resize(0, 0);
    EXPECT_EQ(context->getBackBuffer()->getWidth(), 240u);
    EXPECT_EQ(context->getDepthBuffer()->getHeight(), 150u);
    // Channels of 0 and 1 encode to 0 and 255 in sRGB just as in linear storage, so no rounding is
    // involved. The point (237, 147) lies outside the old 160 by 120 area and turns red only if
    // the frame has the new size.
    const GLfloat red[4] = {1.f, 0.f, 0.f, 1.f};
    clearAndShow(red);
    EXPECT_TRUE(qvTestSupport::windowShows(hwnd, {{237, 147}, {10, 10}}, {255, 0, 0}, 0));
    contexts.erase(context);
}

TEST_F(GlesRendererTest, WithoutABackBufferPresentAndTheGammaSetterLogAndChangeNothing)
{
    ASSERT_TRUE(started);
    GlesRenderContext* base = renderer->getBaseContext();
    // Emptied so that the messages found below must come from the two calls and not from the
    // start.
    log.entries.clear();
    base->present();
    EXPECT_TRUE(log.contains("Cannot present a render context that has no back buffer.", "GlesRenderContext"));
    base->setBackBufferGammaCorrected(false);
    EXPECT_TRUE(log.contains("Cannot change the gamma correction of a render context that has no back buffer.",
                             "GlesRenderContext"));
    // The refused call asked for false, so true here shows that the setting was left as it was.
    EXPECT_TRUE(base->getGammaCorrected());
    EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
}

TEST_F(GlesRendererTest, AnAutomaticWindowContextDeletesItsBuffersAndWindowOnce)
{
    ASSERT_TRUE(started);
    RenderContextManager& contexts = RenderContextManager::getInstanceRef();
    RenderContext* context = contexts.createRenderContext(RenderContextDescriptor(48, 32, false, false));
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->getOwnsSurface());
    qvWinUi::Window* window = context->getAttachedWin();
    ASSERT_NE(window, nullptr);
    // The name is copied out because erasing the context also destroys the window it owns, after
    // which the window pointer must not be used. The lookup by name then shows that the component
    // is gone.
    const std::string name(window->getComponentName().getData(), window->getComponentName().getSize());
    ASSERT_NE(context->getBackBuffer(), nullptr);
    contexts.erase(context);
    EXPECT_EQ(components()->get(name.c_str()), nullptr);
    EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
}

TEST_F(GlesRendererTest, ShutdownReleasesTheBaseWindowAndTheSharedContext)
{
    ASSERT_TRUE(started);
    auto* window = static_cast<qvWinUi::Window*>(components()->get(BASE_WINDOW));
    ASSERT_NE(window, nullptr);
    // The handle is kept because the component that holds it disappears in the shut-down. IsWindow
    // may be asked about a handle whose window no longer exists.
    HWND hwnd = static_cast<HWND>(window->getHwnd());
    ASSERT_TRUE(IsWindow(hwnd));
    // The render state is reset first, while the GL context still exists; shutdown then destroys
    // that context. TearDown still kills the main system afterwards, with this renderer already
    // shut down.
    renderer->prepareForRelease();
    EXPECT_TRUE(log.contains("Resetting actual render state...", "GlesRenderer"));
    EXPECT_TRUE(renderer->shutdown());
    EXPECT_EQ(components()->get(BASE_WINDOW), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    // From here on no GL context is current, so this test cannot end with a glGetError check as
    // others do.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(GlesRenderContext::getBaseContext(), nullptr);
    EXPECT_EQ(getFlipResources().program, nullptr);
    // Both launches report success even with null arguments and without a GL context.
    EXPECT_TRUE(renderer->launchComputeShader(nullptr, 1, 1, 1));
    EXPECT_TRUE(renderer->launchGeometryShaderStream(nullptr, nullptr, nullptr, nullptr, false, false));
}

namespace
{
    // The toolkit back-end whose windows have no native handle.
    class GlesRendererOnHandlelessWindowsTest : public GlesRendererTest
    {
    protected:
        // GoogleTest constructs the fixture before it calls SetUp, so the replaced factory is in
        // place when the start uses it. The base class's own initial value has been assigned by
        // then and is overwritten here.
        GlesRendererOnHandlelessWindowsTest() { uiBackEnd = qvTestSupport::RecordingWindowingSystem::create; }
    };
}

TEST_F(GlesRendererOnHandlelessWindowsTest, AFailedStartLogsTheWindowAndLeavesNoBaseWindowOrContext)
{
    EXPECT_FALSE(started);
    // The main system outlives the failed start, so it can still be asked for its renderer and its
    // toolkit components.
    EXPECT_EQ(MainSystem::getInstanceRef().getRenderer(), nullptr);
    EXPECT_TRUE(log.contains("Specified window 'QV_GLES_BASE_WINDOW' from qvWinUi is not initialized using the WinAPI "
                             "windowing system. Cannot retrieve the HWND out of it, and cannot initialize the rendering "
                             "context.",
                             "GlesRenderContext"));
    EXPECT_TRUE(log.contains("Could not initialize the chosen rendering system.", "MainSystem"));
    // The base window was created before its missing handle was noticed, so the failing start has
    // to remove it again.
    EXPECT_EQ(components()->get(BASE_WINDOW), nullptr);
    EXPECT_EQ(GlesRenderContext::getBaseContext(), nullptr);
}
