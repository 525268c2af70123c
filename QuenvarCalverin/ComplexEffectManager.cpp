/*
 * Gives the registry of multi-pass effects its table of kinds, where each type is paired with a
 * function that constructs it, and tears the registry down in a fixed order.
 */
#include <QuenvarCalverin/ComplexEffectManager.h>

#include <QuenvarCalverin/BlurComplexEffect.h>
#include <QuenvarCalverin/DofComplexEffect.h>

#include <array>

QV_DEFINE_SINGLETON(qvCalverin::ComplexEffectManager);

namespace qvCalverin
{
    namespace
    {
        using Registry = TypedRegistry<ComplexEffect, COMPLEX_EFFECT_TYPE>;

        template <class E>
        ComplexEffect* makeComplexEffect(const qvMemory::StringView& name)
        {
            return new E(name);
        }

        // The kinds the library makes, each receiving its name through its constructor.
        const std::array<Registry::Kind, 2> COMPLEX_EFFECT_KINDS{{
            {BLUR, &makeComplexEffect<BlurComplexEffect>},
            {DOF, &makeComplexEffect<DofComplexEffect>},
        }};

        // Destroyed after the effects, in the order blur, depth of field.
        const std::array<void (*)(), 2> COMPLEX_TRACKER_KILLS{&BlurProgramsTracker::kill, &DofProgramsTracker::kill};
    }

    ComplexEffectManager::ComplexEffectManager()
    : _effects(COMPLEX_EFFECT_KINDS.data(), COMPLEX_EFFECT_KINDS.size(), "effect", "EffectManager",
               &ComplexEffectTypeUtils::enumToString)
    {
    }

    ComplexEffectManager::~ComplexEffectManager()
    {
        // The effects must go first: a depth of field that still holds programs returns them to
        // its tracker through unload() in its destructor. With the tracker killed earlier, that
        // release would be skipped.
        _effects.clear();
        for (void (*kill)() : COMPLEX_TRACKER_KILLS)
            kill();
    }
}
