#include <QuenvarCalverin/ComplexEffectManager.h>

#include <array>

QV_DEFINE_SINGLETON(qvCalverin::ComplexEffectManager);

namespace qvCalverin
{
    namespace
    {
        using Registry = TypedRegistry<ComplexEffect, COMPLEX_EFFECT_TYPE>;

        // The kinds the library makes, each receiving its name through its constructor; each complex effect
        // adds its row, and until then its type is an unknown one.
        const std::array<Registry::Kind, 0> COMPLEX_EFFECT_KINDS{};

        // Destroyed after the effects, in the order blur, depth of field; each family adds itself.
        const std::array<void (*)(), 0> TRACKER_KILLS{};
    }

    ComplexEffectManager::ComplexEffectManager()
    : _effects(COMPLEX_EFFECT_KINDS.data(), COMPLEX_EFFECT_KINDS.size(), "effect", "EffectManager",
               &ComplexEffectTypeUtils::enumToString)
    {
    }

    ComplexEffectManager::~ComplexEffectManager()
    {
        _effects.clear();
        for (void (*kill)() : TRACKER_KILLS)
            kill();
    }
}
