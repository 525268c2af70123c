// The texture copy effect on OpenGL under Wine: a post-process pass over its shader draws a source texture
// into a target texture of a compositor, which is read back from the driver.

#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/TextureCopyEffect.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetDescriptor.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <QuenvarGraphics/gles/wgl/tests/GlesRendererFixture.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;

namespace
{
    class GlesTextureCopyTest : public qvGlesWineTests::GlesRendererTest
    {
    protected:
        // The effects go first, while the renderer that their shaders and textures were made with
        // is still up; the base fixture's own tear-down follows.
        void TearDown() override
        {
            qvCalverin::EffectManager::kill();
            qvGlesWineTests::GlesRendererTest::TearDown();
        }

        // An RGBA8 texture without sRGB decoding and one level, from its bytes (rows bottom first, GL's order).
        static Texture* texture(const char* name, unsigned int width, unsigned int height,
                                const std::vector<unsigned char>* bytes)
        {
            // The bytes choose the kind of texture: with them it is a source filled from the CPU,
            // with null an empty render target. Size, format, levels and flags are all set before
            // load, which creates the texture from them.
            Texture* made = TextureManager::getInstanceRef().createOrRetrieve(name);
            made->setWidth(width);
            made->setHeight(height);
            made->setTextureFormat(R8G8B8A8_UNORM);
            made->setMips(1);
            made->setGammaCorrected(false);
            // The const_cast is there because the view takes a mutable pointer. The last two
            // arguments are the row and slice sizes in bytes: 64 and 1024 for a 16 x 16 texture.
            if (bytes != nullptr)
                made->addCpuDataSliceCopy(
                    qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes->data()), bytes->size()), 0,
                    width * 4, width * height * 4);
            else
            {
                made->setRenderFlag(RENDER_TARGET);
                // The target is bound as a shader resource too, so it can be sampled as well as
                // drawn to.
                made->setBindFlags(static_cast<BUFFER_BIND_FLAG>(BIND_RENDER_TARGET | BIND_SHADER_RESOURCE));
            }
            EXPECT_TRUE(made->load()) << name;
            return made;
        }

        // One frame of a compositor whose only pass copies the source into the target.
        std::vector<unsigned char> copyInto(Texture* target, qvCalverin::TextureCopyEffect* effect)
        {
            Compositor* compositor = CompositorManager::getInstanceRef().createOrRetrieve("copyTest");
            // The node is built only while the compositor has none. A second call within one test
            // would therefore still draw the first target with the first effect; each test here
            // calls this once.
            if (compositor->getNodeCount() == 0)
            {
                TargetOperations* operations = compositor->addNode()->addOperations();
                operations->addColorTarget(TargetDescriptor(target));
                // The pass takes the effect's shader as it is now, so the effect must have been
                // loaded before this call.
                operations->addPostProcessPass(0xFFFFFFFF)->setShader(effect->getShader());
            }
            // The context's viewport is the one the operations draw with: the target's size.
            RenderContext* context = RenderContextManager::getInstanceRef().createRenderContext(
                RenderContextDescriptor(target->getWidth(), target->getHeight(), true, false));
            EXPECT_NE(context, nullptr);
            if (context == nullptr)
                return {};
            context->setCompositor(compositor);
            EXPECT_TRUE(MainSystem::getInstanceRef().frame(context));
            // The cast holds because this fixture runs the OpenGL renderer. It gives access to the
            // GL name and target needed to read the texture from the driver.
            const auto& drawn = static_cast<const GlesTexture&>(*target);
            std::vector<unsigned char> pixels(static_cast<size_t>(drawn.getWidth()) * drawn.getHeight() * 4);
            gl().glBindTexture(drawn.getGlTarget(), drawn.getGlName());
            // Rows come back bottom first, the order they were uploaded in, so the bytes compare
            // without a flip. A row of four-byte texels also meets GL's default four-byte pack
            // alignment, so there is no padding.
            gl().glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        }
    };
}

