// The atmosphere effect on OpenGL under Wine: its two tables read back, and the sky it draws from the
// ground towards and away from the sun, over a source colour and depth, and from below the ground. Its vertex
// program indexes the corner directions by the vertex index, which Wine's HLSL compiler cannot take (the
// process aborts), and both pixel programs loop: Direct3D 11 never compiles them here.

#include <QuenvarCalverin/AtmosphereEffect.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include "EffectFrameFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    constexpr float PLANET_RADIUS = 6360.0f;
    constexpr float ATMOSPHERE_DEPTH = 100.0f;
    // Odd: the centre pixel looks exactly along the camera's axis.
    constexpr unsigned int VIEW_SIZE = 33;
    // 20 degrees over 33 pixels: about 0.61 degree a pixel near the centre.
    constexpr float VIEW_FOV = 20.0f * 3.14159265f / 180.0f;
    // The sun 30 degrees above the horizon, ahead along +Z.
    const qvMaths::Vector SUN(0.0f, 0.5f, 0.8660254f);
    const qvMaths::Vector AWAY_FROM_SUN(0.0f, 0.5f, -0.8660254f);

    float brightness(const float* texel) { return texel[0] + texel[1] + texel[2]; }

    class AtmosphereFrameTest : public EffectFrameTest
    {
    protected:
        qvCalverin::AtmosphereEffect* atmosphere(const char* name)
        {
            auto* made = effect<qvCalverin::AtmosphereEffect>(name, qvCalverin::ATMOSPHERE);
            made->setSunPosition(SUN);
            return made;
        }

        static std::string compileErrors(qvCalverin::AtmosphereEffect& sky)
        {
            std::string errors;
            for (qvGraphics::Shader* shader : {sky.getShader(), sky.getLutShader()})
                if (shader != nullptr && shader->getProgram() != nullptr)
                    errors += shader->getProgram()->getLastCompilationResult().getErrorMessage().getData();
            return errors;
        }

        static qvGraphics::Camera* camera(const std::string& name, const qvMaths::Vector& position,
                                          const qvMaths::Vector& direction)
        {
            qvGraphics::Camera* made = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(name.c_str());
            made->setAspectRatio(1.0f);
            made->setFov(VIEW_FOV);
            made->setNear(0.1f);
            made->setFar(1000.0f);
            made->setPositionAbsolute(position);
            made->lookAt(position + direction, qvMaths::Vector(0, 1, 0, 0));
            return made;
        }

        // The sky as the camera sees it, in floats.
        FrameReadBack sky(qvCalverin::AtmosphereEffect& effect, qvGraphics::Camera* view, const std::string& name)
        {
            FrameReadBack frame = drawPasses(targetTexture(("atmosphereTarget_" + name).c_str(), VIEW_SIZE, VIEW_SIZE,
                                                           qvGraphics::R32G32B32A32_FLOAT),
                                             {{effect.getShader(), nullptr, view}}, "atmosphere_" + name);
            EXPECT_EQ(frame.values.size(), VIEW_SIZE * VIEW_SIZE * 4u) << name;
            return frame;
        }

        // The view ray of a read-back pixel: the corner rays the shader receives, interpolated over the square
        // (first row along the top corners), unit length.
        static qvMaths::Vector pixelRay(qvGraphics::Camera& view, unsigned int index)
        {
            qvMaths::Vector topLeft, topRight, bottomRight, bottomLeft;
            view.getFrustumCornersDirectionsWorld(topLeft, topRight, bottomRight, bottomLeft);
            const float u = (float(index % VIEW_SIZE) + 0.5f) / VIEW_SIZE;
            const float v = (float(index / VIEW_SIZE) + 0.5f) / VIEW_SIZE;
            qvMaths::Vector ray = topLeft + (topRight - topLeft) * u + (bottomLeft - topLeft) * v;
            ray.w = 0.0f;
            return ray.getNormalizedVec3();
        }

        // Degrees between a pixel's ray and a unit direction.
        static float degreesFrom(qvGraphics::Camera& view, unsigned int index, const qvMaths::Vector& direction)
        {
            const qvMaths::Vector ray = pixelRay(view, index);
            const float cosine = ray.x * direction.x + ray.y * direction.y + ray.z * direction.z;
            return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        }

        static const float* centre(const FrameReadBack& frame)
        {
            return frame.valueTexel((VIEW_SIZE / 2) * VIEW_SIZE + VIEW_SIZE / 2);
        }
    };

    // Whether the planet stands between the table cell's point and the sun, and how far the cell lies from
    // the horizon's cosine at its height, in cells.
    struct SunCell
    {
        bool hidden;
        float cellsFromHorizon;
    };

    SunCell sunCell(unsigned int x, unsigned int y, unsigned int width, unsigned int height)
    {
        const double sunCos = 2.0 * (x + 0.5) / width - 1.0;
        const double r = PLANET_RADIUS + ATMOSPHERE_DEPTH * (y + 0.5) / height;
        const double horizonCos = -std::sqrt(1.0 - (PLANET_RADIUS / r) * (PLANET_RADIUS / r));
        return {sunCos < horizonCos, float(std::fabs(sunCos - horizonCos) * width / 2.0)};
    }
}

