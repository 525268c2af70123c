#pragma once

#include <QuenvarCalverin/HablesCurve.h>
#include <QuenvarCalverin/ProgramTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarCalverin/SimpleEffect.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class Texture;
}

namespace qvCalverin
{
    // What selects the program: the operator (exactly one flag set) and whether it acts on luminance.
    struct ToneMappingEffectInfo
    {
        qvGraphics::Texture* _sourceTexture = nullptr;
        bool _useLuminance = true;
        bool _reinhardUsed = true;
        bool _hablesUsed = false;
        bool _acesUsed = false;
    };

    // Reinhard 1, Hable 2, ACES 4, luminance 8, combined.
    struct ToneMappingProgramIdGenerator
    {
        uint64_t operator()(const ToneMappingEffectInfo& info) const
        {
            return (info._reinhardUsed ? 1u : 0u) | (info._hablesUsed ? 2u : 0u) | (info._acesUsed ? 4u : 0u) |
                   (info._useLuminance ? 8u : 0u);
        }
    };

    inline constexpr char TONE_MAPPING_PROGRAM_PREFIX[] = "QUENVAR_TONE_PROGRAM_";

    using ToneMappingProgramTracker =
        SharedProgramTracker<ProgramTracker<ToneMappingEffectInfo, ToneMappingProgramIdGenerator,
                                            PrefixedProgramName<TONE_MAPPING_PROGRAM_PREFIX>>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::ToneMappingProgramTracker);

namespace qvCalverin
{
    // Maps a high-dynamic-range image to display range: extended Reinhard with a maximum white, the Hable
    // curve from six parameters, or an ACES fit with a look transform. The operator's parameters reach the
    // loaded shader at once when it is of that operator; another operator or the luminance option needs a load.
    class QV_CALVERIN_API ToneMappingEffect
    : public SimpleEffect<ToneMappingEffectInfo, ToneMappingProgramTracker>
    {
    public:
        ToneMappingEffect() = default;
        ~ToneMappingEffect() override;

        EFFECT_TYPE getType() const override { return TONE_MAPPING; }

        qvGraphics::Texture* getSourceTexture() const { return _currentInfo._sourceTexture; }
        void setSourceTexture(qvGraphics::Texture* texture);

        // Each selects its operator, clearing the other two, and keeps its parameter.
        void setAsReinhard(const qvMaths::Vector& maximumWhite);
        void setAsHables(const ToneMappingHablesCurveDescriptor& descriptor);
        void setAsAces(const qvMaths::Matrix& lookTransform);
        void setUseLuminance(bool useLuminance) { _currentInfo._useLuminance = useLuminance; }
        bool getUseLuminance() const { return _currentInfo._useLuminance; }

        bool getReinhardUsed() const { return _currentInfo._reinhardUsed; }
        bool getHablesUsed() const { return _currentInfo._hablesUsed; }
        bool getAcesUsed() const { return _currentInfo._acesUsed; }
        // Kept while another operator is selected.
        const qvMaths::Vector& getReinhardMaxWhite() const { return _reinhardMaxWhite; }
        const ToneMappingHablesCurveDescriptor& getHablesDescriptor() const { return _hablesDescriptor; }
        const qvMaths::Matrix& getAcesLookTransform() const { return _acesLookTransform; }

        static constexpr const char* OWN_SAMPLER = "CALVERIN_TONE_MAPPING_SAMPLER";

    protected:
        void _fillSources(qvGraphics::ProgramSourcesHolder& sources) const override;
        bool _bindShader(qvGraphics::Shader& shader) override;
        const char* _kindWords() const override { return "tone mapping"; }
        const char* _logSource() const override { return "ToneMappingEffect"; }

    private:
        void _selectOperator(bool reinhard, bool hables, bool aces);
        // The loaded shader's buffer of the operator's values, when it is loaded.
        qvGraphics::ConstantBuffer* _liveBuffer() const;
        void _writeLookTransform(qvGraphics::ConstantBuffer& buffer) const;

        qvMaths::Vector _reinhardMaxWhite = qvMaths::Vector(2.0f, 2.0f, 2.0f, 1.0f);
        ToneMappingHablesCurveDescriptor _hablesDescriptor;
        qvMaths::Matrix _acesLookTransform;
    };
}
