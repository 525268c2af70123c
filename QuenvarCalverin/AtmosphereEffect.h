#pragma once

#include <QuenvarCalverin/ProgramTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarCalverin/SimpleEffect.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>

namespace qvGraphics
{
    class Camera;
    class Texture;
}

namespace qvCalverin
{
    // Percentage-closer filtering of an effect's shadow-map lookups; any other value filters nothing.
    enum SHADOW_MAP_PCF : uint32_t
    {
        SHADOW_MAP_PCF_NONE = 0,
        SHADOW_MAP_PCF_4_TAP = 1,
        SHADOW_MAP_PCF_9_TAP = 2,
        SHADOW_MAP_PCF_16_TAP = 3
    };

    // Coefficients are per kilometre of the shading's units as the user gives them (scattering of the order
    // of 1e-3 per metre); the shader receives them divided by 1000.
    struct AtmosphereEffectInfo
    {
        qvGraphics::Texture* _sourceColorTexture = nullptr;
        qvGraphics::Texture* _sourceDepthTexture = nullptr;
        qvGraphics::Texture* _shadowTexture = nullptr;
        qvGraphics::Camera* _shadowCamera = nullptr;
        qvMaths::Vector _sunPosition = qvMaths::Vector(0.0f, 1.0f, 0.0f);
        qvMaths::Vector _planetAlbedo = qvMaths::Vector(0.1f, 0.1f, 0.1f);
        qvMaths::Vector _rayleighScattering = qvMaths::Vector(5.802f, 13.558f, 33.1f);
        qvMaths::Vector _rayleighExtinction = qvMaths::Vector(5.802f, 13.558f, 33.1f);
        qvMaths::Vector _rayleighAbsorb = qvMaths::Vector(0.0f, 0.0f, 0.0f);
        qvMaths::Vector _mieScattering = qvMaths::Vector(3.996f, 3.996f, 3.996f);
        qvMaths::Vector _mieExtinction = qvMaths::Vector(8.396f, 8.396f, 8.396f);
        qvMaths::Vector _mieAbsorb = qvMaths::Vector(4.4f, 4.4f, 4.4f);
        qvMaths::Vector _ozoneScattering = qvMaths::Vector(0.0f, 0.0f, 0.0f);
        qvMaths::Vector _ozoneExtinction = qvMaths::Vector(0.65f, 1.881f, 0.085f);
        qvMaths::Vector _ozoneAbsorb = qvMaths::Vector(0.65f, 1.881f, 0.085f);
        float _mieG = 0.8f;
        float _rayleighHeightDensityFactor = 1.0f;
        float _mieHeightDensityFactor = 1.0f;
        float _ozoneHeightDensityFactor = 1.0f;
        float _distanceFactor = 1.0f;
        float _sunIlluminanceFactor = 5.0f;
        // Degrees.
        float _sunAngularRadius = 0.545f;
        uint32_t _sunTransmittanceSampleCount = 40;
        uint32_t _multiScatteringSphereSampleCount = 8;
        uint32_t _multiScatteringMarchSampleCount = 20;
        uint32_t _raymarchSampleCount = 32;
        uint32_t _sunTransmittanceLutWidth = 256;
        uint32_t _sunTransmittanceLutHeight = 64;
        uint32_t _multiScatteringLutWidth = 64;
        uint32_t _multiScatteringLutHeight = 64;
        SHADOW_MAP_PCF _shadowSamplingMethod = SHADOW_MAP_PCF_9_TAP;
        // Negative: the shadow-map function's own bias.
        float _shadowDepthBias = -1.0f;
        bool _shadowDebug = false;
        bool _useHalfFloatForLuts = false;

        // Visibility shadows need both the map and the camera that rendered it.
        bool usesShadows() const { return _shadowTexture != nullptr && _shadowCamera != nullptr; }
    };

    // Bits: source depth 0, visibility shadows 1, then with shadows the method (2 to 4) and the debug flag
    // (5); the source colour 6. With shadows the bias is hashed in; the ray-march count always is.
    struct QV_CALVERIN_API AtmosphereProgramIdGenerator
    {
        static constexpr uint64_t SOURCE_COLOR_BIT = 1u << 6;
        uint64_t operator()(const AtmosphereEffectInfo& info) const;
    };

