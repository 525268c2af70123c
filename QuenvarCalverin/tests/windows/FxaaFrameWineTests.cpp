// The FXAA effect on the real back-ends under Wine: every preset compiled and drawn, a flat image left alone,
// and hard black-and-white edges (vertical and diagonal) blended only next to the edge, by the sub-pixel
// amount worked out here from the image's own lumas.

#include <QuenvarCalverin/FxaaEffect.h>

#include "EffectFrameFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int EDGE_SIZE = 16;
    // Bilinear weights are quantised by the texture units: a byte or two off the exact blend.
    constexpr int FILTER_TOLERANCE = 2;

    // Which side of the edge a texel is on: white or black.
    using Pattern = std::function<bool(int x, int y)>;

    std::vector<unsigned char> blackAndWhite(const Pattern& white)
    {
        std::vector<unsigned char> texels;
        for (int y = 0; y < int(EDGE_SIZE); ++y)
            for (int x = 0; x < int(EDGE_SIZE); ++x)
            {
                const unsigned char value = white(x, y) ? 255 : 0;
                texels.insert(texels.end(), {value, value, value, 255});
            }
        return texels;
    }

    // For a straight edge the search ends sit at equal distances, so the edge offset is 0 and the pixel is
    // blended towards its neighbour across the edge by the sub-pixel amount alone: from the mean of the 3 x 3
    // neighbourhood (borders clamped) against the local luma range, with smoothing 0.75.
    double subpixelAmount(const Pattern& white, int x, int y)
    {
        auto luma = [&](int dx, int dy) {
            return white(std::clamp(x + dx, 0, int(EDGE_SIZE) - 1), std::clamp(y + dy, 0, int(EDGE_SIZE) - 1)) ? 1.0 : 0.0;
        };
        const double m = luma(0, 0);
        const double cross = luma(0, -1) + luma(0, 1) + luma(-1, 0) + luma(1, 0);
        const double corners = luma(-1, -1) + luma(1, -1) + luma(-1, 1) + luma(1, 1);
        const double range = std::max({m, luma(0, -1), luma(0, 1), luma(-1, 0), luma(1, 0)}) -
                             std::min({m, luma(0, -1), luma(0, 1), luma(-1, 0), luma(1, 0)});
        const double c = std::clamp(std::abs((2 * cross + corners) / 12 - m) / range, 0.0, 1.0);
        const double b = (3 - 2 * c) * c * c;
        return b * b * 0.75;
    }

    class FxaaFrameTest : public EffectFrameTest
    {
    protected:
        qvCalverin::FxaaEffect* fxaa(const std::string& name, qvGraphics::Texture* source,
                                     qvCalverin::FXAA_PRESET preset = qvCalverin::FXAA_PRESET_12, bool green = false)
        {
            auto* made = effect<qvCalverin::FxaaEffect>(name.c_str(), qvCalverin::FXAA);
            made->setSourceTexture(source);
            made->setPreset(preset);
            made->setLuminanceAsGreenChannelOnly(green);
            EXPECT_TRUE(made->load()) << name << ": "
                                      << made->getProgram()->getLastCompilationResult().getErrorMessage().getData();
            return made;
        }

        FrameReadBack antiAlias(qvCalverin::FxaaEffect& effect, const std::string& name)
        {
            return drawPasses(targetTexture(("fxaaTarget_" + name).c_str(), EDGE_SIZE, EDGE_SIZE), {{effect.getShader()}},
                              "fxaa_" + name);
        }

        // Pixels two texels or more from the edge keep their bytes; the pixels beside it are blended towards
        // the other side by the sub-pixel amount, strictly between black and white.
        void expectEdgeBlend(const FrameReadBack& frame, const std::vector<unsigned char>& source,
                             const Pattern& white, const std::function<bool(int, int)>& besideEdge,
                             const std::string& what)
        {
            ASSERT_EQ(frame.bytes.size(), source.size()) << what;
            unsigned int blended = 0;
            for (int y = 0; y < int(EDGE_SIZE); ++y)
                for (int x = 0; x < int(EDGE_SIZE); ++x)
                {
                    const unsigned int index = y * EDGE_SIZE + x;
                    const unsigned char* out = frame.byteTexel(index);
                    if (!besideEdge(x, y))
                    {
                        for (int c = 0; c < 4; ++c)
                            EXPECT_EQ(out[c], source[index * 4 + c]) << what << " at " << x << "," << y;
                        continue;
                    }
                    // The corners of the image meet the edge with clamped neighbours: only the inner part is
                    // held to the straight-edge blend.
                    if (x == 0 || y == 0 || x == int(EDGE_SIZE) - 1 || y == int(EDGE_SIZE) - 1)
                        continue;
                    const double amount = subpixelAmount(white, x, y);
                    const double expected = 255.0 * (white(x, y) ? 1.0 - amount : amount);
                    for (int c = 0; c < 3; ++c)
                    {
                        EXPECT_GT(out[c], 0) << what << " at " << x << "," << y;
                        EXPECT_LT(out[c], 255) << what << " at " << x << "," << y;
                        EXPECT_NEAR(out[c], expected, FILTER_TOLERANCE) << what << " at " << x << "," << y;
                    }
                    EXPECT_EQ(out[3], 255) << what;
                    ++blended;
                }
            EXPECT_GT(blended, 0u) << what;
        }
    };

    const Pattern VERTICAL = [](int x, int) { return x >= int(EDGE_SIZE) / 2; };
    const Pattern DIAGONAL = [](int x, int y) { return x > y; };
}

