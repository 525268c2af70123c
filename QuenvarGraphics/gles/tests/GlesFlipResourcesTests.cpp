/*
 * Checks the resources that copy a finished picture to the window: how they are created, which GL
 * calls a flip makes, and what releasing them leaves behind. The resources and the state appliers
 * are shared by the whole process, so the fixture resets them around each test. No mesh manager is
 * set up, so the square is absent and the recorded flip ends with binding the texture.
 */
#include <QuenvarGraphics/gles/GlesBlendState.h>
#include <QuenvarGraphics/gles/GlesDepthStencilState.h>
#include <QuenvarGraphics/gles/GlesFlipResources.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlesRasterState.h>
#include <QuenvarGraphics/gles/GlesStateAppliers.h>

#include <testSupport/glesGraphics/RecordingGl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

namespace
{
    class GlesFlipResourcesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            rec.integers[GL_COMPILE_STATUS] = GL_TRUE;
            rec.integers[GL_LINK_STATUS] = GL_TRUE;
            // The appliers skip states they believe are already set. Starting from GL's initial
            // state keeps the expected calls independent of the tests that ran before.
            resetStateAppliers();
        }
        void TearDown() override
        {
            // Done here and not left to destruction, because deleting the program makes GL calls
            // and the recorder must still exist for them.
            releaseFlipResources();
            resetStateAppliers();
        }

        RecordingGl rec;
    };
}

TEST_F(GlesFlipResourcesTest, FlipProgramFeedsPresentsLocationsAndStatesCopyWithoutBlendDepthOrCulling)
{
    createFlipResources();
    const FlipResources& flip = getFlipResources();
    ASSERT_NE(flip.program, nullptr);
    EXPECT_EQ(flip.program->getResourceName(), "FLIP_PROG");
    EXPECT_EQ(flip.program->getLoadState(), LOADED);
    EXPECT_NE(flip.program->getGlName(), 0u);
    // Present enables attributes 0 and 1 without asking the program: the stages must pin them.
    ASSERT_GE(rec.shaderSources.size(), 2u);
    // Sources are recorded in the order they are passed, vertex stage before pixel stage, so the
    // vertex text is second from the end.
    const std::string& vertex = rec.shaderSources[rec.shaderSources.size() - 2];
    EXPECT_NE(vertex.find("layout(location = 0) in vec4 POSITION;"), std::string::npos) << vertex;
    EXPECT_NE(vertex.find("layout(location = 1) in vec2 TEXCOORD;"), std::string::npos) << vertex;
    // The copy turns the picture upside down: a V of 0 reads row 1 and a V of 0.25 reads 0.75.
    EXPECT_NE(vertex.find("1.0 - TEXCOORD.y"), std::string::npos) << vertex;

    ASSERT_NE(flip.blend, nullptr);
    ASSERT_NE(flip.depthStencil, nullptr);
    ASSERT_NE(flip.raster, nullptr);
    // A copy must replace each window pixel whatever was drawn before, so no blending, depth test
    // or culling may take part.
    EXPECT_FALSE(flip.blend->getBlendEnabled(0));
    EXPECT_FALSE(flip.depthStencil->getDepthEnabled());
    EXPECT_EQ(flip.raster->getCullMode(), CULL_NONE);
    EXPECT_EQ(flip.blend->getLoadState(), LOADED);
    EXPECT_EQ(flip.depthStencil->getLoadState(), LOADED);
    EXPECT_EQ(flip.raster->getLoadState(), LOADED);
    // Without a mesh manager there is no square to draw.
    EXPECT_EQ(flip.square, nullptr);
}

TEST_F(GlesFlipResourcesTest, DrawingBindsTheWindowFramebufferTheFlipProgramAndTheTextureAtUnitZero)
{
    createFlipResources();
    const GLuint program = getFlipResources().program->getGlName();
    // Drops the calls made by creation, so that the comparison covers the flip alone.
    rec.calls.clear();
    drawFlip(42, 160, 90);
    // The full sequence in order. Framebuffer 0 is the window, and the viewport takes the size
    // passed in, 160 by 90. Depth writing and depth function are set even with the test disabled,
    // and blending yields no call because it already matches the initial state.
    const std::vector<std::string> expected = {
        RecordingGl::text("glBindFramebuffer", GL_FRAMEBUFFER, 0u),
        RecordingGl::text("glViewport", 0, 0, 160, 90),
        // Through the state appliers, from GL's initial state: blending is off already.
        RecordingGl::text("glDisable", GL_DEPTH_TEST),
        RecordingGl::text("glDepthMask", GL_TRUE),
        RecordingGl::text("glDepthFunc", GL_LESS),
        RecordingGl::text("glDisable", GL_CULL_FACE),
        RecordingGl::text("glFrontFace", GL_CW),
        RecordingGl::text("glUseProgram", program),
        RecordingGl::text("glActiveTexture", GL_TEXTURE0),
        RecordingGl::text("glBindTexture", GL_TEXTURE_2D, 42u),
    };
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(GlesFlipResourcesTest, ReleasingDeletesTheProgramObjectAndForgetsEverything)
{
    createFlipResources();
    // Noted before the second creation, as the name belongs to the set that is about to be
    // replaced.
    const GLuint program = getFlipResources().program->getGlName();
    // A second creation replaces the first set instead of leaking it.
    createFlipResources();
    EXPECT_TRUE(rec.called(RecordingGl::text("glDeleteProgram", program)));
    const GLuint second = getFlipResources().program->getGlName();
    releaseFlipResources();
    EXPECT_TRUE(rec.called(RecordingGl::text("glDeleteProgram", second)));
    // Asked for again after the release: each pointer must be null, so that nothing can reach a
    // deleted resource through the shared set.
    const FlipResources& flip = getFlipResources();
    EXPECT_EQ(flip.program, nullptr);
    EXPECT_EQ(flip.blend, nullptr);
    EXPECT_EQ(flip.depthStencil, nullptr);
    EXPECT_EQ(flip.raster, nullptr);
}