    // The three sample counts of the tables.
    struct QV_CALVERIN_API AtmosphereLutProgramIdGenerator
    {
        uint64_t operator()(const AtmosphereEffectInfo& info) const;
    };

    // The table program's constant buffer that holds what it renders.
    inline constexpr unsigned int ATMOSPHERE_LUT_BUFFER = 3;

    inline constexpr char ATMOSPHERE_PROGRAM_PREFIX[] = "QUENVAR_ATMOSPHERE_PROGRAM_";
    inline constexpr char ATMOSPHERE_LUT_PROGRAM_PREFIX[] = "QUENVAR_ATMOSPHERE_LUT_PROGRAM_";
    using AtmosphereProgramNameGenerator = PrefixedProgramName<ATMOSPHERE_PROGRAM_PREFIX>;
    using AtmosphereLutProgramNameGenerator = PrefixedProgramName<ATMOSPHERE_LUT_PROGRAM_PREFIX>;

    using AtmosphereProgramTracker = SharedProgramTracker<
        ProgramTracker<AtmosphereEffectInfo, AtmosphereProgramIdGenerator, AtmosphereProgramNameGenerator>>;
    using AtmosphereLutProgramTracker = SharedProgramTracker<
        ProgramTracker<AtmosphereEffectInfo, AtmosphereLutProgramIdGenerator, AtmosphereLutProgramNameGenerator>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::AtmosphereProgramTracker);
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::AtmosphereLutProgramTracker);

namespace qvCalverin
{
    // The sky and aerial perspective of a planet's atmosphere as a full-screen pass: each pixel's view ray is
    // marched through Rayleigh, Mie and ozone layers, over an optional source colour and depth and optionally
    // shadowed. Two look-up tables of its own (the sun's transmittance, the multiple scattering) are rendered
    // by a second program at every load and refresh. Coefficients, factors and the sun reach the loaded
    // shader at once, the tables only at the next refresh; sample counts and shadow options need a load.
    class QV_CALVERIN_API AtmosphereEffect : public SimpleEffect<AtmosphereEffectInfo, AtmosphereProgramTracker>
    {
    public:
        AtmosphereEffect() = default;
        // Unloads and erases both shaders; the tables stay with the texture manager.
        ~AtmosphereEffect() override;

        EFFECT_TYPE getType() const override { return ATMOSPHERE; }

        // Both tables again from the current settings, at their current sizes and format; false when the
        // effect was never loaded or a table could not be made (the other one is still rendered).
        bool refreshLuts();
        // Null before the first load.
        qvGraphics::Texture* getSunTransmittanceLut() const { return _sunTransmittanceLut; }
        qvGraphics::Texture* getMultiScatteringLut() const { return _multiScatteringLut; }
        qvGraphics::Shader* getLutShader() const { return _lutShader; }

        // Rebound at once when the loaded shader reads that texture; otherwise from the next load.
        qvGraphics::Texture* getSourceColorTexture() const { return _currentInfo._sourceColorTexture; }
        void setSourceColorTexture(qvGraphics::Texture* texture) { _rebind(&Info::_sourceColorTexture, texture, 0); }
        qvGraphics::Texture* getSourceDepthTexture() const { return _currentInfo._sourceDepthTexture; }
        void setSourceDepthTexture(qvGraphics::Texture* texture) { _rebind(&Info::_sourceDepthTexture, texture, 1); }
        void setShadowSource(qvGraphics::Texture* texture, qvGraphics::Camera* camera);

        qvMaths::Vector getSunPosition() const { return _currentInfo._sunPosition; }
        void setSunPosition(const qvMaths::Vector& position);

