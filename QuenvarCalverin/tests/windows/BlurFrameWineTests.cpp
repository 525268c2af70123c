// The blur complex effect on OpenGL under Wine (its passes loop over the taps, which Wine's HLSL compiler
// does not run): one white texel spread into the separable binomial kernel worked out here, alpha planes that
// keep a lone pixel's colour, and alpha blurred or set to 1.

#include <QuenvarCalverin/BlurComplexEffect.h>

#include "EffectFrameFixture.h"

#include <cmath>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    // Odd, so that one texel, 33 / 2 = 16, has 16 others on every side. The widest kernel used
    // here, radius 4, covers 12 to 20 around it and never reaches an edge, so no weight is lost or
    // folded back at the border.
    constexpr unsigned int IMAGE_SIZE = 33;
    constexpr unsigned int CENTRE = IMAGE_SIZE / 2;

    // The trimmed binomial row of order 2 R + 2 by its distance from the centre, from factorials.
    double discreteWeight(unsigned int radius, int distance)
    {
        // The kernel is symmetric, so the sign of the distance is dropped before the unsigned
        // comparison.
        const unsigned int k = static_cast<unsigned int>(std::abs(distance));
        // Distance R + 1 would land on the outer 1 of the row, which the kernel trims; anything
        // further has no entry in the row at all.
        if (k > radius)
            return 0.0;
        const double order = 2.0 * radius + 2.0;
        // lgamma(n + 1) is ln(n!), so this is C(2R + 2, R + 1 - k). For R = 3 the row is that of
        // order 8, and distances 0 to 3 give 70, 56, 28 and 8.
        const double binomial =
            std::exp(std::lgamma(order + 1) - std::lgamma(radius + 1.0 - k + 1) - std::lgamma(order - (radius + 1.0 - k) + 1));
        // The whole row sums to 2^order, and the two trimmed ends are 1 each. For R = 3 the
        // divisor is 254, the centre weighs 70 / 254 = 0.2756, and the seven weights add up to 1.
        return binomial / (std::pow(2.0, order) - 2.0);
    }

    class BlurFrameTest : public EffectFrameTest
    {
    protected:
        qvCalverin::BlurComplexEffect* blur(const std::string& name, qvGraphics::Texture* source, unsigned int radius,
                                            bool planes = false, bool preserveAlpha = false)
        {
            // The cast is unchecked: a name passed here must not already belong to a complex
            // effect of another kind.
            auto* made = static_cast<qvCalverin::BlurComplexEffect*>(
                qvCalverin::ComplexEffectManager::getInstanceRef().createOrRetrieve(name.c_str(), qvCalverin::BLUR));
            made->setCompositorNode(effectNode());
            made->setSourceTexture(source);
            made->setKernelRadius(radius);
            made->setAlphaEncodesBlurPlanes(planes);
            made->setPreserveAlpha(preserveAlpha);
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns a pointer.
            EXPECT_TRUE(made->load()) << name;
            return made;
        }

        // One texel of value 1 on 0, alpha as given.
        static std::vector<float> impulse(float alpha, float centreAlpha)
        {
            std::vector<float> texels(IMAGE_SIZE * IMAGE_SIZE * 4, 0.0f);
            for (unsigned int index = 0; index < IMAGE_SIZE * IMAGE_SIZE; ++index)
                texels[index * 4 + 3] = alpha;
            // Written after the loop, which would otherwise overwrite the centre's own alpha.
            float* centre = &texels[(CENTRE * IMAGE_SIZE + CENTRE) * 4];
            centre[0] = centre[1] = centre[2] = 1.0f;
            centre[3] = centreAlpha;
            return texels;
        }
    };
}

TEST_P(BlurFrameTest, OneTexelSpreadsIntoTheSeparableBinomialKernel)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* source = floatSource("blurImpulse", IMAGE_SIZE, IMAGE_SIZE, impulse(1.0f, 1.0f));
    for (unsigned int radius : {3u, 4u})
    {
        const std::string name = "impulse" + std::to_string(radius);
        qvCalverin::BlurComplexEffect* effect = blur(name, source, radius);
        const FrameReadBack frame = drawFrame(effect->getOutputTexture(), "blur_" + name);
        ASSERT_EQ(frame.values.size(), size_t(IMAGE_SIZE) * IMAGE_SIZE * 4) << name;
        double sum = 0.0;
        for (unsigned int y = 0; y < IMAGE_SIZE; ++y)
            for (unsigned int x = 0; x < IMAGE_SIZE; ++x)
            {
                // Converted to int before subtracting: the first column must give -16, not a
                // wrapped unsigned value.
                const int dx = int(x) - int(CENTRE);
                const int dy = int(y) - int(CENTRE);
                const float* out = frame.valueTexel(y * IMAGE_SIZE + x);
                // The point reflection through the centre. dx and dy run from -16 to 16, so both
                // indices stay within 0 to 32, even though the subtraction itself is done in
                // unsigned arithmetic.
                const float* mirrored = frame.valueTexel((CENTRE - dy) * IMAGE_SIZE + (CENTRE - dx));
                // Separable: the 2D weight is the product of the two 1D ones, at the centre for
                // radius 3 about 0.2756 * 0.2756 = 0.076.
                const double expected = discreteWeight(radius, dx) * discreteWeight(radius, dy);
                EXPECT_NEAR(out[0], expected, 1e-3) << name << " at " << dx << "," << dy;
                EXPECT_NEAR(out[0], mirrored[0], 1e-3) << name << " at " << dx << "," << dy;
                EXPECT_EQ(out[1], out[0]);
                EXPECT_EQ(out[3], 1.0f) << "no preserved alpha";
                sum += out[0];
            }
        // The weights are normalised and the whole kernel fits in the image, so the blur must
        // conserve the single unit of light.
        EXPECT_NEAR(sum, 1.0, 1e-3) << name;
        qvCalverin::ComplexEffectManager::getInstanceRef().erase(name.c_str());
    }
}