// Source and target have the same size, so each pixel centre falls on a texel centre and the copy
// has to be exact, alpha included.
TEST_F(GlesTextureCopyTest, ASixteenSquarePatternCopiesByteForByte)
{
    ASSERT_TRUE(started);
    std::vector<unsigned char> pattern;
    for (unsigned int y = 0; y < 16; ++y)
        for (unsigned int x = 0; x < 16; ++x)
        {
            // Each channel varies differently, so a flip, a swap of axes or a swap of channels
            // changes the bytes. Texel (3, 5) is 48, 80, 78, 247. All values fit a byte: the
            // largest are 240, 240, 195 and 255.
            const unsigned char texel[4] = {static_cast<unsigned char>(x * 16), static_cast<unsigned char>(y * 16),
                                            static_cast<unsigned char>((x ^ y) * 13),
                                            static_cast<unsigned char>(255 - x - y)};
            pattern.insert(pattern.end(), texel, texel + 4);
        }
    auto* effect = static_cast<qvCalverin::TextureCopyEffect*>(
        qvCalverin::EffectManager::getInstanceRef().createOrRetrieve("copy", qvCalverin::TEXTURE_COPY));
    // The source is set before the effect is loaded, and the load comes before copyInto asks for
    // the shader.
    effect->setSourceTexture(texture("copySource", 16, 16, &pattern));
    ASSERT_TRUE(effect->load());

    Texture* same = texture("copySame", 16, 16, nullptr);
    const std::vector<unsigned char> copied = copyInto(same, effect);
    // Saved before the comparison, so that a mismatch still leaves a picture to look at.
    qvGlesWineTests::saveArtifact("gles_texture_copy_16", copied, 16, 16);
    // Comparing vectors also compares their sizes, so the empty result of a failed copyInto fails
    // here.
    EXPECT_EQ(copied, pattern);
}

TEST_F(GlesTextureCopyTest, IntoATargetOfAnotherSizeEachPixelTakesTheNearestTexel)
{
    ASSERT_TRUE(started);
    std::vector<unsigned char> pattern;
    for (unsigned int y = 0; y < 16; ++y)
        for (unsigned int x = 0; x < 16; ++x)
        {
            // Red holds the column and green the row in steps of 16, so a read-back pixel tells
            // which texel it came from. Blue and alpha are constant.
            const unsigned char texel[4] = {static_cast<unsigned char>(x * 16), static_cast<unsigned char>(y * 16), 7,
                                            255};
            pattern.insert(pattern.end(), texel, texel + 4);
        }
    auto* effect = static_cast<qvCalverin::TextureCopyEffect*>(
        qvCalverin::EffectManager::getInstanceRef().createOrRetrieve("scale", qvCalverin::TEXTURE_COPY));
    effect->setSourceTexture(texture("scaleSource", 16, 16, &pattern));
    ASSERT_TRUE(effect->load());
    Texture* small = texture("scaleSmall", 8, 8, nullptr);
    const std::vector<unsigned char> copied = copyInto(small, effect);
    qvGlesWineTests::saveArtifact("gles_texture_copy_8", copied, 8, 8);
    // Stops the test before the loops index an empty result.
    ASSERT_EQ(copied.size(), 8u * 8u * 4u);
    // Target pixel x samples the source at (x + 0.5) / 8: texel 2x or 2x + 1, whole values of one texel.
    for (unsigned int y = 0; y < 8; ++y)
        for (unsigned int x = 0; x < 8; ++x)
        {
            const unsigned char* p = &copied[(y * 8 + x) * 4];
            // For x = 3 the sample is at 3.5 / 8 * 16 = 7 texels, the border between texels 6 and
            // 7. Rounding may pick either, so 96 and 112 both pass, while a linear blend of the
            // two, 104, fails.
            EXPECT_TRUE(p[0] == (2 * x) * 16 || p[0] == (2 * x + 1) * 16) << x << "," << y << ": " << int(p[0]);
            EXPECT_TRUE(p[1] == (2 * y) * 16 || p[1] == (2 * y + 1) * 16) << x << "," << y << ": " << int(p[1]);
            EXPECT_EQ(p[2], 7);
        }
}
