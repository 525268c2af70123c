/*
 * Checks how complex effects are created, looked up, renamed and destroyed by name. The first test
 * uses the real manager and asks for types it has no maker for. The second builds a registry of
 * its own over fake effects, whose destructors call back into it, and lets it go out of scope to
 * see that each effect dies once. The fakes share static state, which the test sets just before
 * that moment and clears afterwards.
 */
#include "CalverinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvCalverinTests
{
    using qvCalverin::ComplexEffect;
    using qvCalverin::ComplexEffectManager;

    TEST_F(CalverinTest, TheComplexEffectManagerRefusesTypesItDoesNotMakeUnderTheEffectManagersSource)
    {
        ComplexEffectManager& manager = ComplexEffectManager::getInstanceRef();
        EXPECT_EQ(manager.createOrRetrieve("blur", static_cast<qvCalverin::COMPLEX_EFFECT_TYPE>(3)), nullptr);
        EXPECT_EQ(manager.createOrRetrieve("x", qvCalverin::COMPLEX_EFFECT_UNKNOWN), nullptr);
        EXPECT_EQ(manager.getCount(), 0u);
        EXPECT_EQ(manager.get("blur"), nullptr);
        EXPECT_EQ(manager.getByIndex(0), nullptr);
        // Renaming or erasing an absent name must do nothing and stay silent: the exact list below
        // leaves room for the two refused creations alone.
        manager.rename("blur", "other");
        manager.erase("blur");
        EXPECT_EQ(calverinLog.messagesFrom("EffectManager"),
                  (std::vector<std::string>(
                      2, "Requested an unknown type of effect, allocation cannot happen. Returning nullptr.")));
    }

    namespace
    {
        using Registry = qvCalverin::TypedRegistry<ComplexEffect, qvCalverin::COMPLEX_EFFECT_TYPE>;

        // A multi-pass effect whose destructor erases the effects it made through the registry, as the depth
        // of field erases its blurs.
        class OwningEffect : public ComplexEffect
        {
        public:
            OwningEffect(const qvMemory::StringView& name, qvCalverin::COMPLEX_EFFECT_TYPE type)
            : ComplexEffect(name)
            , _type(type)
            {
            }
            // Every fake runs this, so the part also asks for its own name to be erased while it
            // is being destroyed. With no owner set, destruction leaves the registry alone.
            ~OwningEffect() override
            {
                if (owner != nullptr)
                    owner->erase(partName.c_str());
            }
            qvCalverin::COMPLEX_EFFECT_TYPE getType() const override { return _type; }
            // Fails in this test because no compositor node is ever given to the effect.
            bool load() override { return getCompositorNode() != nullptr; }
            void unload() override {}
            qvMemory::String shaderName() const { return _getShaderName(); }

            // Static because the registry creates effects through functions that receive just a
            // name, which leaves no way to hand these over per object.
            static inline Registry* owner = nullptr;
            static inline std::string partName;
            static inline int destroyed = 0;

        private:
            qvCalverin::COMPLEX_EFFECT_TYPE _type;
        };

        // Its destructor body runs before the base's, so an effect is counted before it calls back
        // into the registry.
        struct Counted : OwningEffect
        {
            using OwningEffect::OwningEffect;
            ~Counted() override { ++destroyed; }
        };

        // The registry owns what the makers return: the test deletes nothing, yet expects both
        // effects destroyed.
        ComplexEffect* makeBlur(const qvMemory::StringView& name) { return new Counted(name, qvCalverin::BLUR); }
        ComplexEffect* makeDof(const qvMemory::StringView& name) { return new Counted(name, qvCalverin::DOF); }

        const Registry::Kind KINDS[] = {{qvCalverin::BLUR, &makeBlur}, {qvCalverin::DOF, &makeDof}};
    }

    TEST_F(CalverinTest, ComplexEffectsKeepTheirNamesOnAClashAndMayEraseEachOtherWhileTheRegistryEmpties)
    {
        // The counter outlives a test run, so repeating the test in one process would otherwise
        // start from 2.
        OwningEffect::destroyed = 0;
        {
            // Lives in this inner block so that its destructor runs before the final count. The
            // two texts reappear in the log: "effect" as the noun in messages, "EffectManager" as
            // their source.
            Registry registry(KINDS, "effect", "EffectManager", &qvCalverin::ComplexEffectTypeUtils::enumToString);
            ComplexEffect* blur = registry.createOrRetrieve("part", qvCalverin::BLUR);
            ASSERT_NE(blur, nullptr);
            EXPECT_EQ(blur->getName(), "part");
            EXPECT_EQ(static_cast<OwningEffect*>(blur)->shaderName(), "QUENVAR_COMPLEX_EFFECT_part");
            EXPECT_FALSE(blur->load()) << "no compositor node";
            // A taken name with another type is refused rather than replaced; the later
            // get("part") shows that the blur is still there.
            EXPECT_EQ(registry.createOrRetrieve("part", qvCalverin::DOF), nullptr);
            ComplexEffect* dof = registry.createOrRetrieve("dof", qvCalverin::DOF);
            registry.rename("dof", "part");
            EXPECT_EQ(dof->getName(), "dof");
            EXPECT_EQ(registry.get("part"), blur);
            // A free name is accepted and moves both the registry's key and the effect's own name,
            // without a log line.
            registry.rename("dof", "focus");
            EXPECT_EQ(registry.get("focus"), dof);
            EXPECT_EQ(dof->getName(), "focus");
            EXPECT_EQ(calverinLog.messagesFrom("EffectManager"),
                      (std::vector<std::string>{"Requesting effect 'part' as DOF but it already exists as BLUR. "
                                                "Preventing override and returning nullptr.",
                                                "Could not rename effect 'dof' to 'part': another effect has that "
                                                "name. Both effects keep their names."}));
            // Whichever goes first, the depth of field's erase of its part meets the emptied registry.
            OwningEffect::owner = &registry;
            OwningEffect::partName = "part";
        }
        // The registry is gone by now, and a fake destroyed later would call through a dangling
        // pointer.
        OwningEffect::owner = nullptr;
        // Fewer than 2 would mean that an effect leaked when the registry emptied.
        EXPECT_EQ(OwningEffect::destroyed, 2);
    }
}
