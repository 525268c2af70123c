/*
 * Saves a material's settings to a node tree and reads them back. Tables of keys and pointers to
 * members drive both directions, so one row makes a setting both written and read. Kinds with a
 * texture are stored as an object with a name and a packing, and others as a plain colour or
 * factor; rarer settings are stored only when they differ from a fresh PbsMaterialInfo. Import
 * changes only what the tree contains and works on the current settings, so a load has to follow
 * before the result is used for drawing.
 */
#include <QuenvarCalverin/PbsMaterial.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

namespace qvCalverin
{
    namespace
    {
        using Info = PbsMaterialInfo;

        // A kind written as "<name>Texture" {name, packing} while it has a texture, else as its colour.
        struct ColorKind
        {
            // Key of the object form; the next member is the key of the plain form, and export
            // writes exactly one of the two.
            const char* texture;
            const char* color;
            qvGraphics::Texture* Info::*field;
            THREE_CHANNEL_PACK Info::*channels;
            qvMaths::Vector Info::*value;
        };

        // A kind written as "<name>Texture" {name, packing} while it has a texture, else as its factor.
        struct FactorKind
        {
            const char* texture;
            const char* number;
            qvGraphics::Texture* Info::*field;
            ONE_CHANNEL_PACK Info::*channel;
            float Info::*value;
        };

        // The strings are the file format: renaming one makes existing files lose that setting on
        // import. The order of the rows is the order in which the members are written.
        const ColorKind COLOR_KINDS[] = {
            {"albedoTexture", "albedoColor", &Info::_albedoTexture, &Info::_albedoTextureChannels, &Info::_albedoColor},
            {"specularTexture", "specularColor", &Info::_specularTexture, &Info::_specularTextureChannels,
             &Info::_specularColor},
            {"emissiveTexture", "emissiveColor", &Info::_emissiveTexture, &Info::_emissiveTextureChannels,
             &Info::_emissiveColor},
            {"environmentTexture", "environmentColor", &Info::_environmentTexture, &Info::_environmentTextureChannels,
             &Info::_environmentColor},
        };

        // Same scheme as the colours, but with one channel per texture and a number instead of a
        // vector in text form.
        const FactorKind FACTOR_KINDS[] = {
            {"metalnessTexture", "metalnessValue", &Info::_metalnessTexture, &Info::_metalnessTextureChannels,
             &Info::_metalness},
            {"roughnessGlossinessTexture", "roughnessGlossinessValue", &Info::_roughnessGlossinessTexture,
             &Info::_roughnessGlossinessTextureChannels, &Info::_roughnessGlossiness},
            {"alphaTexture", "alphaValue", &Info::_alphaTexture, &Info::_alphaTextureChannels, &Info::_alpha},
        };

        // Texture-only kinds, each with three channels.
        struct MapKind
        {
            // There is no second key here: without a texture, nothing is written.
            const char* key;
            qvGraphics::Texture* Info::*field;
            THREE_CHANNEL_PACK Info::*channels;
        };

        const MapKind MAP_KINDS[] = {
            {"normalMap", &Info::_normalMapTexture, &Info::_normalMapTextureChannels},
            {"irradianceTexture", &Info::_irradianceTexture, &Info::_irradianceTextureChannels},
        };

        // One setting of the material's description written under its key.
        template <class Value>
        struct MemberKind
        {
            // The key repeats the field's name without its underscore, and import looks up exactly
            // this text.
            const char* key;
            Value Info::*field;
        };
        using FlagKind = MemberKind<bool>;
        using AttributeKind = MemberKind<qvMemory::String>;

        // Settings written only when they differ from their defaults, so that a material that never changed
        // them keeps the file it always had, and a file without them keeps the defaults.
        const FlagKind FLAG_KINDS[] = {
            {"reconstructBinormals", &Info::_reconstructBinormals},
            {"environmentTexturePrefiltered", &Info::_environmentTexturePrefiltered},
            {"mixAlbedoColorAndTexture", &Info::_mixAlbedoColorAndTexture},
            {"mixSpecularColorAndTexture", &Info::_mixSpecularColorAndTexture},
            {"mixEmissiveColorAndTexture", &Info::_mixEmissiveColorAndTexture},
            {"mixMetalnessFactorAndTexture", &Info::_mixMetalnessFactorAndTexture},
            {"mixRoughnessGlossinessFactorAndTexture", &Info::_mixRoughnessGlossinessFactorAndTexture},
            {"mixEnvironmentColorAndTexture", &Info::_mixEnvironmentColorAndTexture},
            {"mixAlphaFactorAndTexture", &Info::_mixAlphaFactorAndTexture},
        };

