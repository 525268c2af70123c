/*
 * Checks how an image environment effect picks its program, feeds the camera to its shader and
 * binds texture and sampler. The projection is settled at load time: an explicit one wins, and the
 * automatic one looks at the texture set by then. Texture, sampler and camera changes reach the
 * shader of a loaded effect at once, so after a texture change the bound program can lag behind
 * until the next load. The effect's shader and its own sampler can be found by name but are left
 * out of the listings by index.
 */
#include "CalverinTestSupport.h"

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <testSupport/nullGraphics/NullResources.h>

#include <gtest/gtest.h>

#include <string>

namespace qvCalverinTests
{
    using qvCalverin::ImageEnvironmentEffect;

    class ImageEnvironmentEffectTest : public CalverinTest
    {
    protected:
        ImageEnvironmentEffect* environment(const std::string& name)
        {
            return static_cast<ImageEnvironmentEffect*>(qvCalverin::EffectManager::getInstanceRef().createOrRetrieve(
                name.c_str(), qvCalverin::IMAGE_ENVIRONMENT));
        }

        // Asking for the same name again returns the same texture, so a name should keep one shape
        // within a test. Without the cube flag the texture stays as the manager made it, which the
        // effect treats as 2D.
        static qvGraphics::Texture* texture(const char* name, bool cube)
        {
            qvGraphics::Texture* made = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
            if (cube)
                made->prepareAsCubemap();
            return made;
        }

        // Walks the indexes until the manager returns null, so it relies on listed objects having
        // consecutive indexes from 0. An object that is registered but hidden is not met on the
        // way, and the result is false.
        template <class Manager, class T>
        static bool listed(const Manager& manager, const T* object)
        {
            for (unsigned int index = 0; manager.getByIndex(index) != nullptr; ++index)
                if (manager.getByIndex(index) == object)
                    return true;
            return false;
        }
    };

    // The automatic projection follows the texture set at load time; the one define reaches both stages.
    TEST_F(ImageEnvironmentEffectTest, EachProjectionSelectsItsProgramAndDefineOnBothStages)
    {
        const struct
        {
            // The first three rows leave the choice to the texture: none gives CUBE, a 2D one
            // EQUIRECTANGULAR, a cubemap CUBE. The last three name a projection that overrides it,
            // so a 2D texture with PROJECTION_CUBE still gets program 1, and a cubemap with
            // PROJECTION_FLAT gets program 4.
            qvCalverin::IMAGE_ENVIRONMENT_PROJECTION projection;
            const char* textureName;
            bool cube;
            const char* program;
            const char* define;
        } cases[] = {
            {qvCalverin::PROJECTION_AUTOMATIC, nullptr, false, "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_1", "CUBE"},
            {qvCalverin::PROJECTION_AUTOMATIC, "flat2d", false, "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_2", "EQUIRECTANGULAR"},
            {qvCalverin::PROJECTION_AUTOMATIC, "cube", true, "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_1", "CUBE"},
            {qvCalverin::PROJECTION_CUBE, "flat2d", false, "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_1", "CUBE"},
            {qvCalverin::PROJECTION_EQUIRECTANGULAR, nullptr, false, "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_2",
             "EQUIRECTANGULAR"},
            {qvCalverin::PROJECTION_FLAT, "cube", true, "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_4", "FLAT"},
        };
        int index = 0;
        for (const auto& entry : cases)
        {
            // The running index gives each case an effect of its own, so no texture or projection
            // carries over from the case before.
            ImageEnvironmentEffect* effect = environment("environment" + std::to_string(index++));
            effect->setSourceProjection(entry.projection);
            // A null name leaves the source texture unset, which is a case of its own for the
            // automatic projection.
            if (entry.textureName != nullptr)
                effect->setSourceTexture(texture(entry.textureName, entry.cube));
            ASSERT_TRUE(effect->load()) << entry.program;
            EXPECT_EQ(qvTestSupport::textOf(effect->getProgram()->getResourceName()), entry.program);
            const DefineList defines = {{entry.define, ""}};
            EXPECT_EQ(definesOf(nullProgram(effect->getProgram())->compiled.getDefineMacrosVertex()), defines)
                << entry.program;
            EXPECT_EQ(definesOf(nullProgram(effect->getProgram())->compiled.getDefineMacrosPixel()), defines)
                << entry.program;
            // Checked in both directions: the flat projection must have no constant buffer, and
            // the others must have one.
            EXPECT_EQ(effect->getShader()->getConstantBuffer(0, 0) == nullptr,
                      entry.projection == qvCalverin::PROJECTION_FLAT)
                << entry.program;
        }
    }

