/*
 * Checks the exact OpenGL calls that target operations make when they render, by comparing a
 * recorded call list with an expected one, so an added, missing or reordered call fails the test.
 * The fixture owns the target textures and the recorder. A test loads textures, attaches them to
 * operations made by a compositor node, clears the record and renders once. The last test follows
 * the framebuffer from its creation with the operations to its deletion with the node.
 */
#include <QuenvarGraphics/scene/ViewportManager.h>
#include <QuenvarGraphics/gles/GlesCompositor.h>
#include <QuenvarGraphics/gles/GlesTargetOperations.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/gles/GlesViewport.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/glesGraphics/RecordingGl.h>

#include <gtest/gtest.h>

#include <memory>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

namespace
{
    // Expected text for a pointer argument whose address a test can't know, such as the arrays
    // given to glDrawBuffers and glGetBooleanv.
    const void* const P = RecordingGl::ptr();

    class GlesTargetOperationsTest : public ::testing::Test
    {
    protected:
        // The manager is a singleton that outlives a test. Without this, an active viewport set by
        // one test would stay set for the next, pointing at a local already destroyed.
        void TearDown() override { ViewportManager::kill(); }

        // Returns a loaded 16x16 texture of one mip that the fixture keeps owning. Each is
        // allocated on its own, so pointers handed out earlier stay valid when the vector grows.
        GlesTexture* texture(FORMAT format, unsigned int layers = 1, bool cube = false, bool gamma = false)
        {
            m_textures.push_back(std::make_unique<GlesTexture>());
            GlesTexture& made = *m_textures.back();
            made.setTextureFormat(format);
            made.setWidth(16);
            made.setHeight(16);
            made.setMips(1);
            made.setDepthOrArraySize(layers);
            if (cube)
                made.prepareAsCubemap();
            made.setGammaCorrected(gamma);
            made.setRenderFlag(isDepthFormat(format) ? DEPTH_RENDER_TARGET : RENDER_TARGET);
            EXPECT_TRUE(made.load());
            return &made;
        }

        // Knows just the depth formats used here. Another depth format would be given the colour
        // render flag by texture().
        static bool isDepthFormat(FORMAT format) { return format == D24_UNORM_S8_UINT || format == D32_FLOAT; }

        std::string attach2d(GLenum attachment, GLenum target, GLuint name, GLint level = 0) const
        {
            return RecordingGl::text("glFramebufferTexture2D", GL_FRAMEBUFFER, attachment, target, name, level);
        }

        // The calls from the framebuffer binding on.
        std::vector<std::string> renderCalls(GlesTargetOperations& operations)
        {
            // Loading textures and creating the framebuffer have already recorded calls, which
            // would break the exact comparison.
            rec.calls.clear();
            operations.renderPasses();
            return rec.calls;
        }

        qvTestSupport::GraphicsLogCapture log;
        RecordingGl rec;

    private:
        // Declared after the recorder and so destroyed before it: GL calls made while the textures
        // are destroyed still find it alive.
        std::vector<std::unique_ptr<GlesTexture>> m_textures;
    };
}

TEST_F(GlesTargetOperationsTest, ColourTargetsAttachByKindAndSrgbWritesFollowAGammaCorrectedOne)
{
    GlesTexture* plain = texture(R8G8B8A8_UNORM, 1, false, true);
    GlesTexture* array = texture(R8G8B8A8_UNORM, 4);
    GlesTexture* cube = texture(R16G16B16A16_FLOAT, 6, true);
    GlesTexture* depth = texture(D24_UNORM_S8_UINT);

    GlesCompositor compositor;
    auto* operations = static_cast<GlesTargetOperations*>(compositor.addNode()->addOperations());
    ASSERT_NE(operations->getFramebuffer(), 0u);
    operations->addColorTarget(TargetDescriptor(plain));
    // The descriptor takes the layer and then the mip, while glFramebufferTextureLayer takes the
    // level and then the layer: (3, 1) here is expected as 1, 3 below.
    operations->addColorTarget(TargetDescriptor(array, 3, 1));
    operations->addColorTarget(TargetDescriptor(cube, 4, 0));
    // Set first so that the explicit depth target can be seen to switch chaining off again.
    operations->setToChainDepthBuffer(true);
    operations->setDepthTarget(depth);
    EXPECT_FALSE(operations->isToChainDepthBuffer());

    // Colour attachments follow the order of adding, and the depth-stencil texture fills two
    // attachment points. The query finds sRGB writes off, so they are enabled for the pass because
    // of the one gamma-corrected target, and disabled again at the end.
    const std::vector<std::string> expected = {
        RecordingGl::text("glBindFramebuffer", GL_FRAMEBUFFER, operations->getFramebuffer()),
        attach2d(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, plain->getGlName()),
        RecordingGl::text("glFramebufferTextureLayer", GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + 1, array->getGlName(), 1, 3),
        attach2d(GL_COLOR_ATTACHMENT0 + 2, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 4, cube->getGlName()),
        attach2d(GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->getGlName()),
        attach2d(GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth->getGlName()),
        RecordingGl::text("glDrawBuffers", 3, P),
        RecordingGl::text("glGetBooleanv", GL_FRAMEBUFFER_SRGB, P),
        RecordingGl::text("glEnable", GL_FRAMEBUFFER_SRGB),
        // No context's viewport: the first colour texture is drawn whole.
        RecordingGl::text("glViewport", 0, 0, 16, 16),
        RecordingGl::text("glBindFramebuffer", GL_FRAMEBUFFER, 0),
        RecordingGl::text("glDisable", GL_FRAMEBUFFER_SRGB),
    };
    EXPECT_EQ(renderCalls(*operations), expected);
}

