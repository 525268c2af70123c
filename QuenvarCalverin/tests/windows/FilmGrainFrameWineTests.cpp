// The film grain effect on OpenGL under Wine (its noise needs sin and frac, which Wine's HLSL compiler does
// not define): the grain stays proportional to the source, or through the prepared blend state to the
// target, and varies from pixel to pixel.

#include <QuenvarCalverin/EffectUtils.h>
#include <QuenvarCalverin/FilmGrainEffect.h>
#include <QuenvarCalverin/TextureCopyEffect.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>

#include "EffectFrameFixture.h"

#include <set>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr unsigned int GRAIN_SIZE = 16;
    // The first two rows black, the others one colour, dark enough that 1.5 times it stays in range.
    const unsigned char COLOUR[4] = {60, 90, 120, 255};

    std::vector<unsigned char> sourceTexels()
    {
        std::vector<unsigned char> texels;
        for (unsigned int index = 0; index < GRAIN_SIZE * GRAIN_SIZE; ++index)
        {
            const bool black = index < 2 * GRAIN_SIZE;
            for (int c = 0; c < 4; ++c)
                texels.push_back(black && c < 3 ? 0 : COLOUR[c]);
        }
        return texels;
    }

    class FilmGrainFrameTest : public EffectFrameTest
    {
    protected:
        qvCalverin::FilmGrainEffect* grain(const char* name, float strength, bool rgbNoise, bool blend)
        {
            auto* made = effect<qvCalverin::FilmGrainEffect>(name, qvCalverin::FILM_GRAIN);
            made->setStrength(strength);
            made->setRgbNoise(rgbNoise);
            made->setBlendGrainInTarget(blend);
            if (!blend)
                made->setSourceTexture(rgba8Source((std::string(name) + "_source").c_str(), GRAIN_SIZE, GRAIN_SIZE, sourceTexels()));
            EXPECT_TRUE(made->load()) << name;
            return made;
        }

        // Every channel of every pixel within [base, base x (1 + strength)], 8-bit rounding allowed; the
        // distinct gains of the coloured pixels, per channel when asked.
        static void expectProportionalGrain(const FrameReadBack& frame, float strength, bool perChannel,
                                            const std::string& what)
        {
            ASSERT_EQ(frame.bytes.size(), GRAIN_SIZE * GRAIN_SIZE * 4u) << what;
            const std::vector<unsigned char> base = sourceTexels();
            std::set<int> redValues;
            int channelsDiffer = 0;
            for (unsigned int index = 0; index < GRAIN_SIZE * GRAIN_SIZE; ++index)
            {
                const unsigned char* texel = frame.byteTexel(index);
                for (int c = 0; c < 3; ++c)
                {
                    const float low = base[index * 4 + c];
                    EXPECT_GE(texel[c] + 1.0f, low) << what << " texel " << index << " channel " << c;
                    EXPECT_LE(texel[c], low * (1 + strength) + 1.0f) << what << " texel " << index << " channel " << c;
                }
                EXPECT_EQ(texel[3], 255) << what;
                if (base[index * 4] != 0)
                {
                    redValues.insert(texel[0]);
                    // The gains of red and blue differ by more than rounding when they are separate.
                    const float redGain = (texel[0] - float(COLOUR[0])) / COLOUR[0];
                    const float blueGain = (texel[2] - float(COLOUR[2])) / COLOUR[2];
                    channelsDiffer += std::abs(redGain - blueGain) > 0.03f ? 1 : 0;
                }
            }
            EXPECT_GT(redValues.size(), 8u) << what << ": the grain varies across pixels";
            if (perChannel)
                EXPECT_GT(channelsDiffer, 20) << what << ": each channel has its own noise";
            else
                EXPECT_EQ(channelsDiffer, 0) << what << ": one grey noise for all channels";
        }
    };
}

TEST_P(FilmGrainFrameTest, StrengthZeroReproducesTheSourceExactly)
{
    ASSERT_TRUE(started);
    qvCalverin::FilmGrainEffect* effect = grain("none", 0.0f, false, false);
    const FrameReadBack frame = drawPasses(targetTexture("noGrain", GRAIN_SIZE, GRAIN_SIZE), {{effect->getShader()}}, "film_grain_0");
    EXPECT_EQ(frame.bytes, sourceTexels());
}

TEST_P(FilmGrainFrameTest, GrainStaysProportionalToTheSourceAndVaries)
{
    ASSERT_TRUE(started);
    for (bool rgbNoise : {false, true})
    {
        const std::string name = rgbNoise ? "rgb" : "grey";
        qvCalverin::FilmGrainEffect* effect = grain(name.c_str(), 0.5f, rgbNoise, false);
        const FrameReadBack frame = drawPasses(targetTexture((name + "Target").c_str(), GRAIN_SIZE, GRAIN_SIZE),
                                               {{effect->getShader()}}, "film_grain_" + name);
        expectProportionalGrain(frame, 0.5f, rgbNoise, name);
        // Black stays black: the grain scales with the source.
        for (unsigned int index = 0; index < 2 * GRAIN_SIZE && !frame.bytes.empty(); ++index)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(frame.byteTexel(index)[c], 0) << name << " texel " << index;
    }
}

TEST_P(FilmGrainFrameTest, BlendedThroughThePreparedStateTheTargetGetsProportionalGrain)
{
    ASSERT_TRUE(started);
    // The target first holds the source, drawn by a texture copy.
    auto* copy = effect<qvCalverin::TextureCopyEffect>("fill", qvCalverin::TEXTURE_COPY);
    copy->setSourceTexture(rgba8Source("fillSource", GRAIN_SIZE, GRAIN_SIZE, sourceTexels()));
    ASSERT_TRUE(copy->load());
    qvGraphics::BlendState* blend = qvGraphics::BlendStateManager::getInstanceRef().createOrRetrieve("grainBlend");
    ASSERT_NE(blend, nullptr);
    qvCalverin::FilmGrainEffectUtils::prepareBlendStateForGrainBlending(blend);
    ASSERT_TRUE(blend->load());
    qvCalverin::FilmGrainEffect* effect = grain("blended", 0.5f, false, true);
    const FrameReadBack frame =
        drawPasses(targetTexture("blendTarget", GRAIN_SIZE, GRAIN_SIZE), {{copy->getShader()}, {effect->getShader(), blend}},
                   "film_grain_blended");
    expectProportionalGrain(frame, 0.5f, false, "blended");
    for (unsigned int index = 0; index < 2 * GRAIN_SIZE && !frame.bytes.empty(); ++index)
        EXPECT_EQ(frame.byteTexel(index)[0], 0) << "black target texel " << index;
}

QV_EFFECT_FRAME_GLES_ONLY(FilmGrainFrameTest);
