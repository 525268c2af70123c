// The tone mapping effect on the real back-ends under Wine: an RGBA32F image of known values through each
// operator, with and without luminance, read back from a float target and compared with the operators'
// formulas evaluated here.

#include <QuenvarCalverin/ToneMappingEffect.h>

#include "EffectFrameFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int COLUMNS = 7;
    constexpr unsigned int ROWS = 3;
    // Zero exercises the black guards, 2 is the white point used by reinhard, and the higher
    // levels reach far above it.
    const double LEVELS[COLUMNS] = {0, 0.25, 1, 2, 4, 16, 64};
    // Grey, then two colours; each row's own alpha, which the operators pass through.
    const double TINTS[ROWS][4] = {{1, 1, 1, 1}, {1, 0.5, 0.25, 0.5}, {0.3, 1, 0.6, 0.75}};

    using Rgb = std::array<double, 3>;

    // The weights add up to 1, so a grey colour's luminance is its own level.
    double luminance(const Rgb& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

    // Extended Reinhard curve, in which the white level maps to 1: an input of 2 gives 2 * (1 + 2
    // / 4) / (1 + 2) = 1. On luminance, one factor scales all three channels and so keeps their
    // ratios; otherwise each channel follows the curve alone.
    Rgb reinhard(const Rgb& c, bool onLuminance)
    {
        const double white = 2.0;
        Rgb out;
        const double lin = luminance(c);
        const double lumaWhite = luminance({white, white, white});
        for (int i = 0; i < 3; ++i)
            out[i] = onLuminance ? c[i] * (1 + lin / (lumaWhite * lumaWhite)) / (1 + lin)
                                 : c[i] * (1 + c[i] / (white * white)) / (1 + c[i]);
        return out;
    }

    // The piecewise power curve built from the default descriptor, in double precision.
    double hable(double value)
    {
        const qvCalverin::ToneMappingHablesCurveDescriptor d;
        // The toe ends at (x0, y0); a greater toe strength lowers y0 and so darkens the toe.
        double x0 = d.toeLength / 2, y0 = (1 - d.toeStrength) * x0;
        const double remaining = 1 - y0, offset = (1 - d.shoulderLength) * remaining;
        // The straight section adds the same offset to x and y, so it has slope 1 until x is
        // normalised.
        double x1 = x0 + offset, y1 = y0 + offset;
        // W is the input that ends up at 1. A shoulder strength of 0 adds nothing here, since 2^0
        // - 1 is 0.
        const double W = x0 + remaining + (std::pow(2.0, d.shoulderStrength) - 1);
        double overshootX = 2 * W * d.shoulderAngle * d.shoulderStrength;
        double overshootY = 0.5 * d.shoulderAngle * d.shoulderStrength;
        const double g = d.gamma;
        // From here x is measured in units of W. The horizontal overshoot was computed with the
        // unnormalised W, so it is divided as well.
        x0 /= W;
        x1 /= W;
        overshootX /= W;
        // A straight section of no length would divide by zero, so its slope is taken as 1. The
        // intercept b makes the line pass through (x0, y0).
        const double m = x1 == x0 ? 1 : (y1 - y0) / (x1 - x0), b = y0 - m * x0;
        // One segment of the curve, y = oy + sy * exp(lnA + B * ln(t)) with t = (x - ox) * sx. The
        // offsets and signs let the same power form serve the toe, the line and the mirrored
        // shoulder.
        struct Piece
        {
            double ox, oy, sx, sy, lnA, B;
            double at(double x) const
            {
                // The logarithm exists only for positive t; at or below zero the segment stays at
                // its offset oy.
                const double t = (x - ox) * sx;
                return oy + (t > 0 ? std::exp(lnA + B * std::log(t)) : 0) * sy;
            }
        };
        // With an offset of -b / m and lnA = g * ln(m), this evaluates to (m * x + b)^g, the
        // straight line with gamma applied.
        Piece middle{-b / m, 0, 1, 1, g * std::log(m), g};
        // These are the derivatives of (m * x + b)^g at both ends of the line. The toe and the
        // shoulder are fitted to them so that the segments join without a kink.
        const double toeSlope = g * m * std::pow(m * x0 + b, g - 1), shoulderSlope = g * m * std::pow(m * x1 + b, g - 1);
        // Gamma is applied to the end heights after the slopes are known. The floor of 1e-5 keeps
        // the logarithm and the division for the toe finite when a height is 0.
        y0 = std::max(1e-5, std::pow(y0, g));
        y1 = std::max(1e-5, std::pow(y1, g));
        overshootY = std::pow(1 + overshootY, g) - 1;
        // A power curve A * x^B through (x0, y0) has slope B * y0 / x0 there, so B follows from
        // the wanted slope and lnA from the height.
        const double toeB = toeSlope * x0 / y0;
        Piece toe{0, 0, 1, 1, std::log(y0) - toeB * std::log(x0), toeB};
        // The same fit as for the toe, with sx and sy as distances back from the overshoot point.
        // The signs of -1 in the piece turn the curve around that point.
        const double sx = 1 + overshootX - x1, sy = 1 + overshootY - y1, shoulderB = shoulderSlope * sx / sy;
        Piece shoulder{1 + overshootX, 1 + overshootY, -1, -1, std::log(sy) - shoulderB * std::log(sx), shoulderB};
        // The overshoot leaves the shoulder at some other height at x = 1, so everything is
        // divided by that height and an input of W gives 1. It must be read before the loop
        // rescales the shoulder itself.
        const double whiteScale = 1 / shoulder.at(1);
        for (Piece* piece : {&toe, &middle, &shoulder})
        {
            // The offset and the scale both take the factor, which multiplies the whole segment
            // and leaves its shape alone.
            piece->oy *= whiteScale;
            piece->sy *= whiteScale;
        }
        const double x = value / W;
        return x < x0 ? toe.at(x) : (x < x1 ? middle.at(x) : shoulder.at(x));
    }

    Rgb hables(const Rgb& c, bool onLuminance)
    {
        if (!onLuminance)
            return {hable(c[0]), hable(c[1]), hable(c[2])};
        const double l = luminance(c);
        // Black has no luminance to divide by, so its scale is set to 0 and the result stays
        // black.
        const double scale = l > 0 ? hable(l) / l : 0;
        return {c[0] * scale, c[1] * scale, c[2] * scale};
    }

    // Shared coefficients: aces uses them all, and the last test uses B and E for the value
    // expected of black.
    const double A = 1.2813760808003791, B = 0.015375055634866651, C = 0.003872079214147382, D = 0.011423370250741206,
                 E = 0.01664753890994588;

    // With the identity look transform.
    Rgb aces(const Rgb& c, bool)
    {
        // Each row adds up to nearly 1, so a grey input stays almost grey after the mix.
        const double m[3][3] = {{0.6131178129, 0.3411819959, 0.0457873443},
                                {0.0699340823, 0.9181030375, 0.0119327755},
                                {0.0204629926, 0.1067686634, 0.8727159106}};
        Rgb out;
        for (int i = 0; i < 3; ++i)
        {
            const double v = m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2];
            // A ratio of two quadratics, brought down by 255. For v = 0 only B / E / 255 remains,
            // about 0.0036, so black does not map to zero.
            out[i] = (v * (v + A) + B) / (v * (C * v + D) + E) / 255;
        }
        return out;
    }

    // One table row ties the effect's setup to the function that predicts its output. Both share
    // the luminance flag, which aces ignores: its result is expected to be the same in both modes.
    struct Operator
    {
        const char* name;
        std::function<void(qvCalverin::ToneMappingEffect&)> select;
        Rgb (*expected)(const Rgb&, bool);
        Backs backs;
    };

    // The order matters, because the last test picks reinhard by index 0 and aces by index 2. The
    // empty setup for reinhard leaves the effect on its defaults, so those are what gets tested.
    const Operator OPERATORS[] = {
        {"reinhard", [](qvCalverin::ToneMappingEffect&) {}, &reinhard, Backs::BOTH},
        {"hables", [](qvCalverin::ToneMappingEffect& e) { e.setAsHables(qvCalverin::ToneMappingHablesCurveDescriptor()); },
         &hables, Backs::GLES_ONLY},
        {"aces", [](qvCalverin::ToneMappingEffect& e) { e.setAsAces(qvMaths::Matrix()); }, &aces, Backs::BOTH},
    };

    class ToneMappingFrameTest : public EffectFrameTest
    {
    protected:
        // Builds 3 rows of 7 texels, with the tint as row and the level as column. Alpha is not
        // multiplied by the level: row 1, column 3 is 2, 1, 0.5, 0.5.
        std::vector<float> sourceValues() const
        {
            std::vector<float> texels;
            for (const auto& tint : TINTS)
                for (double level : LEVELS)
                    for (int c = 0; c < 4; ++c)
                        texels.push_back(static_cast<float>(c < 3 ? level * tint[c] : tint[3]));
            return texels;
        }

        // The operator, the luminance flag and the source are all set before the load. Operator
        // and mode go into the names, so the six combinations of one test do not share an effect,
        // source or target name.
        FrameReadBack toneMap(const Operator& op, bool onLuminance)
        {
            const std::string name = std::string(op.name) + (onLuminance ? "_luminance" : "");
            auto* effect = this->effect<qvCalverin::ToneMappingEffect>(name.c_str(), qvCalverin::TONE_MAPPING);
            op.select(*effect);
            effect->setUseLuminance(onLuminance);
            effect->setSourceTexture(floatSource(("hdr_" + name).c_str(), COLUMNS, ROWS, sourceValues()));
            EXPECT_TRUE(effect->load()) << name << ": "
                                        << effect->getProgram()->getLastCompilationResult().getErrorMessage().getData();
            return drawPasses(targetTexture(("ldr_" + name).c_str(), COLUMNS, ROWS, qvGraphics::R32G32B32A32_FLOAT),
                              {{effect->getShader()}}, "tone_mapping_" + name);
        }
    };
}

