/*
 * Compares the plain, SSE and AVX inverse transforms with a directly summed double precision
 * reference and with each other. Forms that the processor cannot run are skipped, so coverage
 * depends on the machine. Further tests pin down clamping, row stride, the automatic choice of
 * form, and the variant that takes quantised coefficients and clears them afterwards.
 */
#include <QuenvarImages/jpeg/JpgInverseDct.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using qvImages::JpgInverseDct;

namespace
{
    // The inverse DCT of T.81 A.3.3 in double precision, level shifted, rounded and clamped.
    void referenceTransform(const float* coefficients, int* samples)
    {
        const double pi = 3.14159265358979323846;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                double sum = 0;
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u)
                    {
                        const double cu = u == 0 ? 1 / std::sqrt(2.0) : 1;
                        const double cv = v == 0 ? 1 / std::sqrt(2.0) : 1;
                        sum += cu * cv * coefficients[v * 8 + u] * std::cos((2 * x + 1) * u * pi / 16) *
                               std::cos((2 * y + 1) * v * pi / 16);
                    }
                // Adds 128 for the level shift and 0.5 for rounding. floor also rounds negative
                // values downwards, where a cast would go towards zero. A lone DC of 8 makes sum
                // 4, so 1 + 128.5 = 129.5 gives 129.
                const double value = std::floor(sum / 4 + 128.5);
                samples[y * 8 + x] = value < 0 ? 0 : (value > 255 ? 255 : static_cast<int>(value));
            }
    }

    // PLAIN must stay first: the random block test uses results[0] as the baseline for the other
    // forms.
    const JpgInverseDct::FORM forms[] = {JpgInverseDct::PLAIN, JpgInverseDct::SSE, JpgInverseDct::AVX};
}

TEST(JpegInverseDct, EveryFormMatchesTheExactTransformOnRandomBlocks)
{
    std::mt19937 random(7);
    // A flat block has a DC of eight times its sample, so this spans level-shifted samples from
    // -128 to 127.
    std::uniform_int_distribution<int> dc(-1024, 1016);
    std::uniform_int_distribution<int> ac(-120, 120);
    for (int trial = 0; trial < 300; ++trial)
    {
        float block[64];
        // AC amplitudes shrink with the row, from 120 in row 0 to 120 / 8 = 15 in row 7.
        for (int i = 0; i < 64; ++i)
            block[i] = static_cast<float>(i == 0 ? dc(random) : ac(random) / (1 + i / 8));
        int expected[64];
        referenceTransform(block, expected);
        unsigned char results[3][64];
        for (int f = 0; f < 3; ++f)
        {
            // A skipped form leaves its results uninitialised, so the comparison loop below needs
            // the same check.
            if (!JpgInverseDct::isFormUsable(forms[f]))
                continue;
            JpgInverseDct::transformWith(forms[f], block, results[f], 8);
            for (int i = 0; i < 64; ++i)
                ASSERT_NEAR(results[f][i], expected[i], 1) << "form " << f << " trial " << trial << " sample " << i;
        }
        for (int f = 1; f < 3; ++f)
        {
            if (!JpgInverseDct::isFormUsable(forms[f]))
                continue;
            // Stricter than the reference check alone, under which two forms could be off by one
            // in opposite directions and differ by two.
            for (int i = 0; i < 64; ++i)
                ASSERT_NEAR(results[f][i], results[0][i], 1) << "form " << f << " trial " << trial;
        }
    }
}

