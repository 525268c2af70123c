#pragma once

#include <QuenvarCalverin/ProgramTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarCalverin/SimpleEffect.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class Texture;
}

namespace qvCalverin
{
    struct FilmGrainEffectInfo
    {
        // Not read when the grain is blended into the target.
        qvGraphics::Texture* _sourceTexture = nullptr;
        // Not clamped.
        float _strength = 0.15f;
        bool _blendGrainInTarget = false;
        bool _rgbNoise = false;
    };

    // One bit per flag; texture and strength leave the program alone.
    struct FilmGrainProgramIdGenerator
    {
        uint64_t operator()(const FilmGrainEffectInfo& info) const
        {
            return (info._blendGrainInTarget ? 1u : 0u) | (info._rgbNoise ? 2u : 0u);
        }
    };

    inline constexpr char FILM_GRAIN_PROGRAM_PREFIX[] = "QUENVAR_FILM_GRAIN_PROGRAM_";

    using FilmGrainProgramTracker =
        SharedProgramTracker<ProgramTracker<FilmGrainEffectInfo, FilmGrainProgramIdGenerator,
                                            PrefixedProgramName<FILM_GRAIN_PROGRAM_PREFIX>>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::FilmGrainProgramTracker);

namespace qvCalverin
{
    // Animated noise proportional to the image, like the grain of film: the source plus grain, or the grain
    // alone for a blend state prepared by FilmGrainEffectUtils to fold into the target. Strength and source
    // reach the loaded shader at once; the two flags need a load.
    class QV_CALVERIN_API FilmGrainEffect : public SimpleEffect<FilmGrainEffectInfo, FilmGrainProgramTracker>
    {
    public:
        FilmGrainEffect() = default;
        ~FilmGrainEffect() override;

        EFFECT_TYPE getType() const override { return FILM_GRAIN; }

        qvGraphics::Texture* getSourceTexture() const { return _currentInfo._sourceTexture; }
        void setSourceTexture(qvGraphics::Texture* texture);
        float getStrength() const { return _currentInfo._strength; }
        void setStrength(float strength);
        bool getRgbNoise() const { return _currentInfo._rgbNoise; }
        void setRgbNoise(bool rgbNoise) { _currentInfo._rgbNoise = rgbNoise; }
        bool getBlendGrainInTarget() const { return _currentInfo._blendGrainInTarget; }
        void setBlendGrainInTarget(bool blend) { _currentInfo._blendGrainInTarget = blend; }

        // Shared by every film grain effect and not hidden.
        static constexpr const char* OWN_SAMPLER = "CALVERIN_FILM_GRAIN_SAMPLER";
        // The period of the grain's animation.
        static constexpr unsigned int TIME_MODULO_MS = 500;

    protected:
        void _fillSources(qvGraphics::ProgramSourcesHolder& sources) const override;
        bool _bindShader(qvGraphics::Shader& shader) override;
        const char* _kindWords() const override { return "film grain"; }
        const char* _logSource() const override { return "FilmGrainEffect"; }
    };
}
