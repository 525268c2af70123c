#include <QuenvarCalverin/EffectManager.h>

#include <QuenvarCalverin/AtmosphereEffect.h>
#include <QuenvarCalverin/FilmGrainEffect.h>
#include <QuenvarCalverin/FxaaEffect.h>
#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarCalverin/SsaoEffect.h>
#include <QuenvarCalverin/TextureCopyEffect.h>
#include <QuenvarCalverin/ToneMappingEffect.h>

QV_DEFINE_SINGLETON(qvCalverin::EffectManager);

namespace qvCalverin
{
    namespace
    {
        template <class E>
        Effect* makeEffect(const qvMemory::StringView& name)
        {
            Effect* effect = new E();
            effect->setName(name);
            return effect;
        }

        // The kinds the library makes; each effect adds its row.
        const TypedRegistry<Effect, EFFECT_TYPE>::Kind EFFECT_KINDS[] = {
            {ATMOSPHERE, &makeEffect<AtmosphereEffect>},
            {FILM_GRAIN, &makeEffect<FilmGrainEffect>},
            {FXAA, &makeEffect<FxaaEffect>},
            {IMAGE_ENVIRONMENT, &makeEffect<ImageEnvironmentEffect>},
            {SSAO, &makeEffect<SsaoEffect>},
            {TEXTURE_COPY, &makeEffect<TextureCopyEffect>},
            {TONE_MAPPING, &makeEffect<ToneMappingEffect>},
        };

        // Destroyed after the effects, in the order atmosphere, atmosphere LUT, film grain, FXAA, image
        // environment, SSAO, texture copy, tone mapping; each family adds itself at its place.
        void (*const TRACKER_KILLS[])() = {
            &AtmosphereProgramTracker::kill,
            &AtmosphereLutProgramTracker::kill,
            &FilmGrainProgramTracker::kill,
            &FxaaProgramTracker::kill,
            &ImageEnvironmentProgramTracker::kill,
            &SsaoProgramTracker::kill,
            &TextureCopyProgramTracker::kill,
            &ToneMappingProgramTracker::kill,
        };
    }

    EffectManager::EffectManager() : _effects(EFFECT_KINDS, "effect", "EffectManager", &EffectTypeUtils::enumToString)
    {
    }

    EffectManager::~EffectManager()
    {
        _effects.clear();
        for (void (*kill)() : TRACKER_KILLS)
            kill();
    }
}