// The ray from each cell towards the sun either meets the planet (black) or leaves the atmosphere with some
// of each channel; blue is scattered away more than red.
TEST_P(AtmosphereFrameTest, BothProgramsLinkAndTheTransmittanceTableIsBlackWhereThePlanetHidesTheSun)
{
    ASSERT_TRUE(started);
    qvCalverin::AtmosphereEffect* effect = atmosphere("tables");
    ASSERT_TRUE(effect->load()) << compileErrors(*effect);
    ASSERT_FALSE(effect->getShader()->getProgram()->isUnloaded());
    ASSERT_FALSE(effect->getLutShader()->getProgram()->isUnloaded());

    const FrameReadBack sun = readBackTexture(effect->getSunTransmittanceLut(), "atmosphere_sun_transmittance_lut");
    ASSERT_EQ(sun.width, 256u);
    ASSERT_EQ(sun.height, 64u);
    ASSERT_EQ(sun.values.size(), 256u * 64u * 4u);
    unsigned int hidden = 0, lit = 0;
    for (unsigned int y = 0; y < sun.height; ++y)
        for (unsigned int x = 0; x < sun.width; ++x)
        {
            const SunCell cell = sunCell(x, y, sun.width, sun.height);
            // Along the horizon the answer turns on the last bits of the intersection.
            if (cell.cellsFromHorizon < 1.5f)
                continue;
            const float* texel = sun.valueTexel(y * sun.width + x);
            for (int c = 0; c < 3; ++c)
            {
                if (cell.hidden)
                    EXPECT_EQ(texel[c], 0.0f) << x << ", " << y << " channel " << c;
                else
                {
                    EXPECT_GT(texel[c], 0.0f) << x << ", " << y << " channel " << c;
                    EXPECT_LE(texel[c], 1.0f + 1e-5f) << x << ", " << y << " channel " << c;
                }
            }
            (cell.hidden ? hidden : lit) += 1;
        }
    EXPECT_GT(hidden, 1000u);
    EXPECT_GT(lit, 1000u);
    // From the ground towards the zenith.
    const float* zenith = sun.valueTexel(255);
    EXPECT_GT(zenith[0], zenith[2]);
    EXPECT_GT(zenith[2], 0.5f);

    const FrameReadBack multi = readBackTexture(effect->getMultiScatteringLut(), "atmosphere_multi_scattering_lut");
    ASSERT_EQ(multi.values.size(), 64u * 64u * 4u);
    float largest = 0.0f;
    for (unsigned int index = 0; index < 64u * 64u; ++index)
        for (int c = 0; c < 3; ++c)
        {
            const float value = multi.valueTexel(index)[c];
            ASSERT_TRUE(std::isfinite(value) && value >= 0.0f) << index << " channel " << c;
            largest = std::max(largest, value);
        }
    EXPECT_GT(largest, 0.0f);
}

