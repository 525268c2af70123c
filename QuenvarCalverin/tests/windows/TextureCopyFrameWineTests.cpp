// The texture copy effect on both back-ends under Wine: a post-process pass over its shader draws a source
// texture into a target texture, which is read back from the driver.

#include <QuenvarCalverin/TextureCopyEffect.h>

#include "EffectFrameFixture.h"

#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    // The fixture leaves each test to build its own pattern and target, and shares only the way
    // the effect is set up.
    class TextureCopyFrameTest : public EffectFrameTest
    {
    protected:
        // The source is set before the effect is loaded, and callers use the returned effect's
        // shader only after that. A failed load is recorded with EXPECT, because ASSERT cannot be
        // used in a function that returns a value.
        qvCalverin::TextureCopyEffect* copy(const char* name, qvGraphics::Texture* source)
        {
            auto* made = effect<qvCalverin::TextureCopyEffect>(name, qvCalverin::TEXTURE_COPY);
            made->setSourceTexture(source);
            EXPECT_TRUE(made->load());
            return made;
        }
    };
}

TEST_P(TextureCopyFrameTest, ASixteenSquarePatternCopiesByteForByte)
{
    ASSERT_TRUE(started);
    std::vector<unsigned char> pattern;
    for (unsigned int y = 0; y < 16; ++y)
        for (unsigned int x = 0; x < 16; ++x)
        {
            // The largest products are 240 and 195 and the smallest alpha is 225, so no cast
            // wraps. Texel (1, 2) is 16, 32, 39, 252: red follows x and green follows y, so a
            // flipped or transposed copy would differ.
            const unsigned char texel[4] = {static_cast<unsigned char>(x * 16), static_cast<unsigned char>(y * 16),
                                            static_cast<unsigned char>((x ^ y) * 13),
                                            static_cast<unsigned char>(255 - x - y)};
            pattern.insert(pattern.end(), texel, texel + 4);
        }
    qvCalverin::TextureCopyEffect* effect = copy("copy", rgba8Source("copySource", 16, 16, pattern));
    const FrameReadBack copied = drawPasses(targetTexture("copySame", 16, 16), {{effect->getShader()}}, "texture_copy_16");
    // Source and target have the same size, so each pixel centre falls on a texel centre and exact
    // equality can be asked for.
    EXPECT_EQ(copied.bytes, pattern);
}

TEST_P(TextureCopyFrameTest, IntoATargetOfAnotherSizeEachPixelTakesTheNearestTexel)
{
    ASSERT_TRUE(started);
    std::vector<unsigned char> pattern;
    for (unsigned int y = 0; y < 16; ++y)
        for (unsigned int x = 0; x < 16; ++x)
        {
            // Red and green step by 16, so a blend of two neighbours, such as 8 between 0 and 16,
            // matches neither of the values accepted below.
            const unsigned char texel[4] = {static_cast<unsigned char>(x * 16), static_cast<unsigned char>(y * 16), 7,
                                            255};
            pattern.insert(pattern.end(), texel, texel + 4);
        }
    qvCalverin::TextureCopyEffect* effect = copy("scale", rgba8Source("scaleSource", 16, 16, pattern));
    const FrameReadBack copied = drawPasses(targetTexture("scaleSmall", 8, 8), {{effect->getShader()}}, "texture_copy_8");
    // The size must hold before the loop, which indexes into the bytes.
    ASSERT_EQ(copied.bytes.size(), 8u * 8u * 4u);
    // Target pixel x samples the source at (x + 0.5) / 8: texel 2x or 2x + 1, whole values of one texel.
    for (unsigned int y = 0; y < 8; ++y)
        for (unsigned int x = 0; x < 8; ++x)
        {
            const unsigned char* p = copied.byteTexel(y * 8 + x);
            // Pixel 3 samples at 3.5 / 8, which is 7 in source texels: the edge between texels 6
            // and 7. Rounding may pick either one, so both 96 and 112 pass.
            EXPECT_TRUE(p[0] == (2 * x) * 16 || p[0] == (2 * x + 1) * 16) << x << "," << y << ": " << int(p[0]);
            EXPECT_TRUE(p[1] == (2 * y) * 16 || p[1] == (2 * y + 1) * 16) << x << "," << y << ": " << int(p[1]);
            EXPECT_EQ(p[2], 7);
        }
}

QV_EFFECT_FRAME_BACK_ENDS(TextureCopyFrameTest);