        const AttributeKind ATTRIBUTE_KINDS[] = {
            {"positionAttributeName", &Info::_positionAttributeName},
            {"texCoordAttributeName", &Info::_texCoordAttributeName},
            {"normalAttributeName", &Info::_normalAttributeName},
            {"tangentAttributeName", &Info::_tangentAttributeName},
            {"binormalAttributeName", &Info::_binormalAttributeName},
        };

        // Indexed by the PBS_MODEL value, so the order must follow the enum. A further model needs
        // a name here and a new upper bound in both the export test and the import loop, which
        // stop at SPECULAR_GLOSSINESS.
        const char* const PBS_MODEL_NAMES[] = {"METALNESS_ROUGHNESS", "SPECULAR_GLOSSINESS"};

        // The texture must not be null, since its name is read without a test; the callers check
        // first. The resource name is what import hands to the texture manager to find the texture
        // again.
        void exportTexture(qvExport::Node* node, const char* key, const qvGraphics::Texture* texture,
                           const qvMemory::StringView& packing)
        {
            qvExport::Node* object = node->addMember(key);
            object->addMember("name")->setAsString(texture->getResourceName());
            object->addMember("packing")->setAsString(packing);
        }

        // Gives null for a missing member as well as for one that is not a string, so callers need
        // a single test.
        qvExport::Node* stringMember(qvExport::Node* node, const char* key)
        {
            return node->getMemberValue(qvMemory::StringView(key), qvExport::NODE_VALUE_TYPE_STRING);
        }

        // Takes the object's "name" (the texture, made unloaded when unknown) and its "packing", each when a
        // string; false when there is no such object.
        template <class Pack>
        bool importTexture(qvExport::Node* node, const char* key, qvGraphics::Texture*& texture, Pack& channels,
                           Pack (*toPack)(const qvMemory::StringView&))
        {
            // Without the object, neither output is touched. An object that lacks both members
            // still counts as found, and the caller then does not look for the plain colour or
            // factor.
            qvExport::Node* object = node->getMemberValue(qvMemory::StringView(key), qvExport::NODE_NATURE_OBJECT);
            if (object == nullptr)
                return false;
            if (qvExport::Node* name = stringMember(object, "name"))
                texture = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name->getValueAsString());
            if (qvExport::Node* packing = stringMember(object, "packing"))
                channels = toPack(packing->getValueAsString());
            return true;
        }

