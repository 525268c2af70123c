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
    // The quality presets: the number of edge-search steps and their lengths. Any value past the last counts
    // as the last.
    enum FXAA_PRESET : uint32_t
    {
        FXAA_PRESET_10 = 0,
        FXAA_PRESET_11 = 1,
        FXAA_PRESET_12 = 2,
        FXAA_PRESET_13 = 3,
        FXAA_PRESET_14 = 4,
        FXAA_PRESET_15 = 5,
        FXAA_PRESET_20 = 6,
        FXAA_PRESET_21 = 7,
        FXAA_PRESET_22 = 8,
        FXAA_PRESET_23 = 9,
        FXAA_PRESET_24 = 10,
        FXAA_PRESET_25 = 11,
        FXAA_PRESET_26 = 12,
        FXAA_PRESET_27 = 13,
        FXAA_PRESET_28 = 14,
        FXAA_PRESET_29 = 15,
        FXAA_PRESET_39 = 16
    };

    // The preset as the program sees it: values outside the table are the last preset.
    inline uint32_t effectivePreset(FXAA_PRESET preset) { return preset > FXAA_PRESET_39 ? FXAA_PRESET_39 : preset; }
    // The "QUALITY_PRESET" value of a preset: "10" to "29", "39" for the last and anything beyond.
    QV_CALVERIN_API const char* fxaaQualityPresetName(FXAA_PRESET preset);

    struct FxaaEffectInfo
    {
        qvGraphics::Texture* _sourceTexture = nullptr;
        // Stored as the shader reads them: 0.05 + 0.35 x the user's contrast, 0.03 + 0.06 x the luminance.
        float _minContrast = 0.25f;
        float _minLuminance = 0.0625f;
        float _smoothingStrength = 0.75f;
        FXAA_PRESET _preset = FXAA_PRESET_12;
        bool _lumaFromGreenOnly = false;
    };

    // The preset as compiled, so that two values compiled alike share a program and no raw value reaches the
    // green-luma bit above the preset range.
    struct FxaaProgramIdGenerator
    {
        static constexpr uint64_t GREEN_LUMA_BIT = 1u << 5;
        uint64_t operator()(const FxaaEffectInfo& info) const
        {
            return effectivePreset(info._preset) | (info._lumaFromGreenOnly ? GREEN_LUMA_BIT : 0u);
        }
    };

    inline constexpr char FXAA_PROGRAM_PREFIX[] = "QUENVAR_FXAA_PROGRAM_";

    using FxaaProgramTracker = SharedProgramTracker<
        ProgramTracker<FxaaEffectInfo, FxaaProgramIdGenerator, PrefixedProgramName<FXAA_PROGRAM_PREFIX>>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::FxaaProgramTracker);

namespace qvCalverin
{
    // Fast approximate anti-aliasing of a gamma-encoded image: finds contrast edges from luma, searches along
    // each for its ends and resamples across it, plus a sub-pixel blend. Thresholds, smoothing and source reach
    // the loaded shader at once; the preset and the luma source need a load.
    class QV_CALVERIN_API FxaaEffect : public SimpleEffect<FxaaEffectInfo, FxaaProgramTracker>
    {
    public:
        FxaaEffect() = default;
        ~FxaaEffect() override;

        EFFECT_TYPE getType() const override { return FXAA; }

        qvGraphics::Texture* getSourceTexture() const { return _currentInfo._sourceTexture; }
        void setSourceTexture(qvGraphics::Texture* texture);
        // Both thresholds and the smoothing take 0 to 1 (clamped).
        float getMinContrast() const;
        void setMinContrast(float contrast);
        float getMinLuminance() const;
        void setMinLuminance(float luminance);
        float getSmoothingStrength() const { return _currentInfo._smoothingStrength; }
        void setSmoothingStrength(float strength);
        FXAA_PRESET getPreset() const { return _currentInfo._preset; }
        void setPreset(FXAA_PRESET preset) { _currentInfo._preset = preset; }
        bool getLuminanceAsGreenChannelOnly() const { return _currentInfo._lumaFromGreenOnly; }
        void setLuminanceAsGreenChannelOnly(bool greenOnly) { _currentInfo._lumaFromGreenOnly = greenOnly; }

        // Shared by every FXAA effect and not hidden.
        static constexpr const char* OWN_SAMPLER = "CALVERIN_FXAA_SAMPLER";

    protected:
        void _fillSources(qvGraphics::ProgramSourcesHolder& sources) const override;
        bool _bindShader(qvGraphics::Shader& shader) override;
        const char* _kindWords() const override { return "fxaa"; }
        const char* _logSource() const override { return "FxaaEffect"; }

    private:
        // Slot 0 again from the current thresholds and smoothing.
        void _writeThresholds() const;
    };
}