        qvMaths::Vector getPlanetAlbedo() const { return _currentInfo._planetAlbedo; }
        void setPlanetAlbedo(const qvMaths::Vector& value) { _setMedium(&Info::_planetAlbedo, value); }
        qvMaths::Vector getRayleighScattering() const { return _currentInfo._rayleighScattering; }
        void setRayleighScattering(const qvMaths::Vector& value) { _setMedium(&Info::_rayleighScattering, value); }
        qvMaths::Vector getRayleighExtinction() const { return _currentInfo._rayleighExtinction; }
        void setRayleighExtinction(const qvMaths::Vector& value) { _setMedium(&Info::_rayleighExtinction, value); }
        qvMaths::Vector getRayleighAbsorb() const { return _currentInfo._rayleighAbsorb; }
        void setRayleighAbsorb(const qvMaths::Vector& value) { _setMedium(&Info::_rayleighAbsorb, value); }
        qvMaths::Vector getMieScattering() const { return _currentInfo._mieScattering; }
        void setMieScattering(const qvMaths::Vector& value) { _setMedium(&Info::_mieScattering, value); }
        qvMaths::Vector getMieExtinction() const { return _currentInfo._mieExtinction; }
        void setMieExtinction(const qvMaths::Vector& value) { _setMedium(&Info::_mieExtinction, value); }
        qvMaths::Vector getMieAbsorb() const { return _currentInfo._mieAbsorb; }
        void setMieAbsorb(const qvMaths::Vector& value) { _setMedium(&Info::_mieAbsorb, value); }
        qvMaths::Vector getOzoneScattering() const { return _currentInfo._ozoneScattering; }
        void setOzoneScattering(const qvMaths::Vector& value) { _setMedium(&Info::_ozoneScattering, value); }
        qvMaths::Vector getOzoneExtinction() const { return _currentInfo._ozoneExtinction; }
        void setOzoneExtinction(const qvMaths::Vector& value) { _setMedium(&Info::_ozoneExtinction, value); }
        qvMaths::Vector getOzoneAbsorb() const { return _currentInfo._ozoneAbsorb; }
        void setOzoneAbsorb(const qvMaths::Vector& value) { _setMedium(&Info::_ozoneAbsorb, value); }
        float getMieG() const { return _currentInfo._mieG; }
        void setMieG(float value) { _setMedium(&Info::_mieG, value); }
        float getRayleighHeightDensityFactor() const { return _currentInfo._rayleighHeightDensityFactor; }
        void setRayleighHeightDensityFactor(float value) { _setMedium(&Info::_rayleighHeightDensityFactor, value); }
        float getMieHeightDensityFactor() const { return _currentInfo._mieHeightDensityFactor; }
        void setMieHeightDensityFactor(float value) { _setMedium(&Info::_mieHeightDensityFactor, value); }
        float getOzoneHeighthDensityFactor() const { return _currentInfo._ozoneHeightDensityFactor; }
        void setOzoneHeightDensityFactor(float value) { _setMedium(&Info::_ozoneHeightDensityFactor, value); }
        // Scales the distances to the source depth and to the ground.
        void setDistanceFactor(float value) { _setMedium(&Info::_distanceFactor, value); }
        float getSunIlluminanceFactor() const { return _currentInfo._sunIlluminanceFactor; }
        void setSunIlluminanceFactor(float value) { _setMedium(&Info::_sunIlluminanceFactor, value); }
        // Degrees.
        float getSunAngularRadius() const { return _currentInfo._sunAngularRadius; }
        void setSunAngularRadius(float value) { _setMedium(&Info::_sunAngularRadius, value); }

        // From the next load: program defines.
        uint32_t getSunLutSampleCount() const { return _currentInfo._sunTransmittanceSampleCount; }
        void setSunTransmittanceLutSampleCount(uint32_t count) { _currentInfo._sunTransmittanceSampleCount = count; }
        uint32_t getMultiScatteringLutSphereSampleCount() const
        {
            return _currentInfo._multiScatteringSphereSampleCount;
        }
        void setMultiScatteringLutSphereSampleCount(uint32_t count)
        {
            _currentInfo._multiScatteringSphereSampleCount = count;
        }
        uint32_t getMultiScatteringLutMarchSampleCount() const { return _currentInfo._multiScatteringMarchSampleCount; }
        void setMultiScatteringLutMarchSampleCount(uint32_t count)
        {
            _currentInfo._multiScatteringMarchSampleCount = count;
        }
        uint32_t getRaymarchSampleCount() const { return _currentInfo._raymarchSampleCount; }
        void setRaymarchSampleCount(uint32_t count) { _currentInfo._raymarchSampleCount = count; }
        SHADOW_MAP_PCF getShadowSamplingMethod() const { return _currentInfo._shadowSamplingMethod; }
        void setShadowSamplingMethod(SHADOW_MAP_PCF method) { _currentInfo._shadowSamplingMethod = method; }
        float getShadowDepthBias() const { return _currentInfo._shadowDepthBias; }
        void setShadowDepthBias(float bias) { _currentInfo._shadowDepthBias = bias; }
        bool getShadowDebug() const { return _currentInfo._shadowDebug; }
        void setShadowDebug(bool debug) { _currentInfo._shadowDebug = debug; }