TEST_P(FxaaFrameTest, AFlatSourceComesOutByteForByte)
{
    ASSERT_TRUE(started);
    std::vector<unsigned char> flat;
    for (unsigned int i = 0; i < EDGE_SIZE * EDGE_SIZE; ++i)
        flat.insert(flat.end(), {90, 160, 30, 200});
    qvCalverin::FxaaEffect* effect = fxaa("flat", rgba8Source("fxaaFlat", EDGE_SIZE, EDGE_SIZE, flat));
    EXPECT_EQ(antiAlias(*effect, "flat").bytes, flat);
}

TEST_P(FxaaFrameTest, EveryPresetCompilesWithAndWithoutGreenLuma)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* texture = rgba8Source("fxaaCompiled", EDGE_SIZE, EDGE_SIZE, blackAndWhite(VERTICAL));
    for (uint32_t preset = 0; preset <= 16; ++preset)
        for (bool green : {false, true})
        {
            const std::string name = "compiled" + std::to_string(preset) + (green ? "_green" : "");
            qvCalverin::FxaaEffect* effect = fxaa(name, texture, static_cast<qvCalverin::FXAA_PRESET>(preset), green);
            EXPECT_FALSE(effect->getProgram()->isUnloaded()) << name;
            EXPECT_FALSE(effect->getShader()->isUnloaded()) << name;
        }
}

// The search steps and their count change with the preset; on a straight edge the ends are never found
// before the last step, so the shortest, the default and the longest search blend alike, and green luma is
// the weighted luma on grey.
TEST_P(FxaaFrameTest, PresetsWithAndWithoutGreenLumaBlendOnlyBesideAVerticalEdge)
{
    ASSERT_TRUE(started);
    const std::vector<unsigned char> source = blackAndWhite(VERTICAL);
    qvGraphics::Texture* texture = rgba8Source("fxaaVertical", EDGE_SIZE, EDGE_SIZE, source);
    for (qvCalverin::FXAA_PRESET preset : {qvCalverin::FXAA_PRESET_10, qvCalverin::FXAA_PRESET_12,
                                           qvCalverin::FXAA_PRESET_39})
        for (bool green : {false, true})
        {
            const std::string name = "vertical_preset" + std::to_string(preset) + (green ? "_green" : "");
            qvCalverin::FxaaEffect* effect = fxaa(name, texture, preset, green);
            expectEdgeBlend(antiAlias(*effect, name), source, VERTICAL,
                            [](int x, int) { return x == int(EDGE_SIZE) / 2 - 1 || x == int(EDGE_SIZE) / 2; }, name);
        }
}

TEST_P(FxaaFrameTest, ADiagonalEdgeIsBlendedOnlyBesideIt)
{
    ASSERT_TRUE(started);
    const std::vector<unsigned char> source = blackAndWhite(DIAGONAL);
    qvCalverin::FxaaEffect* effect = fxaa("diagonal", rgba8Source("fxaaDiagonal", EDGE_SIZE, EDGE_SIZE, source));
    expectEdgeBlend(antiAlias(*effect, "diagonal"), source, DIAGONAL,
                    [](int x, int y) { return x - y == 0 || x - y == 1; }, "diagonal");
}

// Wine's HLSL compiler refuses the search loop over the step table: OpenGL only.
QV_EFFECT_FRAME_GLES_ONLY(FxaaFrameTest);