TEST_F(GlesTargetOperationsTest, DepthOnlyTargetsDetachStencilAndTheOverloadedViewportIsRestored)
{
    GlesTexture* depthOnly = texture(D32_FLOAT);
    GlesViewport active;
    active.setWidth(64);
    active.setHeight(48);
    // All four values differ from the active rectangle's, so a mix-up of the two would show in the
    // glViewport calls.
    GlesViewport overloaded;
    overloaded.setX(1);
    overloaded.setY(2);
    overloaded.setWidth(30);
    overloaded.setHeight(40);
    ViewportManager::getInstanceRef().setActiveViewport(&active);

    GlesCompositorNode node;
    auto* operations = static_cast<GlesTargetOperations*>(node.addOperations());
    operations->setDepthTarget(depthOnly);
    operations->setOverloadedViewport(&overloaded);
    // With no colour target the operations draw depth only; a linear target needs no sRGB change (off).
    const std::vector<std::string> calls = renderCalls(*operations);
    // The format has no stencil part, so name 0 is attached there, which clears whatever an
    // earlier depth-stencil target left. The override 1, 2, 30, 40 is set for drawing and the
    // active 0, 0, 64, 48 comes back before the framebuffer is unbound.
    const std::vector<std::string> expected = {
        RecordingGl::text("glBindFramebuffer", GL_FRAMEBUFFER, operations->getFramebuffer()),
        attach2d(GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthOnly->getGlName()),
        attach2d(GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0),
        RecordingGl::text("glDrawBuffers", 0, P),
        RecordingGl::text("glGetBooleanv", GL_FRAMEBUFFER_SRGB, P),
        RecordingGl::text("glViewport", 1, 2, 30, 40),
        RecordingGl::text("glViewport", 0, 0, 64, 48),
        RecordingGl::text("glBindFramebuffer", GL_FRAMEBUFFER, 0),
    };
    EXPECT_EQ(calls, expected);

    // Without an override the active rectangle is set once and nothing is restored; without a depth
    // target the attachment is left alone.
    operations->setOverloadedViewport(nullptr);
    operations->setDepthTarget(nullptr);
    renderCalls(*operations);
    EXPECT_TRUE(rec.callsOf("glFramebufferTexture2D").empty());
    EXPECT_EQ(rec.callsOf("glViewport"), std::vector<std::string>{RecordingGl::text("glViewport", 0, 0, 64, 48)});
}

TEST_F(GlesTargetOperationsTest, TheFramebufferLivesAsLongAsItsOperations)
{
    GLuint framebuffer = 0;
    {
        GlesCompositorNode node;
        auto* operations = static_cast<GlesTargetOperations*>(node.addOperations());
        framebuffer = operations->getFramebuffer();
        EXPECT_TRUE(rec.called(RecordingGl::text("glGenFramebuffers", 1, P)));
        EXPECT_EQ(node.getOperationsCount(), 1u);
        EXPECT_EQ(node.getOperations(0), operations);
        // Even operations without targets must bind their framebuffer first and go back to
        // framebuffer 0 last.
        rec.calls.clear();
        node.renderOperations();
        EXPECT_EQ(rec.calls.front(), RecordingGl::text("glBindFramebuffer", GL_FRAMEBUFFER, framebuffer));
        EXPECT_EQ(rec.calls.back(), RecordingGl::text("glBindFramebuffer", GL_FRAMEBUFFER, 0));
        rec.calls.clear();
    }
    // The record was emptied inside the block, so this single deletion comes from the node's
    // destruction, which takes its operations along.
    EXPECT_EQ(rec.calls, std::vector<std::string>{RecordingGl::text("glDeleteFramebuffers", 1, P)});
    EXPECT_NE(framebuffer, 0u);
}