        // Leaves the vector unchanged when the key is missing or holds something other than a
        // string.
        void importVector(qvExport::Node* node, const char* key, qvMaths::Vector& vector)
        {
            if (qvExport::Node* text = stringMember(node, key))
                vector.fromString(text->getValueAsString());
        }
    }

    void PbsMaterial::exportClassToTree(qvExport::Node* node)
    {
        // The base class writes its part into the same node, so the keys used below share one
        // level with its members.
        Material::exportClassToTree(node);
        const Info& info = _currentSettings;
        // The two light settings are written unconditionally, as text that importVector parses
        // back with fromString.
        node->addMember("lightDirection")->setAsString(info._lightDirection.toString());
        node->addMember("lightColor")->setAsString(info._lightColor.toString());
        for (const ColorKind& kind : COLOR_KINDS)
        {
            if (info.*kind.field != nullptr)
                exportTexture(node, kind.texture, info.*kind.field,
                              ThreeChannelPackUtils::enumToStringLower(info.*kind.channels));
            else
                node->addMember(kind.color)->setAsString((info.*kind.value).toString());
        }
        // With no metalness texture and a factor of 0.3, this writes metalnessValue as 0.3; with a
        // texture it writes a metalnessTexture object instead.
        for (const FactorKind& kind : FACTOR_KINDS)
        {
            if (info.*kind.field != nullptr)
                exportTexture(node, kind.texture, info.*kind.field,
                              OneChannelPackUtils::enumToStringLower(info.*kind.channel));
            else
                node->addMember(kind.number)->setAsFloat(info.*kind.value);
        }
        for (const MapKind& kind : MAP_KINDS)
            if (info.*kind.field != nullptr)
                exportTexture(node, kind.key, info.*kind.field,
                              ThreeChannelPackUtils::enumToStringLower(info.*kind.channels));
        // Only false is written for the two cube settings. When the key is missing, import leaves
        // the field as it is, so a new material keeps its default.
        if (!info._environmentTextureIsCubeByDefault)
            node->addMember("environmentTextureIsCubeByDefault")->setAsBool(false);
        if (!info._irradianceTextureIsCubeByDefault)
            node->addMember("irradianceTextureIsCubeByDefault")->setAsBool(false);
        _exportSettingsBeyondTheLook(node);
    }

    void PbsMaterial::_exportSettingsBeyondTheLook(qvExport::Node* node) const
    {
        const Info& info = _currentSettings;
        // A fresh object supplies the defaults to compare with, so they are not repeated here.
        // Changing a default in PbsMaterialInfo therefore also changes what existing files mean
        // when they leave the key out.
        const Info defaults;
        if (info._occlusionTexture != nullptr)
            exportTexture(node, "occlusionTexture", info._occlusionTexture,
                          OneChannelPackUtils::enumToStringLower(info._occlusionTextureChannels));
        // The camera and parameters are saved only along with a texture; set without one, they do
        // not reach the file.
        if (info._shadowMapTexture != nullptr)
        {
            qvExport::Node* shadow = node->addMember("shadowMapTexture");
            shadow->addMember("name")->setAsString(info._shadowMapTexture->getResourceName());
            // Without a camera the member is left out, and import then keeps the camera it already
            // has.
            if (info._shadowMapCamera != nullptr)
                shadow->addMember("camera")->setAsString(info._shadowMapCamera->getName());
            // Once there is a shadow map, its parameters are written even when they equal the
            // defaults.
            shadow->addMember("samplingMethod")->setAsInt(info._shadowMapParameters._samplingMethod);
            shadow->addMember("depthBias")->setAsFloat(info._shadowMapParameters._depthBias);
            shadow->addMember("debugOutOfBounds")->setAsBool(info._shadowMapParameters._debugOutOfBounds);
        }
        // The range test comes before the lookup, so a value outside the enum writes nothing
        // instead of reading past the two names.
        if (info._pbsModel != defaults._pbsModel && info._pbsModel >= 0 && info._pbsModel <= SPECULAR_GLOSSINESS)
            node->addMember("pbsModel")->setAsString(PBS_MODEL_NAMES[info._pbsModel]);
        for (const AttributeKind& kind : ATTRIBUTE_KINDS)
            if (!(qvMemory::StringView(info.*kind.field) == qvMemory::StringView(defaults.*kind.field)))
                node->addMember(kind.key)->setAsString(info.*kind.field);
        // Compared with the default rather than with true, so a flag that is on by default can be
        // saved as false.
        for (const FlagKind& kind : FLAG_KINDS)
            if (info.*kind.field != defaults.*kind.field)
                node->addMember(kind.key)->setAsBool(info.*kind.field);
    }

    void PbsMaterial::_importSettingsBeyondTheLook(qvExport::Node* node)
    {
        Info& info = _currentSettings;
        // The result is not needed, because occlusion has no plain factor to read in place of a
        // texture.
        importTexture(node, "occlusionTexture", info._occlusionTexture, info._occlusionTextureChannels,
                      &OneChannelPackUtils::stringLowerToEnum);
        if (qvExport::Node* shadow =
                node->getMemberValue(qvMemory::StringView("shadowMapTexture"), qvExport::NODE_NATURE_OBJECT))
        {
            // Each part of the shadow object is read on its own, so an object with only a depth
            // bias changes the bias and keeps the texture and camera.
            if (qvExport::Node* name = stringMember(shadow, "name"))
                info._shadowMapTexture =
                    qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name->getValueAsString());
            if (qvExport::Node* camera = stringMember(shadow, "camera"))
                info._shadowMapCamera =
                    qvGraphics::CameraManager::getInstanceRef().createOrRetrieve(camera->getValueAsString());
            ShadowMapParameters& parameters = info._shadowMapParameters;
            // Looked up without a fixed value type and then tested for being a number, so the file
            // may use any numeric type. The nature is tested first, as an object or array under
            // this key has no value type to ask for.
            qvExport::Node* sampling = shadow->getMemberValue(qvMemory::StringView("samplingMethod"));
            if (sampling != nullptr && sampling->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
                sampling->isValueTypeNumber())
                parameters._samplingMethod = sampling->getValueAsInt();
            qvExport::Node* bias = shadow->getMemberValue(qvMemory::StringView("depthBias"));
            if (bias != nullptr && bias->getNodeNature() == qvExport::NODE_NATURE_VALUE && bias->isValueTypeNumber())
                parameters._depthBias = bias->getValueAsFloat();
            if (qvExport::Node* debug =
                    shadow->getMemberValue(qvMemory::StringView("debugOutOfBounds"), qvExport::NODE_VALUE_TYPE_BOOL))
                parameters._debugOutOfBounds = debug->getValueAsBool();
        }
        // The name is matched against the table and the index becomes the model. A name that
        // matches neither entry leaves the model unchanged.
        if (qvExport::Node* model = stringMember(node, "pbsModel"))
            for (int value = METALNESS_ROUGHNESS; value <= SPECULAR_GLOSSINESS; ++value)
                if (model->getValueAsString() == qvMemory::StringView(PBS_MODEL_NAMES[value]))
                    info._pbsModel = static_cast<PBS_MODEL>(value);
        for (const AttributeKind& kind : ATTRIBUTE_KINDS)
            if (qvExport::Node* text = stringMember(node, kind.key))
                info.*kind.field = text->getValueAsString();
        // A flag is taken only from a real boolean; a number or a string under the key is ignored.
        for (const FlagKind& kind : FLAG_KINDS)
            if (qvExport::Node* value =
                    node->getMemberValue(qvMemory::StringView(kind.key), qvExport::NODE_VALUE_TYPE_BOOL))
                info.*kind.field = value->getValueAsBool();
    }

    // Settings missing from the node keep their values, including textures already set, so
    // importing over a material that has been changed merges the two rather than resetting it.
    void PbsMaterial::importClassFromTree(qvExport::Node* node)
    {
        Material::importClassFromTree(node);
        Info& info = _currentSettings;
        importVector(node, "lightDirection", info._lightDirection);
        importVector(node, "lightColor", info._lightColor);
        // The texture object has precedence: when a file holds both forms, the colour is not read.
        for (const ColorKind& kind : COLOR_KINDS)
            if (!importTexture(node, kind.texture, info.*kind.field, info.*kind.channels,
                               &ThreeChannelPackUtils::stringLowerToEnum))
                importVector(node, kind.color, info.*kind.value);
        for (const FactorKind& kind : FACTOR_KINDS)
        {
            if (importTexture(node, kind.texture, info.*kind.field, info.*kind.channel,
                              &OneChannelPackUtils::stringLowerToEnum))
                continue;
            // Reached only when there is no texture object. As with the depth bias, any numeric
            // type is accepted, and other content leaves the factor alone.
            qvExport::Node* number = node->getMemberValue(qvMemory::StringView(kind.number));
            if (number != nullptr && number->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
                number->isValueTypeNumber())
                info.*kind.value = number->getValueAsFloat();
        }
        for (const MapKind& kind : MAP_KINDS)
            importTexture(node, kind.key, info.*kind.field, info.*kind.channels,
                          &ThreeChannelPackUtils::stringLowerToEnum);
        // The two arrays run in parallel: entry 0 of both is the environment setting and entry 1
        // the irradiance setting. The loop bound of 2 has to grow with them.
        const char* const cubeFlags[] = {"environmentTextureIsCubeByDefault", "irradianceTextureIsCubeByDefault"};
        bool* const cubeFields[] = {&info._environmentTextureIsCubeByDefault, &info._irradianceTextureIsCubeByDefault};
        for (unsigned int flag = 0; flag < 2; ++flag)
            if (qvExport::Node* value =
                    node->getMemberValue(qvMemory::StringView(cubeFlags[flag]), qvExport::NODE_VALUE_TYPE_BOOL))
                *cubeFields[flag] = value->getValueAsBool();
        // Comes last, as in the export, and reads keys that none of the steps above use, so it
        // does not overwrite their results.
        _importSettingsBeyondTheLook(node);
    }
}