TEST_P(ToneMappingFrameTest, EachOperatorMatchesItsFormulaWithAndWithoutLuminance)
{
    ASSERT_TRUE(started);
    for (const Operator& op : OPERATORS)
    {
        if (!runsHere(op.backs))
            continue;
        for (bool onLuminance : {true, false})
        {
            const FrameReadBack frame = toneMap(op, onLuminance);
            // Guards the texel reads below; a short read-back ends the test here.
            ASSERT_EQ(frame.values.size(), COLUMNS * ROWS * 4u) << op.name;
            for (unsigned int row = 0; row < ROWS; ++row)
                for (unsigned int column = 0; column < COLUMNS; ++column)
                {
                    const double level = LEVELS[column];
                    // The input is rebuilt from the same tables in double precision, using the row
                    // and column order of sourceValues.
                    const Rgb input = {level * TINTS[row][0], level * TINTS[row][1], level * TINTS[row][2]};
                    const Rgb expected = op.expected(input, onLuminance);
                    const float* texel = frame.valueTexel(row * COLUMNS + column);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(texel[c], expected[c], 1e-3)
                            << op.name << (onLuminance ? " on luminance" : "") << ", level " << level << ", row "
                            << row << ", channel " << c;
                    // Alpha is compared exactly, since 1, 0.5 and 0.75 have exact float values and
                    // no operator is meant to change them.
                    EXPECT_EQ(texel[3], static_cast<float>(TINTS[row][3])) << op.name;
                }
        }
    }
}

TEST_P(ToneMappingFrameTest, DefaultsMapGreyTwoToOneAndAcesMapsBlackToItsFloor)
{
    ASSERT_TRUE(started);
    const FrameReadBack reinhardFrame = toneMap(OPERATORS[0], true);
    ASSERT_EQ(reinhardFrame.values.size(), COLUMNS * ROWS * 4u);
    // Column 3 of the grey row holds 2: the default maximum white.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(reinhardFrame.valueTexel(3)[c], 1.0f, 1e-3);
    const FrameReadBack acesFrame = toneMap(OPERATORS[2], false);
    ASSERT_EQ(acesFrame.values.size(), COLUMNS * ROWS * 4u);
    // Texel 0 is black. Its expected value is only about 0.0036, so the tolerance is much tighter
    // than the 1e-3 used elsewhere.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(acesFrame.valueTexel(0)[c], B / E / 255, 1e-6);
}

QV_EFFECT_FRAME_BACK_ENDS(ToneMappingFrameTest);