        // From the next refresh or load.
        uint32_t getSunTransmittanceLutWidth() const { return _currentInfo._sunTransmittanceLutWidth; }
        void setSunTransmittanceLutWidth(uint32_t width) { _currentInfo._sunTransmittanceLutWidth = width; }
        uint32_t getSunTransmittanceLutHeight() const { return _currentInfo._sunTransmittanceLutHeight; }
        void setSunTransmittanceLutHeight(uint32_t height) { _currentInfo._sunTransmittanceLutHeight = height; }
        uint32_t getMultiScatteringLutWidth() const { return _currentInfo._multiScatteringLutWidth; }
        void setMultiScatteringLutWidth(uint32_t width) { _currentInfo._multiScatteringLutWidth = width; }
        uint32_t getMultiScatteringLutHeight() const { return _currentInfo._multiScatteringLutHeight; }
        void setMultiScatteringLutHeight(uint32_t height) { _currentInfo._multiScatteringLutHeight = height; }
        bool getUseHalfFloatForLuts() const { return _currentInfo._useHalfFloatForLuts; }
        void setUseHalfFloatForLuts(bool useHalfFloat) { _currentInfo._useHalfFloatForLuts = useHalfFloat; }

        static constexpr const char* DEPTH_SAMPLER = "QV_ATMOSPHERE_DEPTH_SAMPLER";
        static constexpr const char* LUT_SAMPLER = "QV_ATMOSPHERE_LUT_SAMPLER";
        static constexpr const char* SHADOW_SAMPLER = "QV_ATMOSPHERE_SHADOW_SAMPLER";
        static constexpr const char* LUT_GENERATOR = "QV_ATMOSHPERE_LUT_GENERATOR";

    protected:
        void _fillSources(qvGraphics::ProgramSourcesHolder& sources) const override;
        bool _bindShader(qvGraphics::Shader& shader) override;
        const char* _kindWords() const override { return "atmosphere complex"; }
        const char* _logSource() const override { return "AtmosphereEffect"; }
        bool _acquireMorePrograms() override;
        bool _loadMore() override;
        void _unloadMore() override;

    private:
        using Info = AtmosphereEffectInfo;

        // The texture rebinding group: stored, and bound at the slot when the loaded shader reads that field.
        void _rebind(qvGraphics::Texture* Info::*field, qvGraphics::Texture* texture, unsigned int slot);
        // The atmosphere refill group: stored, and the loaded shader's medium constants written again.
        template <class T>
        void _setMedium(T Info::*field, const T& value)
        {
            _currentInfo.*field = value;
            _refillAtmosphereConstants(_shader);
        }

        // Both do nothing for a null or unloaded shader; neither adds slots to a buffer that has some.
        void _refillPixelConstants(qvGraphics::Shader* shader) const;
        void _refillAtmosphereConstants(qvGraphics::Shader* shader) const;
        // The buffers both shaders share: vertex corners (0), camera and sun (1), medium (2).
        void _bindSharedConstants(qvGraphics::Shader& shader) const;
        bool _prepareLutShader();
        void _createLutTextures();

        void _renameOwned(const qvMemory::String& oldName) override;

        qvGraphics::Program* _lutProgram = nullptr;
        qvGraphics::Shader* _lutShader = nullptr;
        qvGraphics::Texture* _sunTransmittanceLut = nullptr;
        qvGraphics::Texture* _multiScatteringLut = nullptr;
    };
}
