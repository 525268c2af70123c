// Materials and effects name their renderer objects after themselves. Renamed, those objects follow, so that a
// later owner of a reused name makes objects of its own instead of driving another's; the multi-pass
// effects' objects go with them when they are erased.

#include "ComplexEffectTestSupport.h"

#include <QuenvarCalverin/AtmosphereEffect.h>
#include <QuenvarCalverin/BlurComplexEffect.h>
#include <QuenvarCalverin/ComplexEffectManager.h>
#include <QuenvarCalverin/DofComplexEffect.h>
#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qvCalverinTests
{
    namespace
    {
        using OwnedObjects = ComplexEffectTest;
        using qvCalverin::ComplexEffectManager;
        using qvCalverin::EffectManager;
        using qvCalverin::MaterialManager;

        // Null when no shader has that name, which the tests use to show that an object is gone or
        // has moved.
        qvGraphics::Shader* shaderNamed(const std::string& name)
        {
            return qvGraphics::ShaderManager::getInstanceRef().get(name.c_str());
        }

        // An owner of a kind: made and loaded (its shader given back), erased, renamed.
        struct OwnerKind
        {
            // Also the stem of the owner names and the trace text in the test, and it decides
            // which shader prefix is expected there.
            const char* what;
            // Returns the renderer object the owner drives, so that the test can compare shaders
            // without knowing whether a material or an effect is behind them.
            std::function<qvGraphics::Shader*(const char*)> makeAndLoad;
            std::function<void(const char*)> erase;
            std::function<void(const char*, const char*)> rename;
        };

        // The lambdas capture nothing and ask for the manager on each call, so the table holds no
        // pointer to a manager or an owner.
        std::vector<OwnerKind> ownerKinds()
        {
            return {
                {"material",
                 [](const char* name) {
                     qvCalverin::Material* material = MaterialManager::getInstanceRef().createOrRetrieve(name, qvCalverin::PBS);
                     // EXPECT and not ASSERT, because a fatal gtest assertion returns without a
                     // value and so cannot be used in a function that returns a shader.
                     EXPECT_TRUE(material->load());
                     return material->getShader();
                 },
                 [](const char* name) { MaterialManager::getInstanceRef().erase(name); },
                 [](const char* from, const char* to) { MaterialManager::getInstanceRef().rename(from, to); }},
                {"effect",
                 [](const char* name) {
                     qvCalverin::Effect* effect = EffectManager::getInstanceRef().createOrRetrieve(name, qvCalverin::TONE_MAPPING);
                     EXPECT_TRUE(effect->load());
                     return effect->getShader();
                 },
                 [](const char* name) { EffectManager::getInstanceRef().erase(name); },
                 [](const char* from, const char* to) { EffectManager::getInstanceRef().rename(from, to); }},
            };
        }
    }

    TEST_F(OwnedObjects, AReusedNameGetsAShaderOfItsOwn)
    {
        for (const OwnerKind& kind : ownerKinds())
        {
            // Names the kind in a failure, as both kinds run through the same lines.
            SCOPED_TRACE(kind.what);
            const std::string a = std::string(kind.what) + "A";
            const std::string b = std::string(kind.what) + "B";
            ASSERT_NE(kind.makeAndLoad(a.c_str()), nullptr);
            qvGraphics::Shader* renamed = kind.makeAndLoad(b.c_str());
            ASSERT_NE(renamed, nullptr);
            // Frees name A so that B can take it. For a material the old shader is still
            // registered under A at this point, and the rename has to get past it.
            kind.erase(a.c_str());
            kind.rename(b.c_str(), a.c_str());
            // Name B is now free and is used again. Had the renamed owner's shader kept its old
            // name, this load would find it and both owners would set their values on it.
            qvGraphics::Shader* newcomer = kind.makeAndLoad(b.c_str());
            ASSERT_NE(newcomer, nullptr);
            EXPECT_NE(newcomer, renamed) << "two owners would drive one shader";
            EXPECT_FALSE(renamed->isUnloaded()) << "the renamed owner keeps its own shader, loaded";
            // Compared as std::string because what is a plain character pointer, and == on two of
            // those would compare addresses. After the rename, name A must lead to the shader that
            // was made for B.
            EXPECT_EQ(shaderNamed(std::string(kind.what == std::string("material") ? "QUENVAR_MATERIAL_" : "QUENVAR_EFFECT_") + a),
                      renamed);
            kind.erase(a.c_str());
            kind.erase(b.c_str());
        }
    }

    TEST_F(OwnedObjects, AnAtmospheresLookUpShaderAndTablesFollowItAndGoWithIt)
    {
        auto make = [](const char* name) {
            return static_cast<qvCalverin::AtmosphereEffect*>(
                EffectManager::getInstanceRef().createOrRetrieve(name, qvCalverin::ATMOSPHERE));
        };
        qvCalverin::AtmosphereEffect* sky = make("sky");
        ASSERT_TRUE(sky->load());
        // These three are made by the load and named after the effect: QUENVAR_EFFECT_ plus the
        // name plus _LUT for the shader, and the name plus _SUN_LUT or _MULTI_LUT for the
        // textures.
        qvGraphics::Shader* lut = sky->getLutShader();
        qvGraphics::Texture* sun = sky->getSunTransmittanceLut();
        qvGraphics::Texture* multi = sky->getMultiScatteringLut();
        EffectManager::getInstanceRef().rename("sky", "air");
        EXPECT_EQ(shaderNamed("QUENVAR_EFFECT_air_LUT"), lut);
        EXPECT_EQ(texture("air_SUN_LUT"), sun);
        EXPECT_EQ(texture("air_MULTI_LUT"), multi);

        // Takes the name that was just given up. Its load must build a shader and tables of its
        // own, not pick up those that now belong to air.
        qvCalverin::AtmosphereEffect* newcomer = make("sky");
        ASSERT_TRUE(newcomer->load());
        EXPECT_NE(newcomer->getLutShader(), lut);
        EXPECT_NE(newcomer->getSunTransmittanceLut(), sun);
        EXPECT_NE(newcomer->getMultiScatteringLut(), multi);

        // From here on lut, sun and multi must not be used, since the objects go with their owner;
        // the checks below go by name.
        EffectManager::getInstanceRef().erase("air");
        EXPECT_EQ(shaderNamed("QUENVAR_EFFECT_air"), nullptr);
        EXPECT_EQ(shaderNamed("QUENVAR_EFFECT_air_LUT"), nullptr);
        // Erasing air must not touch the objects of the effect that now has its former name.
        EXPECT_EQ(shaderNamed("QUENVAR_EFFECT_sky_LUT"), newcomer->getLutShader());
    }

    TEST_F(OwnedObjects, ADepthOfFieldsBlursAndIntermediatesFollowItAndGoWithIt)
    {
        ComplexEffectManager& effects = ComplexEffectManager::getInstanceRef();
        auto* dof = static_cast<qvCalverin::DofComplexEffect*>(effects.createOrRetrieve("dof", qvCalverin::DOF));
        // The node and the source are set before the load, which then adds its operations to the
        // node.
        dof->setCompositorNode(node());
        dof->setSourceTexture(source("frame", 64, 64));
        ASSERT_TRUE(dof->load());
        const unsigned int operations = node()->getOperationsCount();
        // Without this check the final count of 0 would prove nothing, because an effect that
        // added no operations would pass too.
        ASSERT_NE(operations, 0u);

        effects.rename("dof", "focus");
        // The effect owns three nested blurs, registered in the same manager under its name plus a
        // suffix. Each has textures named after itself, so one rename has to go two levels down:
        // dof_BLUR_N_TEX_1 becomes focus_BLUR_N_TEX_1.
        for (const char* suffix : {"_BLUR_N", "_BLUR_F", "_BLUR_FI"})
        {
            EXPECT_NE(effects.get((std::string("focus") + suffix).c_str()), nullptr) << suffix;
            EXPECT_EQ(effects.get((std::string("dof") + suffix).c_str()), nullptr) << suffix;
            EXPECT_NE(texture(std::string("focus") + suffix + "_TEX_1"), nullptr) << suffix;
            EXPECT_EQ(texture(std::string("dof") + suffix + "_TEX_1"), nullptr) << suffix;
        }
        // The effect's own intermediate sits beside those of its blurs and has to follow as well.
        EXPECT_NE(texture("focus_TEX_1"), nullptr);
        EXPECT_EQ(texture("dof_TEX_1"), nullptr);

        // Erasing one entry makes the manager drop further entries of its own, the nested blurs,
        // together with their textures and their operations in the node.
        effects.erase("focus");
        EXPECT_EQ(effects.get("focus_BLUR_N"), nullptr);
        EXPECT_EQ(texture("focus_TEX_1"), nullptr);
        EXPECT_EQ(texture("focus_BLUR_N_TEX_1"), nullptr);
        EXPECT_EQ(node()->getOperationsCount(), 0u) << "no blur leaves its operations in the node";
    }

    TEST_F(OwnedObjects, ABlursIntermediatesFollowItAndGoWithIt)
    {
        ComplexEffectManager& effects = ComplexEffectManager::getInstanceRef();
        // Not loaded in this test: the intermediates exist under the new name without a load, so
        // renaming and erasing must handle them on an unloaded blur too.
        ASSERT_NE(effects.createOrRetrieve("soft", qvCalverin::BLUR), nullptr);
        effects.rename("soft", "smooth");
        EXPECT_NE(texture("smooth_TEX_1"), nullptr);
        EXPECT_NE(texture("smooth_TEX_2"), nullptr);
        // The old name must be free, or a new blur called soft would share its texture with this
        // one.
        EXPECT_EQ(texture("soft_TEX_1"), nullptr);
        effects.erase("smooth");
        EXPECT_EQ(texture("smooth_TEX_1"), nullptr);
        EXPECT_EQ(texture("smooth_TEX_2"), nullptr);
    }
}
