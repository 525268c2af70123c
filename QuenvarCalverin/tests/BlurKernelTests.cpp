/*
 * Checks the blur kernel's tap offsets and weights against values worked out by a separate route,
 * then the shader text built from them. A kernel holds one side of a symmetric blur, with
 * neighbouring texels merged into single taps, so the tests first split the taps back into texel
 * weights and compare those with binomial coefficients. The last test feeds a known kernel to the
 * code that writes the defines and puts them into a template.
 */
#include <QuenvarCalverin/BlurKernel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qvCalverinTests
{
    using qvCalverin::BlurKernel;
    using qvCalverin::computeBlurKernel;

    namespace
    {
        // C(n, k) from factorials: another road than the kernel's recurrence.
        double binomial(unsigned int n, unsigned int k)
        {
            // lgamma(n + 1) is ln(n!), so C(4, 2) is exp(ln 24 - ln 2 - ln 2) = 6, up to rounding.
            // The subtraction n - k is unsigned, so k must not exceed n.
            return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0));
        }

        // The one-sided discrete weights the merged taps stand for, centre first: each tap spreads its weight
        // over its two texels by its fraction, and an odd radius's first tap also covers the centre from both
        // sides.
        std::vector<double> unmerged(const BlurKernel& kernel)
        {
            // One element more than the texels: at radius 0 the centre tap still writes a zero
            // share to side[1]. The resize at the end drops it.
            std::vector<double> side(kernel.radius + 2, 0.0);
            for (unsigned int i = 0; i < kernel.tapCount(); ++i)
            {
                // With an even radius, tap 0 sits on the centre and tap i lies between texels 2i -
                // 1 and 2i; with an odd one, tap i lies between 2i and 2i + 1. Radius 2 puts tap 1
                // at 2 - 1 + 0.285714 = 1.285714.
                const double distance = kernel.evenRadius() ? (i == 0 ? 0.0 : 2.0 * i - 1.0 + kernel.offsets[i])
                                                            : 2.0 * i + kernel.offsets[i];
                const unsigned int nearTexel = static_cast<unsigned int>(std::floor(distance));
                const double fraction = distance - nearTexel;
                side[nearTexel] += kernel.weights[i] * (1.0 - fraction);
                side[nearTexel + 1] += kernel.weights[i] * fraction;
            }
            // The mirrored first tap adds the same share to the centre. For radius 1 that is 0.5 *
            // (1 - 0.571429) = 0.214286 a side, 0.428571 = 6/14 in all.
            if (!kernel.evenRadius())
                side[0] *= 2.0;
            side.resize(kernel.radius + 1);
            return side;
        }
    }

    TEST(BlurKernel, TheFirstRadiiGiveTheirMergedTaps)
    {
        // The row 1 4 6 4 1 without its ends sums to 14. Half the centre and one neighbour, 3 + 4,
        // give the weight 7/14 and the offset 4/7.
        const BlurKernel one = computeBlurKernel(1);
        ASSERT_EQ(one.tapCount(), 1u);
        EXPECT_NEAR(one.offsets[0], 0.571429, 1e-6);
        EXPECT_NEAR(one.weights[0], 0.5, 1e-6);
        EXPECT_FALSE(one.evenRadius());

        // From 6 15 20 15 6, with sum 62: the centre is 20/62, and the merged pair weighs 21/62 at
        // offset 6/21.
        const BlurKernel two = computeBlurKernel(2);
        ASSERT_EQ(two.tapCount(), 2u);
        EXPECT_EQ(two.offsets[0], 0.0);
        EXPECT_NEAR(two.weights[0], 0.322581, 1e-6);
        EXPECT_NEAR(two.offsets[1], 0.285714, 1e-6);
        EXPECT_NEAR(two.weights[1], 0.338710, 1e-6);
        EXPECT_TRUE(two.evenRadius());

        EXPECT_EQ(computeBlurKernel(4).tapCount(), 3u);
        EXPECT_TRUE(computeBlurKernel(4).evenRadius());
        EXPECT_EQ(computeBlurKernel(5).tapCount(), 3u);
        EXPECT_FALSE(computeBlurKernel(5).evenRadius());
    }

    // A radius of 0 is the centre alone: the blur copies.
    TEST(BlurKernel, EveryRadiusSumsToOneAndStandsForTheTrimmedBinomialRow)
    {
        for (unsigned int radius = 0; radius <= 10; ++radius)
        {
            const BlurKernel kernel = computeBlurKernel(radius);
            ASSERT_EQ(kernel.tapCount(), radius / 2 + 1) << radius;
            ASSERT_EQ(kernel.offsets.size(), kernel.weights.size()) << radius;
            double sum = 0.0;
            for (unsigned int i = 0; i < kernel.tapCount(); ++i)
            {
                // A tap is sampled on both sides and counts twice, except the centre tap of an
                // even radius. Radius 2 gives 0.322581 + 2 * 0.338710, which is 1 within the
                // tolerance.
                sum += (kernel.evenRadius() && i == 0 ? 1.0 : 2.0) * kernel.weights[i];
                EXPECT_GE(kernel.offsets[i], 0.0) << radius;
                EXPECT_LT(kernel.offsets[i], 1.0) << radius;
            }
            EXPECT_NEAR(sum, 1.0, 1e-6) << radius;

            // Row 2r + 2 has 2r + 3 entries; without the 1 at each end, 2r + 1 texels remain with
            // sum 2^order - 2. Texel k is entry r + 1 - k, so the centre is the middle one.
            const unsigned int order = 2 * radius + 2;
            const std::vector<double> side = unmerged(kernel);
            for (unsigned int k = 0; k <= radius; ++k)
                EXPECT_NEAR(side[k], binomial(order, radius + 1 - k) / (std::pow(2.0, order) - 2.0), 1e-9)
                    << "radius " << radius << " texel " << k;
        }
        const BlurKernel copy = computeBlurKernel(0);
        EXPECT_EQ(copy.offsets, std::vector<double>{0.0});
        EXPECT_EQ(copy.weights, std::vector<double>{1.0});
        EXPECT_TRUE(copy.evenRadius());
    }

    TEST(BlurKernel, TheDefinesReplaceOnlyTheFirstMarker)
    {
        const BlurKernel kernel = computeBlurKernel(2);
        const std::string defines = "#define OFFSET_COUNT 2\n#define OFFSET_FACTORS 0.000000,0.285714\n"
                                    "#define WEIGHT_COUNT 2\n#define WEIGHT_FACTORS 0.322581,0.338710\n";
        EXPECT_EQ(qvCalverin::blurKernelDefines(kernel).getData(), defines);
        // Only the marker's own characters are replaced: its line break stays after the one that
        // ends the defines, which leaves an empty line.
        EXPECT_EQ(std::string(qvCalverin::patchBlurTemplate("a\nQV_BLUR_DEFINES\nb QV_BLUR_DEFINES", kernel).getData()),
                  "a\n" + defines + "\nb QV_BLUR_DEFINES");
        EXPECT_EQ(std::string(qvCalverin::patchBlurTemplate("no marker", kernel).getData()), "no marker");
    }
}