    TEST_F(ImageEnvironmentEffectTest, TheCameraFeedsTheCornersExceptForAFlatProjection)
    {
        qvGraphics::Camera* first = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("first");
        qvGraphics::Camera* second = qvGraphics::CameraManager::getInstanceRef().createOrRetrieve("second");
        ImageEnvironmentEffect* sky = environment("sky");
        // Set before the load, so the load itself has to put the camera into the slot.
        sky->setSourceCamera(first);
        ASSERT_TRUE(sky->load());
        const qvGraphics::ShaderPassMemorySlot* corners =
            sky->getShader()->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0);
        ASSERT_NE(corners, nullptr);
        EXPECT_EQ(corners->getType(), qvGraphics::ShaderPassMemorySlot::CAM_CORNERS_WORLD);
        EXPECT_EQ(corners->getData(), first);
        sky->setSourceCamera(second);
        // The slot is fetched again instead of read through the earlier pointer, so the check
        // holds whether the change edits the slot or replaces it.
        EXPECT_EQ(sky->getShader()->getConstantBuffer(0, 0)->getPassMemorySlotReadOnly(0)->getData(), second);

        ImageEnvironmentEffect* flat = environment("flat");
        flat->setSourceProjection(qvCalverin::PROJECTION_FLAT);
        ASSERT_TRUE(flat->load());
        // With no constant buffer there is nowhere to write the camera. The call must still store
        // it and must not create a buffer.
        flat->setSourceCamera(first);
        EXPECT_EQ(flat->getSourceCamera(), first);
        EXPECT_EQ(flat->getShader()->getConstantBuffer(0, 0), nullptr);
    }

    TEST_F(ImageEnvironmentEffectTest, TheShaderAndTheOwnSamplerStayOutOfTheListingsAndNullRebindsTheOwnSampler)
    {
        ImageEnvironmentEffect* effect = environment("hidden");
        ASSERT_TRUE(effect->load());
        auto* own = static_cast<qvTestSupport::NullSampler*>(
            qvGraphics::SamplerManager::getInstanceRef().get(ImageEnvironmentEffect::OWN_SAMPLER));
        ASSERT_NE(own, nullptr);
        // Found by its full name, yet absent from the walk by index on the next line: hiding
        // affects listing, not lookup.
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_EFFECT_hidden"), effect->getShader());
        EXPECT_FALSE(listed(qvGraphics::ShaderManager::getInstanceRef(), effect->getShader()));
        EXPECT_FALSE(listed(qvGraphics::SamplerManager::getInstanceRef(), static_cast<qvGraphics::Sampler*>(own)));
        // A shader of another effect is listed: the listing itself works.
        auto* copy = qvCalverin::EffectManager::getInstanceRef().createOrRetrieve("copy", qvCalverin::FXAA);
        ASSERT_TRUE(copy->load());
        EXPECT_TRUE(listed(qvGraphics::ShaderManager::getInstanceRef(), copy->getShader()));

        // The filter blends between mip levels, but both LOD limits are 0, so only the top level
        // is sampled.
        EXPECT_EQ(own->filter, qvGraphics::FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(own->address[0], qvGraphics::TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(own->address[1], qvGraphics::TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(own->minLod, 0.0f);
        EXPECT_EQ(own->maxLod, 0.0f);
        EXPECT_FALSE(own->isUnloaded());

        qvGraphics::Sampler* given = qvGraphics::SamplerManager::getInstanceRef().createOrRetrieve("given");
        effect->setSourceSampler(given);
        EXPECT_EQ(effect->getShader()->getSampler(0, 0), given);
        // Null does not leave the sampler slot empty; it brings back the effect's own sampler.
        effect->setSourceSampler(nullptr);
        EXPECT_EQ(effect->getShader()->getSampler(0, 0), own);

        // The effect was first loaded with no texture and so uses program 1. The 2D texture is
        // bound at once, but the switch to the equirectangular program 2 takes a load.
        qvGraphics::Texture* panorama = texture("panorama", false);
        effect->setSourceTexture(panorama);
        EXPECT_EQ(effect->getShader()->getTexture(0, 0), panorama);
        // The program follows the texture only at the next load.
        EXPECT_EQ(qvTestSupport::textOf(effect->getProgram()->getResourceName()), "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_1");
        ASSERT_TRUE(effect->load());
        EXPECT_EQ(qvTestSupport::textOf(effect->getProgram()->getResourceName()), "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_2");
    }
}
