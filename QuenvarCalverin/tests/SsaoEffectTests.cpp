/*
 * Drives the SSAO effect on the null graphics backend and reads back what a load produced: the
 * defines, the program, the textures, the sampler and the constant buffer slots. Setters change
 * the effect, and load() turns its settings into a program and a bound shader. Once loaded, a
 * setter that fits the loaded mode also updates the shader at once, while a change of mode waits
 * for the next load. Effects, textures and cameras are fetched by name from shared managers, so
 * asking again for a name yields the same object.
 */
#include "CalverinTestSupport.h"

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <testSupport/nullGraphics/NullResources.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace qvCalverinTests
{
    using qvCalverin::SsaoEffect;
    using qvGraphics::ShaderPassMemorySlot;

    class SsaoEffectTest : public CalverinTest
    {
    protected:
        // The cast holds because the manager is asked for the SSAO type under this name.
        SsaoEffect* ssao(const std::string& name)
        {
            return static_cast<SsaoEffect*>(
                qvCalverin::EffectManager::getInstanceRef().createOrRetrieve(name.c_str(), qvCalverin::SSAO));
        }

        static qvGraphics::Texture* texture(const char* name)
        {
            return qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
        }

        // The effect must be loaded first, since its shader is dereferenced. A missing buffer
        // gives null, and the tests that use the result dereference it directly.
        static const ShaderPassMemorySlot* slot(const SsaoEffect& effect, unsigned int buffer, unsigned int index)
        {
            const qvGraphics::ConstantBuffer* found = effect.getShader()->getConstantBuffer(buffer, 0);
            return found != nullptr ? found->getPassMemorySlotReadOnly(index) : nullptr;
        }

        // The null program keeps the defines it was compiled with, so this shows the state of the
        // last load and not of setters called since.
        static DefineList pixelDefines(const SsaoEffect& effect)
        {
            return definesOf(nullProgram(effect.getProgram())->compiled.getDefineMacrosPixel());
        }
        static DefineList vertexDefines(const SsaoEffect& effect)
        {
            return definesOf(nullProgram(effect.getProgram())->compiled.getDefineMacrosVertex());
        }
    };

    // One effect goes through three loads, and settings carry over from step to step: the sample
    // count of 7 and the bias of 0.25 stay in the defines after the switch to the G-buffer.
    TEST_F(SsaoEffectTest, SettingsAreClampedAndTheDefinesFollowThemInOrder)
    {
        SsaoEffect* effect = ssao("defines");
        EXPECT_EQ(effect->getKernelSampleCount(), 16u);
        EXPECT_EQ(effect->getStrength(), 0.8f);
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(pixelDefines(*effect),
                  (DefineList{{"DEPTH_BIAS", "0.000010"}, {"MAX_KERNEL_SAMPLES", "16"}, {"DEPTH_BUFFER", ""}}));
        EXPECT_EQ(vertexDefines(*effect), (DefineList{{"DEPTH_BUFFER", ""}}));

        effect->setStrength(3.0f);
        EXPECT_EQ(effect->getStrength(), 1.0f);
        effect->setStrength(-1.0f);
        EXPECT_EQ(effect->getStrength(), 0.0f);
        // Zero is raised to 1 and 64 is cut to 16. The entry 7 comes last because the define lists
        // below expect that count.
        const struct
        {
            uint32_t given;
            uint32_t stored;
        } counts[] = {{0, 1}, {64, 16}, {7, 7}};
        for (const auto& entry : counts)
        {
            effect->setKernelSampleCount(entry.given);
            EXPECT_EQ(effect->getKernelSampleCount(), entry.stored) << entry.given;
        }
        effect->setDepthBias(0.25f);
        effect->setOcclusionDrivesAlpha(true);
        effect->setEffectFromDepthInfo(texture("depth"), true);
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(pixelDefines(*effect), (DefineList{{"DEPTH_BIAS", "0.250000"},
                                                     {"MAX_KERNEL_SAMPLES", "7"},
                                                     {"DEPTH_BUFFER", ""},
                                                     {"LINEAR_DEPTH", ""},
                                                     {"OCCLUSION_DRIVES_ALPHA", ""}}));

        // Leaving depth mode drops the depth texture, and with it DEPTH_BUFFER and LINEAR_DEPTH,
        // though linear depth was asked for above.
        effect->setEffectFromGBufferInfo(texture("positions"), texture("normals"));
        EXPECT_EQ(effect->getDepthBuffer(), nullptr);
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(pixelDefines(*effect), (DefineList{{"DEPTH_BIAS", "0.250000"},
                                                     {"MAX_KERNEL_SAMPLES", "7"},
                                                     {"GBUFFER_POSITION", ""},
                                                     {"GBUFFER_NORMAL", ""},
                                                     {"OCCLUSION_DRIVES_ALPHA", ""}}));
        // DEPTH_BUFFER was the vertex stage's one define, so G-buffer mode leaves that stage with
        // none.
        EXPECT_TRUE(vertexDefines(*effect).empty());
    }

    // Settings that change the text or the bindings never share a program; the biases differ below the
    // define's sixth decimal.
    TEST_F(SsaoEffectTest, DistinctSettingsGetDistinctPrograms)
    {
        qvGraphics::Texture* positions = texture("positions");
        qvGraphics::Texture* normals = texture("normals");
        // The first variant keeps the defaults. The second bias, 0.0000101, prints as 0.000010,
        // the same text the default gives, so the define alone could not tell those two programs
        // apart. The last variant reuses the positions texture as depth, so its program must
        // differ by mode and not by texture.
        const std::function<void(SsaoEffect&)> variants[] = {
            [](SsaoEffect&) {},
            [](SsaoEffect& e) { e.setDepthBias(0.0000101f); },
            [](SsaoEffect& e) { e.setKernelSampleCount(8); },
            [&](SsaoEffect& e) { e.setEffectFromGBufferInfo(positions, nullptr); },
            [&](SsaoEffect& e) { e.setEffectFromGBufferInfo(positions, normals); },
            [](SsaoEffect& e) { e.setOcclusionDrivesAlpha(true); },
            [&](SsaoEffect& e) { e.setEffectFromDepthInfo(positions, true); },
        };
        std::set<qvGraphics::Program*> programs;
        unsigned int index = 0;
        for (const auto& variant : variants)
        {
            // The index moves on here, so messages after this line subtract one to name the
            // variant; variant 0 is reported with index already at 1.
            SsaoEffect* effect = ssao("variant" + std::to_string(index++));
            variant(*effect);
            ASSERT_TRUE(effect->load()) << index;
            // The second member is false when an earlier variant already put this program in the
            // set.
            EXPECT_TRUE(programs.insert(effect->getProgram()).second) << "variant " << index - 1;
        }
        // A further effect with default settings must share the first variant's program, so the
        // tracker still counts seven after eight loads.
        SsaoEffect* same = ssao("same");
        ASSERT_TRUE(same->load());
        EXPECT_EQ(programs.count(same->getProgram()), 1u);
        EXPECT_EQ(qvCalverin::SsaoProgramTracker::getInstanceRef().getProgramCount(), 7u);
        const std::string name = qvTestSupport::textOf(same->getProgram()->getResourceName());
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(name.rfind("QUENVAR_SSAO_PROGRAM_", 0), 0u);
    }

    TEST_F(SsaoEffectTest, DepthModeBindsTheDepthTheProjectionAndTheViewCorners)
    {
        SsaoEffect* effect = ssao("depth");
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("eye");
        qvGraphics::Texture* depth = texture("depth");
        effect->setEffectFromDepthInfo(depth, false);
        effect->setCamera(camera);
        effect->setSamplingRadius(0.5f);
        effect->setMaxOcclusionDistance(2.0f);
        ASSERT_TRUE(effect->load());
        const qvGraphics::Shader* shader = effect->getShader();
        EXPECT_EQ(shader->getTexture(0, 0), depth);
        // The slot packs radius, maximum distance and strength, followed by 1. The 0.8 is the
        // default strength, which this test has not set yet.
        EXPECT_EQ(*slot(*effect, 0, 0)->getDataAsVector(), qvMaths::Vector(0.5f, 2.0f, 0.8f, 1.0f));
        EXPECT_EQ(slot(*effect, 0, 1)->getType(), ShaderPassMemorySlot::PROJECTION_MATRIX);
        EXPECT_EQ(slot(*effect, 0, 1)->getData(), camera);
        EXPECT_EQ(slot(*effect, 0, 2)->getType(), ShaderPassMemorySlot::PROJECTION_PARAMETERS);
        EXPECT_EQ(slot(*effect, 0, 2)->getData(), nullptr) << "the active render camera";
        EXPECT_EQ(slot(*effect, 1, 0)->getType(), ShaderPassMemorySlot::CAM_CORNERS_VIEW);
        EXPECT_EQ(slot(*effect, 1, 0)->getData(), camera);

        // From here on there is no further load: the new camera must replace the old one in both
        // buffers, and the strength and the texture must reach the shader already held.
        qvGraphics::Camera* other = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("other");
        effect->setCamera(other);
        EXPECT_EQ(slot(*effect, 0, 1)->getData(), other);
        EXPECT_EQ(slot(*effect, 1, 0)->getData(), other);
        effect->setStrength(0.25f);
        EXPECT_EQ(*slot(*effect, 0, 0)->getDataAsVector(), qvMaths::Vector(0.5f, 2.0f, 0.25f, 1.0f));
        qvGraphics::Texture* second = texture("second");
        effect->setEffectFromDepthInfo(second, false);
        EXPECT_EQ(shader->getTexture(0, 0), second);

        auto* sampler = static_cast<qvTestSupport::NullSampler*>(
            qvGraphics::SamplerManager::getInstanceRef().get(SsaoEffect::OWN_SAMPLER));
        ASSERT_NE(sampler, nullptr);
        EXPECT_EQ(shader->getSampler(0, 0), sampler);
        EXPECT_EQ(sampler->filter, qvGraphics::FILTER_MIN_MAG_MIP_POINT);
        EXPECT_EQ(sampler->address[0], qvGraphics::TEXTURE_ADDRESS_BORDER);
        EXPECT_EQ(sampler->address[1], qvGraphics::TEXTURE_ADDRESS_BORDER);
        for (float channel : sampler->border)
            EXPECT_EQ(channel, 0.0f);
        // Equal limits of zero pin sampling to mip 0.
        EXPECT_EQ(sampler->minLod, 0.0f);
        EXPECT_EQ(sampler->maxLod, 0.0f);
        EXPECT_FALSE(sampler->getHidden());
    }

    TEST_F(SsaoEffectTest, GBufferModeBindsItsTexturesAndTakesNoDepthUntilTheNextLoad)
    {
        SsaoEffect* effect = ssao("gbuffer");
        qvGraphics::Texture* positions = texture("positions");
        qvGraphics::Texture* normals = texture("normals");
        effect->setEffectFromGBufferInfo(positions, normals);
        ASSERT_TRUE(effect->load());
        const qvGraphics::Shader* shader = effect->getShader();
        EXPECT_EQ(shader->getTexture(0, 0), positions);
        EXPECT_EQ(shader->getTexture(1, 0), normals);
        // The view corners live in the second buffer, which G-buffer mode does without; its first
        // buffer has two slots where depth mode has three.
        EXPECT_EQ(shader->getConstantBuffer(1, 0), nullptr);
        EXPECT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 2u);

        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("eye");
        effect->setCamera(camera);
        // The camera goes into the slot that already exists. Writing the projection parameters of
        // depth mode as well would add a third slot, which the count below would show.
        EXPECT_EQ(slot(*effect, 0, 1)->getData(), camera);
        EXPECT_EQ(shader->getConstantBuffer(0, 0)->getPassMemorySlotCount(), 2u);

        qvGraphics::Texture* swapped = texture("swapped");
        effect->setEffectFromGBufferInfo(swapped, normals);
        EXPECT_EQ(shader->getTexture(0, 0), swapped);
        // The effect records the depth texture at once, but the loaded program still reads texture
        // 0 as positions, so binding depth there before a reload would feed it the wrong data.
        effect->setEffectFromDepthInfo(texture("depth"), false);
        EXPECT_EQ(effect->getDepthBuffer(), texture("depth"));
        EXPECT_EQ(shader->getTexture(0, 0), swapped) << "bound only by the next load";
        EXPECT_EQ(shader->getConstantBuffer(1, 0), nullptr);
    }

    TEST_F(SsaoEffectTest, DestroyingTheManagerLeavesNoSsaoProgram)
    {
        ASSERT_TRUE(ssao("a")->load());
        // The name is copied before the manager is destroyed, because the program that owns it is
        // gone afterwards. The second call for "a" returns the effect loaded above.
        const std::string name = qvTestSupport::textOf(ssao("a")->getProgram()->getResourceName());
        qvCalverin::EffectManager::kill();
        EXPECT_EQ(qvGraphics::ProgramManager::getInstanceRef().get(name.c_str()), nullptr);
        // The pointer form can report that no tracker is left, which a reference could not.
        EXPECT_EQ(qvCalverin::SsaoProgramTracker::getInstanceIfExisting(), nullptr);
    }
}