// Every variant of the sky program compiles and links: each filtering of the shadow map with its bias and
// debug options, over a source colour and depth.
TEST_P(AtmosphereFrameTest, EveryShadowAndSourceVariantOfTheSkyProgramLinks)
{
    ASSERT_TRUE(started);
    const std::vector<float> texels(16 * 4, 1.0f);
    qvGraphics::Texture* source = floatSource("atmosphereVariantSource", 4, 4, texels);
    qvGraphics::Camera* light = camera("variantLight", qvMaths::Vector(0, 100, 0, 1), qvMaths::Vector(0, -1, 0.01f));
    const qvCalverin::SHADOW_MAP_PCF methods[] = {qvCalverin::SHADOW_MAP_PCF_NONE, qvCalverin::SHADOW_MAP_PCF_4_TAP,
                                                  qvCalverin::SHADOW_MAP_PCF_9_TAP, qvCalverin::SHADOW_MAP_PCF_16_TAP};
    for (qvCalverin::SHADOW_MAP_PCF method : methods)
    {
        const std::string name = "variant" + std::to_string(method);
        qvCalverin::AtmosphereEffect* effect = atmosphere(name.c_str());
        effect->setSourceColorTexture(source);
        effect->setSourceDepthTexture(source);
        effect->setShadowSource(source, light);
        effect->setShadowSamplingMethod(method);
        effect->setShadowDepthBias(method == qvCalverin::SHADOW_MAP_PCF_NONE ? 0.001f : -1.0f);
        effect->setShadowDebug(method == qvCalverin::SHADOW_MAP_PCF_4_TAP);
        ASSERT_TRUE(effect->load()) << name << ": " << compileErrors(*effect);
        EXPECT_FALSE(effect->getShader()->getProgram()->isUnloaded()) << name;
    }
}

// Forward scattering makes the sky bright around the sun; the disc itself is the brightest of the frame. The
// sun is put on the view's own axis, as the corner rays give it.
TEST_P(AtmosphereFrameTest, TheSunDiscIsTheBrightestAndTheSkyIsBrighterTowardsTheSunThanAway)
{
    ASSERT_TRUE(started);
    const qvMaths::Vector ground(0.0f, 10.0f, 0.0f, 1.0f);
    qvGraphics::Camera* towardsView = camera("towardsSun", ground, SUN);
    qvGraphics::Camera* awayView = camera("awayFromSun", ground, AWAY_FROM_SUN);
    const qvMaths::Vector sun = pixelRay(*towardsView, (VIEW_SIZE / 2) * VIEW_SIZE + VIEW_SIZE / 2);
    ASSERT_GT(sun.y, 0.1f);
    qvCalverin::AtmosphereEffect* effect = atmosphere("sky");
    effect->setSunPosition(sun);
    // About 3.3 pixels of radius in this view.
    constexpr float RADIUS = 2.0f;
    effect->setSunAngularRadius(RADIUS);
    ASSERT_TRUE(effect->load()) << compileErrors(*effect);
    const FrameReadBack towards = sky(*effect, towardsView, "towards_sun");
    const FrameReadBack away = sky(*effect, awayView, "away_from_sun");
    ASSERT_EQ(towards.values.size(), VIEW_SIZE * VIEW_SIZE * 4u);
    ASSERT_EQ(away.values.size(), towards.values.size());

    float dimmestInside = 1e30f, brightestOutside = 0.0f, brightest = 0.0f;
    unsigned int brightestIndex = 0, inside = 0;
    double towardsSky = 0.0, awaySky = 0.0;
    unsigned int skyPixels = 0;
    for (unsigned int index = 0; index < VIEW_SIZE * VIEW_SIZE; ++index)
    {
        const float value = brightness(towards.valueTexel(index));
        const float degrees = degreesFrom(*towardsView, index, sun);
        if (value > brightest)
        {
            brightest = value;
            brightestIndex = index;
        }
        // A pixel spans about 0.6 degree: those that straddle the rim are left out.
        if (degrees <= RADIUS - 0.7f)
        {
            dimmestInside = std::min(dimmestInside, value);
            ++inside;
        }
        if (degrees >= RADIUS + 0.7f)
        {
            brightestOutside = std::max(brightestOutside, value);
            towardsSky += value;
            awaySky += brightness(away.valueTexel(index));
            ++skyPixels;
        }
        EXPECT_GT(brightness(away.valueTexel(index)), 0.0f) << index;
    }
    EXPECT_GT(inside, 8u);
    EXPECT_LE(degreesFrom(*towardsView, brightestIndex, sun), RADIUS);
    EXPECT_GT(dimmestInside, brightestOutside + 0.3f);
    // About 1.5 here: Mie scattering is strongly forward.
    EXPECT_GT(towardsSky / skyPixels, 1.25 * awaySky / skyPixels);
}