TEST(JpegInverseDct, FlatBlocksLevelShiftAndClamp)
{
    struct Case
    {
        float dc;
        int sample;
    };
    // DC 1024 gives 128 + 128, clamped to 255; DC -1100 clamps to 0; DC 8 adds one.
    const Case cases[] = {{0.0f, 128}, {1024.0f, 255}, {-1100.0f, 0}, {8.0f, 129}, {-8.0f, 127}};
    for (const Case& c : cases)
        for (JpgInverseDct::FORM form : forms)
        {
            if (!JpgInverseDct::isFormUsable(form))
                continue;
            // Sets the DC only; the remaining 63 coefficients become zero. Each sample is then 128
            // + dc / 8 before clamping: -1100 gives -9.5, hence 0.
            float block[64] = {c.dc};
            // A stride of 11 leaves three spare bytes after each row of eight. The filler 7 equals
            // none of the expected samples, so a stray write shows.
            unsigned char samples[8 * 11];
            for (unsigned char& s : samples)
                s = 7;
            JpgInverseDct::transformWith(form, block, samples, 11);
            for (int r = 0; r < 8; ++r)
            {
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(samples[r * 11 + x], c.sample) << "dc " << c.dc << " form " << form;
                // The row stride leaves the bytes between rows alone.
                if (r < 7)
                {
                    ASSERT_EQ(samples[r * 11 + 8], 7);
                }
            }
        }
}

// The widest usable form must win: AVX, then SSE, then PLAIN, which has to be usable everywhere.
TEST(JpegInverseDct, ChoiceFollowsTheProcessor)
{
    const JpgInverseDct::FORM chosen = JpgInverseDct::getChosenForm();
    JpgInverseDct::FORM expected = JpgInverseDct::PLAIN;
    if (JpgInverseDct::isFormUsable(JpgInverseDct::AVX))
        expected = JpgInverseDct::AVX;
    else if (JpgInverseDct::isFormUsable(JpgInverseDct::SSE))
        expected = JpgInverseDct::SSE;
    EXPECT_EQ(chosen, expected);
    EXPECT_TRUE(JpgInverseDct::isFormUsable(JpgInverseDct::PLAIN));
}

// The transform from integer coefficients and quantisers gives exactly the bytes of the float transform of
// their products, in the chosen form and in the AVX form, over the full coefficient range, and leaves the
// coefficients zero for the next block.
TEST(JpegInverseDct, QuantisedInputGivesTheBytesOfItsProducts)
{
    std::mt19937 random(13);
    std::uniform_int_distribution<int> coefficient(-2047, 2047);
    std::uniform_int_distribution<int> quantiser(1, 255);
    for (int trial = 0; trial < 300; ++trial)
    {
        short coefficients[64];
        float quantisers[64];
        float products[64];
        for (int i = 0; i < 64; ++i)
        {
            // Dividing by 1 + i reduces the range from 2047 at DC to 31 at the last coefficient.
            // Every third trial keeps the DC alone, so blocks without AC are covered too.
            coefficients[i] = static_cast<short>(i == 0 || trial % 3 != 0 ? coefficient(random) / (1 + i) : 0);
            quantisers[i] = static_cast<float>(quantiser(random));
            // The largest product, 2047 * 255 = 521985, is a whole number that a float holds
            // exactly, so the products bring in no rounding of their own.
            products[i] = static_cast<float>(coefficients[i]) * quantisers[i];
        }
        unsigned char expected[64];
        JpgInverseDct::transform(products, expected, 8);
        short cleared[64];
        // The quantised transform zeroes its input, so it works on a copy; the original is needed
        // again for the AVX run.
        std::copy(coefficients, coefficients + 64, cleared);
        unsigned char chosen[64];
        JpgInverseDct::transformQuantised(cleared, quantisers, chosen, 8);
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ(chosen[i], expected[i]) << "trial " << trial << " sample " << i;
            ASSERT_EQ(cleared[i], 0) << "trial " << trial << " coefficient " << i;
        }
        if (!JpgInverseDct::isFormUsable(JpgInverseDct::AVX))
            continue;
        std::copy(coefficients, coefficients + 64, cleared);
        unsigned char avx[64];
        unsigned char avxOfProducts[64];
        // Compared with the AVX transform of the products, so that exact equality is asked within
        // one form and not across forms.
        JpgInverseDct::transformQuantisedAvx(cleared, quantisers, avx, 8);
        JpgInverseDct::transformAvx(products, avxOfProducts, 8);
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ(avx[i], avxOfProducts[i]) << "trial " << trial << " sample " << i;
            ASSERT_EQ(cleared[i], 0) << "trial " << trial << " coefficient " << i;
        }
    }
}