// With planes the lone pixel's neighbours all carry another alpha: an odd radius returns the centre sample,
// an even one divides the centre's term by its own weight. The background averages only itself.
TEST_P(BlurFrameTest, AlphaPlanesKeepALonePixelsColour)
{
    ASSERT_TRUE(started);
    std::vector<unsigned char> texels;
    for (unsigned int index = 0; index < IMAGE_SIZE * IMAGE_SIZE; ++index)
        texels.insert(texels.end(), {200, 40, 40, 64});
    unsigned char* lone = &texels[(CENTRE * IMAGE_SIZE + CENTRE) * 4];
    lone[0] = 20;
    lone[1] = 220;
    lone[2] = 90;
    lone[3] = 255;
    qvGraphics::Texture* source = rgba8Source("blurPlanes", IMAGE_SIZE, IMAGE_SIZE, texels);
    for (unsigned int radius : {3u, 4u})
    {
        const std::string name = "planes" + std::to_string(radius);
        // Alpha is preserved as well, since the comparison below covers all four channels and
        // expects 64 and 255 back.
        qvCalverin::BlurComplexEffect* effect = blur(name, source, radius, true, true);
        const FrameReadBack frame = drawFrame(effect->getOutputTexture(), "blur_" + name);
        ASSERT_EQ(frame.bytes.size(), texels.size()) << name;
        // The expected image is the source itself, give or take one 8-bit step for rounding.
        for (unsigned int index = 0; index < IMAGE_SIZE * IMAGE_SIZE; ++index)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(frame.byteTexel(index)[c], texels[index * 4 + c], 1)
                    << name << " texel " << index % IMAGE_SIZE << "," << index / IMAGE_SIZE << " channel " << c;
        qvCalverin::ComplexEffectManager::getInstanceRef().erase(name.c_str());
    }
}

TEST_P(BlurFrameTest, AlphaIsBlurredWhenPreservedAndOneOtherwise)
{
    ASSERT_TRUE(started);
    // Alpha is the same impulse as the colour, 1 at the centre on 0, so a blurred alpha has to
    // match the blurred red texel by texel.
    qvGraphics::Texture* source = floatSource("blurAlpha", IMAGE_SIZE, IMAGE_SIZE, impulse(0.0f, 1.0f));
    const unsigned int radius = 3;
    for (bool preserve : {false, true})
    {
        const std::string name = std::string("alpha") + (preserve ? "Preserved" : "One");
        qvCalverin::BlurComplexEffect* effect = blur(name, source, radius, false, preserve);
        const FrameReadBack frame = drawFrame(effect->getOutputTexture(), "blur_" + name);
        ASSERT_EQ(frame.values.size(), size_t(IMAGE_SIZE) * IMAGE_SIZE * 4) << name;
        for (unsigned int y = 0; y < IMAGE_SIZE; ++y)
            for (unsigned int x = 0; x < IMAGE_SIZE; ++x)
            {
                const float* out = frame.valueTexel(y * IMAGE_SIZE + x);
                const double expected = preserve ? out[0] : 1.0;
                EXPECT_NEAR(out[3], expected, 1e-5) << name << " at " << x << "," << y;
            }
        const float centre = frame.valueTexel(CENTRE * IMAGE_SIZE + CENTRE)[3];
        // Matching red alone would also hold for an image of zeros, so the centre is tied to the
        // kernel's peak too.
        if (preserve)
            EXPECT_NEAR(centre, discreteWeight(radius, 0) * discreteWeight(radius, 0), 1e-3);
        qvCalverin::ComplexEffectManager::getInstanceRef().erase(name.c_str());
    }
}

QV_EFFECT_FRAME_GLES_ONLY(BlurFrameTest);