// The march stops at the reconstructed depth, where the source colour shows through what the air in front
// of it lets pass, blue less than red, and no sun is drawn over it.
TEST_P(AtmosphereFrameTest, BehindASourceDepthThereIsNoSunAndTheSourceColourShowsAttenuated)
{
    ASSERT_TRUE(started);
    const float colour[3] = {0.2f, 0.6f, 0.4f};
    std::vector<float> coloured, black, depth;
    for (int texel = 0; texel < 16; ++texel)
    {
        coloured.insert(coloured.end(), {colour[0], colour[1], colour[2], 1.0f});
        black.insert(black.end(), {0.0f, 0.0f, 0.0f, 1.0f});
        // 500 m with the camera's near and far, 50 km with the distance factor.
        depth.insert(depth.end(), {0.9999f, 0.0f, 0.0f, 1.0f});
    }
    qvGraphics::Texture* depthMap = floatSource("atmosphereDepth", 4, 4, depth);
    FrameReadBack frames[2];
    const char* names[2] = {"over_colour", "over_black"};
    qvGraphics::Texture* sources[2] = {floatSource("atmosphereColour", 4, 4, coloured),
                                       floatSource("atmosphereBlack", 4, 4, black)};
    for (int index = 0; index < 2; ++index)
    {
        qvGraphics::Camera* view = camera(std::string("depth_") + names[index], qvMaths::Vector(0, 10, 0, 1), SUN);
        qvCalverin::AtmosphereEffect* effect = atmosphere(names[index]);
        // Straight ahead, where the sky alone would show the disc.
        effect->setSunPosition(pixelRay(*view, (VIEW_SIZE / 2) * VIEW_SIZE + VIEW_SIZE / 2));
        effect->setSunAngularRadius(2.0f);
        effect->setDistanceFactor(100.0f);
        effect->setSourceColorTexture(sources[index]);
        effect->setSourceDepthTexture(depthMap);
        ASSERT_TRUE(effect->load()) << compileErrors(*effect);
        frames[index] = sky(*effect, view, names[index]);
        ASSERT_EQ(frames[index].values.size(), VIEW_SIZE * VIEW_SIZE * 4u);
    }
    // What the source adds is its colour times the transmittance.
    const float* withColour = centre(frames[0]);
    const float* withBlack = centre(frames[1]);
    float passed[3];
    for (int c = 0; c < 3; ++c)
    {
        passed[c] = (withColour[c] - withBlack[c]) / colour[c];
        EXPECT_GT(passed[c], 0.2f) << "channel " << c;
        EXPECT_LT(passed[c], 1.0f) << "channel " << c;
    }
    EXPECT_GT(passed[0], passed[2]);
    // No disc: the centre is no brighter than the sky just beside it.
    const float* beside = frames[1].valueTexel((VIEW_SIZE / 2) * VIEW_SIZE + VIEW_SIZE / 2 + 6);
    EXPECT_LT(brightness(withBlack), brightness(beside) + 0.05f);
}

