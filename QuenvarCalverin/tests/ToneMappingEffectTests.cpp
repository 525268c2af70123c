/*
 * Tests tone mapping from the choice of program down to the numbers of the Hable curve. The first
 * tests configure effects, load them and read back defines, textures and constant buffer slots,
 * including which setters reach a shader that is already loaded. The later ones evaluate or
 * inspect the seven vectors the curve is baked into, comparing them with values worked out
 * separately in double precision. A helper rebuilds the curve from those vectors, so errors in the
 * baked data show up as gaps at the joins or a wrong white point.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/HablesCurve.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullResources.h>

#include <gtest/gtest.h>

#include <cmath>

namespace qvCalverinTests
{
    using qvCalverin::ToneMappingEffect;
    using qvCalverin::ToneMappingHablesCurveDescriptor;

    namespace
    {
        // The slot must exist and hold a vector. The checks are EXPECT because ASSERT can be used
        // only in functions that return void.
        qvMaths::Vector effectSlotVector(const qvGraphics::Shader* shader, unsigned int slot)
        {
            const qvGraphics::ShaderPassMemorySlot* memory =
                shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(slot);
            EXPECT_NE(memory, nullptr) << slot;
            EXPECT_EQ(memory->getType(), qvGraphics::ShaderPassMemorySlot::VECTOR) << slot;
            return *memory->getDataAsVector();
        }

        // The curve as the pixel stage reads it from the seven vectors.
        float curveFromSlots(const qvGraphics::Shader* shader, float value)
        {
            // The first vector holds the input scale in x and the two joins in y and z. The joins
            // are in scaled input, so the value is multiplied before it is compared with them.
            const qvMaths::Vector full = effectSlotVector(shader, 0);
            const float x = value * full.x;
            const unsigned int segment = x < full.y ? 0 : (x < full.z ? 1 : 2);
            // Segments take two vectors each after the first: slots 1 and 2 for the toe, 3 and 4
            // for the middle, 5 and 6 for the shoulder.
            const qvMaths::Vector shape = effectSlotVector(shader, 1 + 2 * segment);
            const qvMaths::Vector power = effectSlotVector(shader, 2 + 2 * segment);
            // The shoulder's scale is negative, so t is positive to the left of its far end and
            // falls to zero there.
            const float t = (x - shape.x) * shape.z;
            // This is A times t to the power B, with ln A in x and B in y. The logarithm has no
            // value at t = 0, so that case is taken apart and leaves just the segment's y offset.
            const float y = t > 0.0f ? std::exp(power.x + power.y * std::log(t)) : 0.0f;
            return shape.y + y * shape.w;
        }
    }

    class ToneMappingEffectTest : public CalverinTest
    {
    protected:
        // The EffectManager alias declared further down is usable here because member bodies are
        // compiled as if the class were complete.
        ToneMappingEffect* toneMapping(const char* name)
        {
            return static_cast<ToneMappingEffect*>(
                EffectManager::getInstanceRef().createOrRetrieve(name, qvCalverin::TONE_MAPPING));
        }
        using EffectManager = qvCalverin::EffectManager;
    };

    TEST_F(ToneMappingEffectTest, EachOperatorAndTheLuminanceOptionSelectTheirProgramAndDefines)
    {
        // In this table the luminance option adds 8 to the program number: Reinhard goes from 1 to
        // 9 and Hable from 2 to 10. The first case sets nothing, so it also fixes the defaults,
        // Reinhard with luminance.
        const struct
        {
            // A plain function pointer is enough because the lambdas below capture nothing; one
            // with captures would not convert.
            void (*configure)(ToneMappingEffect&);
            const char* program;
            DefineList defines;
        } cases[] = {
            {[](ToneMappingEffect&) {}, "QUENVAR_TONE_PROGRAM_9", {{"REINHARD", ""}, {"LUMINANCE", ""}}},
            {[](ToneMappingEffect& e) { e.setUseLuminance(false); }, "QUENVAR_TONE_PROGRAM_1", {{"REINHARD", ""}}},
            {[](ToneMappingEffect& e) {
                 e.setUseLuminance(false);
                 e.setAsHables(ToneMappingHablesCurveDescriptor());
             },
             "QUENVAR_TONE_PROGRAM_2", {{"HABLES", ""}}},
            {[](ToneMappingEffect& e) { e.setAsHables(ToneMappingHablesCurveDescriptor()); }, "QUENVAR_TONE_PROGRAM_10",
             {{"HABLES", ""}, {"LUMINANCE", ""}}},
            {[](ToneMappingEffect& e) {
                 e.setUseLuminance(false);
                 e.setAsAces(qvMaths::Matrix());
             },
             "QUENVAR_TONE_PROGRAM_4", {{"ACES", ""}, {"ODT_SRGB", ""}}},
        };
        int index = 0;
        for (const auto& entry : cases)
        {
            // The temporary string lives until the end of this statement, long enough for the
            // call. The increment is why the shader name below uses index - 1.
            ToneMappingEffect* effect = toneMapping(("tone" + std::to_string(index++)).c_str());
            entry.configure(*effect);
            ASSERT_TRUE(effect->load()) << entry.program;
            EXPECT_EQ(effect->getProgram()->getResourceName(), entry.program);
            EXPECT_EQ(definesOf(nullProgram(effect->getProgram())->compiled.getDefineMacrosPixel()), entry.defines)
                << entry.program;
            EXPECT_TRUE(nullProgram(effect->getProgram())->getActivateCrossCompilerDefines());
            EXPECT_EQ(qvTestSupport::textOf(effect->getShader()->getResourceName()),
                      "QUENVAR_EFFECT_tone" + std::to_string(index - 1));
        }
    }

    // A single effect passes through Reinhard, Hable and ACES. Its setters store their parameters
    // at once, but the shader takes them only when it was loaded for the same operator.
    TEST_F(ToneMappingEffectTest, OperatorParametersReachOnlyALoadedShaderOfTheirOperator)
    {
        ToneMappingEffect* effect = toneMapping("live");
        qvGraphics::Texture* source = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("hdr");
        effect->setSourceTexture(source);
        ASSERT_TRUE(effect->load());
        // The pointer is kept across the later loads, so the effect has to reuse this shader
        // object when it changes operator.
        qvGraphics::Shader* shader = effect->getShader();
        EXPECT_EQ(shader->getTexture(0, 0), source);
        ASSERT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 1u);
        EXPECT_EQ(effectSlotVector(shader, 0), qvMaths::Vector(2, 2, 2, 1));

        effect->setAsReinhard(qvMaths::Vector(4, 5, 6, 1));
        EXPECT_EQ(effectSlotVector(shader, 0), qvMaths::Vector(4, 5, 6, 1));

        ToneMappingHablesCurveDescriptor descriptor;
        descriptor.gamma = 2.2f;
        effect->setAsHables(descriptor);
        EXPECT_TRUE(effect->getHablesUsed());
        EXPECT_FALSE(effect->getReinhardUsed());
        EXPECT_EQ(effect->getHablesDescriptor().gamma, 2.2f);
        // The loaded program is still Reinhard's, which reads one slot as its white value; baking
        // seven curve vectors now would overwrite it.
        EXPECT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 1u);
        EXPECT_EQ(effectSlotVector(shader, 0), qvMaths::Vector(4, 5, 6, 1));
        EXPECT_EQ(effect->getReinhardMaxWhite(), qvMaths::Vector(4, 5, 6, 1));

        qvGraphics::Texture* next = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("next");
        // The source texture belongs to no operator, so it is bound at once even while Hable waits
        // for its load.
        effect->setSourceTexture(next);
        EXPECT_EQ(shader->getTexture(0, 0), next);

        // Loaded as Hable, a new descriptor is baked again at once.
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(effect->getProgram()->getResourceName(), "QUENVAR_TONE_PROGRAM_10");
        ASSERT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 7u);
        descriptor.toeLength = 0.3f;
        effect->setAsHables(descriptor);
        EXPECT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 7u);
        // With a toe length of 0.3 the toe ends at x = 0.15 and y = 0.1425, so white is 0.15 +
        // 0.8575 + 0.0718, about 1.0793, and the scaled join is about 0.139. The gamma of 2.2 is
        // still set and does not enter this join.
        const double toeX = 0.15, white = toeX + (1 - 0.95 * toeX) + (std::pow(2.0, 0.1) - 1);
        EXPECT_NEAR(effectSlotVector(shader, 0).y, toeX / white, 1e-6);

        qvMaths::Matrix look(2, 0, 0, 0, 1, 0, 0, 0, 1);
        effect->setAsAces(look);
        ASSERT_TRUE(effect->load());
        // ACES puts a matrix where the other operators keep a vector, so the type is asserted
        // before the data is read as a matrix.
        const qvGraphics::ShaderPassMemorySlot* matrix = shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0);
        ASSERT_EQ(matrix->getType(), qvGraphics::ShaderPassMemorySlot::MATRIX);
        EXPECT_EQ(*matrix->getDataAsMatrix(), look);
        // The diagonals 2, 1, 1 and 1, 3, 1 differ, so a matrix left from the load cannot pass for
        // the new one.
        const qvMaths::Matrix other(1, 0, 0, 0, 3, 0, 0, 0, 1);
        effect->setAsAces(other);
        EXPECT_EQ(*shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0)->getDataAsMatrix(), other);
        // Reinhard waits for the next load on an ACES shader.
        effect->setAsReinhard(qvMaths::Vector(1, 1, 1, 1));
        EXPECT_EQ(*shader->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0)->getDataAsMatrix(), other);
        EXPECT_EQ(effect->getAcesLookTransform(), other);

        auto* own = static_cast<qvTestSupport::NullSampler*>(
            qvGraphics::SamplerManager::getInstanceRef().get(ToneMappingEffect::OWN_SAMPLER));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(shader->getSampler(0, 0), own);
        expectPointSamplingOfMipZero(*own, qvGraphics::TEXTURE_ADDRESS_CLAMP, qvGraphics::TEXTURE_ADDRESS_CLAMP);
        // The sampler must still be loaded after the three loads this effect went through.
        EXPECT_TRUE(own->getHidden());
        EXPECT_FALSE(own->isUnloaded());
    }

    // The values of the curve's construction worked out here for the default descriptor: the joins at
    // toeLength / 2 and the end of the linear part, the white point past the shoulder's start.
    TEST_F(ToneMappingEffectTest, TheDefaultHableCurveMeetsAtItsJoinsAndReachesOneAtItsWhitePoint)
    {
        ToneMappingEffect* effect = toneMapping("hable");
        effect->setUseLuminance(false);
        effect->setAsHables(ToneMappingHablesCurveDescriptor());
        ASSERT_TRUE(effect->load());
        const qvGraphics::Shader* shader = effect->getShader();

        // With the defaults toeX is 0.025, toeY is 0.02375 and the linear part ends at 0.9524.
        // White is about 1.0730, which puts the scaled joins near 0.0233 and 0.8876.
        const double toeX = 0.05 / 2, toeY = 0.95 * toeX, linearEnd = toeX + 0.95 * (1 - toeY);
        const double white = toeX + (1 - toeY) + (std::pow(2.0, 0.1) - 1);
        const qvMaths::Vector full = effectSlotVector(shader, 0);
        EXPECT_NEAR(full.x, 1 / white, 1e-6);
        EXPECT_NEAR(full.y, toeX / white, 1e-6);
        EXPECT_NEAR(full.z, linearEnd / white, 1e-6);
        EXPECT_EQ(full.w, 1.0f);
        for (unsigned int segment = 0; segment < 3; ++segment)
        {
            const qvMaths::Vector power = effectSlotVector(shader, 2 + 2 * segment);
            EXPECT_EQ(power.z, 0.0f);
            EXPECT_EQ(power.w, 1.0f);
        }
        // The toe and the middle start at the origin; the shoulder runs backwards from its far end.
        EXPECT_EQ(effectSlotVector(shader, 1).x, 0.0f);
        EXPECT_EQ(effectSlotVector(shader, 3).z, 1.0f);
        EXPECT_LT(effectSlotVector(shader, 5).z, 0.0f);
        EXPECT_LT(effectSlotVector(shader, 5).w, 0.0f);

        // The joins are given in unscaled input, since the helper applies the scale itself.
        // Samples a millionth to either side use different segments, and a step of that size
        // survives the cast: floats just below 1 lie about 6e-8 apart.
        for (const double join : {toeX, linearEnd})
        {
            const float below = curveFromSlots(shader, static_cast<float>(join * (1 - 1e-6)));
            const float above = curveFromSlots(shader, static_cast<float>(join * (1 + 1e-6)));
            EXPECT_NEAR(below, above, 1e-5) << join;
        }
        EXPECT_NEAR(curveFromSlots(shader, static_cast<float>(white)), 1.0f, 1e-5);
        // Between the joins the raw curve rises as fast as its input (gamma 1): only the white scaling remains.
        const double slope = (curveFromSlots(shader, 0.5f) - curveFromSlots(shader, 0.4f)) / 0.1;
        // The samples 0.4 and 0.5 scale to about 0.373 and 0.466, well between the two joins, so
        // both use the middle segment.
        EXPECT_NEAR(slope, effectSlotVector(shader, 3).w, 1e-3);
    }

    // Bakes straight into a buffer, without an effect. A shoulder length of 1 leaves the linear
    // part no length, so it has no slope of its own and 1 is expected in its place.
    TEST_F(ToneMappingEffectTest, AFullShoulderLengthMeetsTheJoinsAndTakesSlopeOne)
    {
        ToneMappingHablesCurveDescriptor descriptor;
        descriptor.shoulderLength = 1.0f;
        qvTestSupport::NullConstantBuffer buffer;
        qvCalverin::bakeHablesCurve(descriptor, buffer);
        ASSERT_EQ(buffer.getPassMemorySlotCount(), 7u);
        const qvMaths::Vector full = *buffer.getPassMemorySlotReadOnly(0)->getDataAsVector();
        // Exact equality matters: with both joins on the same float, the segment choice goes from
        // toe to shoulder and no input lands in the empty middle.
        EXPECT_EQ(full.y, full.z);
        // ln A of the middle is gamma x ln m: zero for slope 1.
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(4)->getDataAsVector()->x, 0.0f);
        EXPECT_EQ(buffer.getPassMemorySlotReadOnly(4)->getDataAsVector()->y, 1.0f);
        // A second bake writes the same seven slots.
        qvCalverin::bakeHablesCurve(ToneMappingHablesCurveDescriptor(), buffer);
        EXPECT_EQ(buffer.getPassMemorySlotCount(), 7u);
    }
}
