/*
 * Declares a material that keeps two copies of its settings: the current ones, which the property
 * getters read and the file stores, and the loaded ones, which describe the program and shader now
 * held. Loading copies the first into the second, so between a setter call and the next load the
 * two may differ. The program is shared through a tracker, while the shader constants belong to
 * this material alone. The simple setters only write the current settings; the ones defined out of
 * line may also update a loaded shader.
 */
#pragma once

#include <QuenvarCalverin/Material.h>
#include <QuenvarCalverin/PbsMaterialInfo.h>

namespace qvGraphics
{
    // A declaration is enough here, because the header only stores and returns a pointer to the
    // program.
    class Program;
}

namespace qvCalverin
{
    // The physically based material. Its settings choose the features of a generated program, shared with
    // every material of equal settings through the physically based program tracker, and feed the constants
    // of its own shader. Setters change the settings at once and the loaded shader where it has a slot for
    // the change; everything else takes effect at the next load.
    class QV_CALVERIN_API PbsMaterial : public Material
    {
    public:
        PbsMaterial() = default;
        ~PbsMaterial() override;

        // Writes the current settings, so changes made since the last load are saved too.
        void exportClassToTree(qvExport::Node* node) override;
        // Overwrites only the settings that the node contains and does not load. Call load
        // afterwards for the imported textures, flags and names to reach the program and shader.
        void importClassFromTree(qvExport::Node* node) override;
        MATERIAL_TYPE getType() const override { return PBS; }
        // Always unloads first. False, after a log line, when the program or the shader cannot be made.
        bool load() override;
        // Can be called repeatedly: the program is released once and its pointer cleared, and the
        // settings are left alone, so load can follow at any time.
        void unload() override;

        // Null before the first load and after unload. A load that failed leaves it set, so test
        // the result of load rather than this pointer. The program may be in use by other
        // materials, so callers must neither delete nor alter it.
        qvGraphics::Program* getProgram() const { return _program; }
        // The settings the last load used.
        const PbsMaterialInfo& getLoadedSettings() const { return _loadedSettings; }