// The camera is held above the ground: from 100 m below it the sky is the one seen 0.8 m above it, while
// from 2 km up it is another.
TEST_P(AtmosphereFrameTest, ACameraBelowTheGroundSeesTheSkyOfOneJustAboveIt)
{
    ASSERT_TRUE(started);
    qvCalverin::AtmosphereEffect* effect = atmosphere("heights");
    ASSERT_TRUE(effect->load()) << compileErrors(*effect);
    const qvMaths::Vector view(0.0f, 0.1f, 1.0f);
    const FrameReadBack below = sky(*effect, camera("below", qvMaths::Vector(0, -100, 0, 1), view), "below_ground");
    const FrameReadBack above = sky(*effect, camera("above", qvMaths::Vector(0, 0.8f, 0, 1), view), "above_ground");
    const FrameReadBack high = sky(*effect, camera("high", qvMaths::Vector(0, 2000, 0, 1), view), "two_km_up");
    ASSERT_EQ(below.values.size(), VIEW_SIZE * VIEW_SIZE * 4u);
    ASSERT_EQ(above.values.size(), below.values.size());
    ASSERT_EQ(high.values.size(), below.values.size());
    double largestDifference = 0.0, highDifference = 0.0;
    for (size_t index = 0; index < below.values.size(); ++index)
    {
        largestDifference = std::max(largestDifference, double(std::fabs(below.values[index] - above.values[index])));
        highDifference = std::max(highDifference, double(std::fabs(high.values[index] - above.values[index])));
    }
    EXPECT_LT(largestDifference, 1e-4);
    EXPECT_GT(highDifference, 0.01);
}

// Each effect keeps its own tables: loading a second one with other coefficients leaves the first one's as
// they were, and its own differ from them.
TEST_P(AtmosphereFrameTest, TwoEffectsOfOtherRayleighCoefficientsKeepTablesOfTheirOwn)
{
    ASSERT_TRUE(started);
    qvCalverin::AtmosphereEffect* earth = atmosphere("earth");
    ASSERT_TRUE(earth->load()) << compileErrors(*earth);
    const FrameReadBack earthBefore = readBackTexture(earth->getSunTransmittanceLut(), "atmosphere_earth_lut");
    qvCalverin::AtmosphereEffect* reddish = atmosphere("reddish");
    reddish->setRayleighScattering(qvMaths::Vector(19.918f, 13.57f, 5.75f));
    reddish->setRayleighExtinction(qvMaths::Vector(19.918f, 13.57f, 5.75f));
    ASSERT_TRUE(reddish->load()) << compileErrors(*reddish);
    const FrameReadBack earthAfter = readBackTexture(earth->getSunTransmittanceLut(), "atmosphere_earth_lut_after");
    const FrameReadBack reddishLut = readBackTexture(reddish->getSunTransmittanceLut(), "atmosphere_reddish_lut");
    ASSERT_NE(earth->getSunTransmittanceLut(), reddish->getSunTransmittanceLut());
    ASSERT_EQ(earthBefore.values.size(), 256u * 64u * 4u);
    ASSERT_EQ(earthAfter.values, earthBefore.values);
    ASSERT_EQ(reddishLut.values.size(), earthBefore.values.size());
    // From the ground towards the zenith the two skies take opposite ends of the spectrum.
    const float* earthZenith = earthBefore.valueTexel(255);
    const float* reddishZenith = reddishLut.valueTexel(255);
    EXPECT_GT(earthZenith[0], earthZenith[2]);
    EXPECT_LT(reddishZenith[0], reddishZenith[2]);
}

QV_EFFECT_FRAME_GLES_ONLY(AtmosphereFrameTest);
