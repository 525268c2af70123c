#include <QuenvarCalverin/PbsMaterial.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvCalverin
{
    namespace
    {
        using Info = PbsMaterialInfo;

        // A kind written as "<name>Texture" {name, packing} while it has a texture, else as its colour.
        struct ColorKind
        {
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

        const ColorKind COLOR_KINDS[] = {
            {"albedoTexture", "albedoColor", &Info::_albedoTexture, &Info::_albedoTextureChannels, &Info::_albedoColor},
            {"specularTexture", "specularColor", &Info::_specularTexture, &Info::_specularTextureChannels,
             &Info::_specularColor},
            {"emissiveTexture", "emissiveColor", &Info::_emissiveTexture, &Info::_emissiveTextureChannels,
             &Info::_emissiveColor},
            {"environmentTexture", "environmentColor", &Info::_environmentTexture, &Info::_environmentTextureChannels,
             &Info::_environmentColor},
        };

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
            const char* key;
            qvGraphics::Texture* Info::*field;
            THREE_CHANNEL_PACK Info::*channels;
        };

        const MapKind MAP_KINDS[] = {
            {"normalMap", &Info::_normalMapTexture, &Info::_normalMapTextureChannels},
            {"irradianceTexture", &Info::_irradianceTexture, &Info::_irradianceTextureChannels},
        };

        void exportTexture(qvExport::Node* node, const char* key, const qvGraphics::Texture* texture,
                           const qvMemory::StringView& packing)
        {
            qvExport::Node* object = node->addMember(key);
            object->addMember("name")->setAsString(texture->getResourceName());
            object->addMember("packing")->setAsString(packing);
        }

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
            qvExport::Node* object = node->getMemberValue(qvMemory::StringView(key), qvExport::NODE_NATURE_OBJECT);
            if (object == nullptr)
                return false;
            if (qvExport::Node* name = stringMember(object, "name"))
                texture = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name->getValueAsString());
            if (qvExport::Node* packing = stringMember(object, "packing"))
                channels = toPack(packing->getValueAsString());
            return true;
        }

        void importVector(qvExport::Node* node, const char* key, qvMaths::Vector& vector)
        {
            if (qvExport::Node* text = stringMember(node, key))
                vector.fromString(text->getValueAsString());
        }
    }

    void PbsMaterial::exportClassToTree(qvExport::Node* node)
    {
        Material::exportClassToTree(node);
        const Info& info = _currentSettings;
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
        if (!info._environmentTextureIsCubeByDefault)
            node->addMember("environmentTextureIsCubeByDefault")->setAsBool(false);
        if (!info._irradianceTextureIsCubeByDefault)
            node->addMember("irradianceTextureIsCubeByDefault")->setAsBool(false);
    }

    void PbsMaterial::importClassFromTree(qvExport::Node* node)
    {
        Material::importClassFromTree(node);
        Info& info = _currentSettings;
        importVector(node, "lightDirection", info._lightDirection);
        importVector(node, "lightColor", info._lightColor);
        for (const ColorKind& kind : COLOR_KINDS)
            if (!importTexture(node, kind.texture, info.*kind.field, info.*kind.channels,
                               &ThreeChannelPackUtils::stringLowerToEnum))
                importVector(node, kind.color, info.*kind.value);
        for (const FactorKind& kind : FACTOR_KINDS)
        {
            if (importTexture(node, kind.texture, info.*kind.field, info.*kind.channel,
                              &OneChannelPackUtils::stringLowerToEnum))
                continue;
            qvExport::Node* number = node->getMemberValue(qvMemory::StringView(kind.number));
            if (number != nullptr && number->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
                number->isValueTypeNumber())
                info.*kind.value = number->getValueAsFloat();
        }
        for (const MapKind& kind : MAP_KINDS)
            importTexture(node, kind.key, info.*kind.field, info.*kind.channels,
                          &ThreeChannelPackUtils::stringLowerToEnum);
        const char* const cubeFlags[] = {"environmentTextureIsCubeByDefault", "irradianceTextureIsCubeByDefault"};
        bool* const cubeFields[] = {&info._environmentTextureIsCubeByDefault, &info._irradianceTextureIsCubeByDefault};
        for (unsigned int flag = 0; flag < 2; ++flag)
            if (qvExport::Node* value =
                    node->getMemberValue(qvMemory::StringView(cubeFlags[flag]), qvExport::NODE_VALUE_TYPE_BOOL))
                *cubeFields[flag] = value->getValueAsBool();
    }
}