        // The attribute names come back as views into this material's own strings. Do not keep a
        // view across a call to the matching setter, an import or the end of the material.
        qvMemory::StringView getPositionAttributeName() const { return _currentSettings._positionAttributeName; }
        qvMemory::StringView getTexCoordAttributeName() const { return _currentSettings._texCoordAttributeName; }
        qvMemory::StringView getNormalAttributeName() const { return _currentSettings._normalAttributeName; }
        qvMemory::StringView getTangentAttributeName() const { return _currentSettings._tangentAttributeName; }
        qvMemory::StringView getBinormalAttributeName() const { return _currentSettings._binormalAttributeName; }
        // Colours, directions and factors are returned by value from the current settings, which
        // is not necessarily what the loaded shader holds.
        qvMaths::Vector getLightDirection() const { return _currentSettings._lightDirection; }
        qvMaths::Vector getLightColor() const { return _currentSettings._lightColor; }
        qvMaths::Vector getAlbedoColor() const { return _currentSettings._albedoColor; }
        qvMaths::Vector getSpecularColor() const { return _currentSettings._specularColor; }
        qvMaths::Vector getEmissiveColor() const { return _currentSettings._emissiveColor; }
        qvMaths::Vector getEnvironmentColor() const { return _currentSettings._environmentColor; }
        float getMetalness() const { return _currentSettings._metalness; }
        float getRoughnessGlossiness() const { return _currentSettings._roughnessGlossiness; }
        float getAlpha() const { return _currentSettings._alpha; }
        // A null texture means that the kind is described by its colour or factor alone. The
        // material holds plain pointers and does not delete textures when it unloads or is
        // destroyed.
        qvGraphics::Texture* getAlbedoTexture() const { return _currentSettings._albedoTexture; }
        qvGraphics::Texture* getSpecularTexture() const { return _currentSettings._specularTexture; }
        qvGraphics::Texture* getEmissiveTexture() const { return _currentSettings._emissiveTexture; }
        qvGraphics::Texture* getMetalnessTexture() const { return _currentSettings._metalnessTexture; }
        qvGraphics::Texture* getRoughnessGlossinessTexture() const
        {
            return _currentSettings._roughnessGlossinessTexture;
        }
        qvGraphics::Texture* getAlphaTexture() const { return _currentSettings._alphaTexture; }
        // Occlusion, normal map, irradiance and shadow map have no colour or factor to fall back
        // on, so a null pointer means that the kind is absent.
        qvGraphics::Texture* getOcclusionTexture() const { return _currentSettings._occlusionTexture; }
        qvGraphics::Texture* getNormalMapTexture() const { return _currentSettings._normalMapTexture; }
        qvGraphics::Texture* getEnvironmentTexture() const { return _currentSettings._environmentTexture; }
        qvGraphics::Texture* getIrradianceTexture() const { return _currentSettings._irradianceTexture; }
        qvGraphics::Texture* getShadowMapTexture() const { return _currentSettings._shadowMapTexture; }
        // The packing is kept even while the kind has no texture, but it is saved only together
        // with one.
        THREE_CHANNEL_PACK getAlbedoTextureChannels() const { return _currentSettings._albedoTextureChannels; }
        THREE_CHANNEL_PACK getSpecularTextureChannels() const { return _currentSettings._specularTextureChannels; }
        THREE_CHANNEL_PACK getEmissiveTextureChannels() const { return _currentSettings._emissiveTextureChannels; }
        THREE_CHANNEL_PACK getNormalMapTextureChannels() const { return _currentSettings._normalMapTextureChannels; }
        THREE_CHANNEL_PACK getEnvironmentTextureChannels() const
        {
            return _currentSettings._environmentTextureChannels;
        }
        THREE_CHANNEL_PACK getIrradianceTextureChannels() const { return _currentSettings._irradianceTextureChannels; }
        ONE_CHANNEL_PACK getMetalnessTextureChannels() const { return _currentSettings._metalnessTextureChannels; }
        ONE_CHANNEL_PACK getRoughnessGlossinessTextureChannels() const
        {
            return _currentSettings._roughnessGlossinessTextureChannels;
        }
        ONE_CHANNEL_PACK getAlphaTextureChannels() const { return _currentSettings._alphaTextureChannels; }
        ONE_CHANNEL_PACK getOcclusionTextureChannels() const { return _currentSettings._occlusionTextureChannels; }
        // Saved by name, and only when a shadow map texture is set as well.
        qvGraphics::Camera* getShadowMapCamera() const { return _currentSettings._shadowMapCamera; }
        // Refers to the current settings directly, so the values seen through it change with the
        // next setter call or import.
        const ShadowMapParameters& getShadowMapParameters() const { return _currentSettings._shadowMapParameters; }
        PBS_MODEL getPbsModel() const { return _currentSettings._pbsModel; }
        // Handed to countsAsCubeMap with the texture when load packs the slots. The answer is
        // stored in a separate field, so this getter returns the default and not the outcome.
        bool getEnvironmentTextureIsCubeByDefault() const
        {
            return _currentSettings._environmentTextureIsCubeByDefault;
        }
        bool getIrradianceTextureIsCubeByDefault() const { return _currentSettings._irradianceTextureIsCubeByDefault; }
        bool getReconstructBinormals() const { return _currentSettings._reconstructBinormals; }
        bool getMixAlbedoColorAndTexture() const { return _currentSettings._mixAlbedoColorAndTexture; }
        bool getMixSpecularColorAndTexture() const { return _currentSettings._mixSpecularColorAndTexture; }
        bool getMixEmissiveColorAndTexture() const { return _currentSettings._mixEmissiveColorAndTexture; }
        bool getMixMetalnessFactorAndTexture() const { return _currentSettings._mixMetalnessFactorAndTexture; }
        bool getMixRoughnessGlossinessFactorAndTexture() const
        {
            return _currentSettings._mixRoughnessGlossinessFactorAndTexture;
        }
        bool getMixEnvironmentColorAndTexture() const { return _currentSettings._mixEnvironmentColorAndTexture; }
        bool getMixAlphaFactorAndTexture() const { return _currentSettings._mixAlphaFactorAndTexture; }

        // Attribute names are only recorded here. The loaded program and shader keep the names
        // they were made with until the next load.
        void setPositionAttributeName(const qvMemory::StringView& name)
        {
            _currentSettings._positionAttributeName = name;
        }
        void setTexCoordAttributeName(const qvMemory::StringView& name)
        {
            _currentSettings._texCoordAttributeName = name;
        }
        void setNormalAttributeName(const qvMemory::StringView& name) { _currentSettings._normalAttributeName = name; }
        void setTangentAttributeName(const qvMemory::StringView& name)
        {
            _currentSettings._tangentAttributeName = name;
        }
        void setBinormalAttributeName(const qvMemory::StringView& name)
        {
            _currentSettings._binormalAttributeName = name;
        }

        // These take effect at once only where the loaded shader has a slot for the value. For
        // example, if albedo had a texture without mixing at the last load, a new albedo colour is
        // kept in the settings and waits for a load that gives it a slot.
        void setLightDirection(const qvMaths::Vector& direction);
        void setLightColor(const qvMaths::Vector& color);
        void setAlbedoColor(const qvMaths::Vector& color);
        void setSpecularColor(const qvMaths::Vector& color);
        void setEmissiveColor(const qvMaths::Vector& color);
        void setEnvironmentColor(const qvMaths::Vector& color);
        void setMetalness(float value);
        void setRoughnessGlossiness(float value);
        void setAlpha(float value);

        // Replacing one texture by another can be live, as the kind already has a packed slot.
        // Giving a texture to a kind that had none at the last load needs a new load, because
        // neither the slot nor the matching program exists yet.
        void setAlbedoTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels);
        void setSpecularTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels);
        void setEmissiveTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels);
        void setNormalMapTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels);
        void setMetalnessTexture(qvGraphics::Texture* texture, ONE_CHANNEL_PACK channel);
        void setRoughnessGlossinessTexture(qvGraphics::Texture* texture, ONE_CHANNEL_PACK channel);
        void setAlphaTexture(qvGraphics::Texture* texture, ONE_CHANNEL_PACK channel);
        void setOcclusionTexture(qvGraphics::Texture* texture, ONE_CHANNEL_PACK channel);
        void setEnvironmentTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels, bool prefiltered);
        void setIrradianceTexture(qvGraphics::Texture* texture, THREE_CHANNEL_PACK channels);
        // Texture, camera and parameters are given together because they are saved as one object,
        // which is left out altogether when the texture is null.
        void setShadowMapTexture(qvGraphics::Texture* texture, qvGraphics::Camera* camera,
                                 const ShadowMapParameters& parameters);

        // The model selects the generated program, so this waits for the next load.
        void setPbsModel(PBS_MODEL model) { _currentSettings._pbsModel = model; }
        // The cube decision is made once per load, so a change here leaves the loaded program as
        // it is.
        void setEnvironmentTextureIsCubeByDefault(bool value)
        {
            _currentSettings._environmentTextureIsCubeByDefault = value;
        }
        void setIrradianceTextureIsCubeByDefault(bool value)
        {
            _currentSettings._irradianceTextureIsCubeByDefault = value;
        }
        void setReconstructBinormals(bool value) { _currentSettings._reconstructBinormals = value; }
        // Turning a mix flag on does not create a constant slot in the loaded shader. Load again
        // before expecting the colour or factor of a textured kind to change live.
        void setMixAlbedoColorAndTexture(bool value) { _currentSettings._mixAlbedoColorAndTexture = value; }
        void setMixSpecularColorAndTexture(bool value) { _currentSettings._mixSpecularColorAndTexture = value; }
        void setMixEmissiveColorAndTexture(bool value) { _currentSettings._mixEmissiveColorAndTexture = value; }
        void setMixMetalnessFactorAndTexture(bool value) { _currentSettings._mixMetalnessFactorAndTexture = value; }
        void setMixRoughnessGlossinessFactorAndTexture(bool value)
        {
            _currentSettings._mixRoughnessGlossinessFactorAndTexture = value;
        }
        void setMixEnvironmentColorAndTexture(bool value) { _currentSettings._mixEnvironmentColorAndTexture = value; }
        void setMixAlphaFactorAndTexture(bool value) { _currentSettings._mixAlphaFactorAndTexture = value; }

    private:
        // The occlusion texture, shadow map, workflow, attribute semantics and program flags: written only
        // when they differ from their defaults.
        void _exportSettingsBeyondTheLook(qvExport::Node* node) const;
        // Reads what its export counterpart writes. A key that is missing or of the wrong type
        // leaves its setting as it was, which is how omitted defaults survive a round trip.
        void _importSettingsBeyondTheLook(qvExport::Node* node);
        // Fills the packed texture table and the cube flags of the current settings. It has to run
        // before a program is acquired, and it has no failing case: the result is true even
        // without textures.
        bool _packTextureSlots();
        // Runs only when the acquired program is still unloaded, and returns whether the program
        // then loaded.
        bool _prepareProgram();
        // Needs the program and the shader to exist already, as it passes both on; false makes
        // load fail.
        bool _prepareShader();

        // A null test on the shader is not enough, since unload empties the shader but keeps the
        // pointer.
        bool _isShaderLoaded() const;
        // The value of constant buffer 1's slot, when the buffer and slot exist.
        void _setMaterialSlot(int32_t slot, const qvMaths::Vector& value);
        // A colour or factor whose slot the loaded shader has when its kind had no texture at the last load,
        // or had one mixed with the value.
        void _setLiveValue(qvMaths::Vector PbsMaterialInfo::*field, const qvMaths::Vector& value,
                           int32_t PbsMaterialInfo::*slot, int32_t PbsMaterialInfo::*textureSlot,
                           bool PbsMaterialInfo::*mix);
        // The counterpart for a single float. The pointers to members name the setting, its
        // constant slot, its texture slot and its mix flag, so they must all belong to the same
        // kind.
        void _setLiveFactor(float PbsMaterialInfo::*field, float value, int32_t PbsMaterialInfo::*slot,
                            int32_t PbsMaterialInfo::*textureSlot, bool PbsMaterialInfo::*mix);
        // A packed kind's texture: rebound at once when the kind had a packed slot at the last load.
        template <class Pack>
        void _setPackedTexture(qvGraphics::Texture* PbsMaterialInfo::*field, int32_t PbsMaterialInfo::*textureSlot,
                               Pack PbsMaterialInfo::*channelsField, qvGraphics::Texture* texture, Pack channels);

        // Held between acquireProgram and releaseProgram of the tracker; each acquire in load is
        // matched by one release in unload.
        qvGraphics::Program* _program = nullptr;
        // The key by which unload releases the program. Changing it while a program is held would
        // release a different one.
        PbsMaterialInfo _loadedSettings;
        // The settings to use at the next load, which also receive the packed slots and cube flags
        // worked out by it.
        PbsMaterialInfo _currentSettings;
    };
}
