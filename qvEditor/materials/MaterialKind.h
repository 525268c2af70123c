#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarCalverin/ChannelPacks.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvCalverin
{
    class Material;
}

namespace qvEditor
{
    // The physically based settings the panel shows; texture names are the renderer's resource names.
    struct PbsMaterialUiData
    {
        qvMaths::Vector lightDirection;
        qvMaths::Vector lightColor;
        qvMaths::Vector albedoColor;
        qvMaths::Vector specularColor;
        qvMaths::Vector emissiveColor;
        qvMaths::Vector environmentColor;
        float metalness = 0.f;
        float roughnessGlossiness = 0.f;
        qvMemory::String albedoTextureName;
        qvMemory::String specularTextureName;
        qvMemory::String emissiveTextureName;
        qvMemory::String metalnessTextureName;
        qvMemory::String roughnessGlossinessTextureName;
        qvMemory::String normalMapTextureName;
        qvMemory::String environmentTextureName;
        qvMemory::String irradianceTextureName;
        int32_t albedoChannels = qvCalverin::THREE_CHANNEL_PACK_RGB;
        int32_t specularChannels = qvCalverin::THREE_CHANNEL_PACK_RGB;
        int32_t emissiveChannels = qvCalverin::THREE_CHANNEL_PACK_RGB;
        int32_t metalnessChannel = qvCalverin::ONE_CHANNEL_PACK_A;
        int32_t roughnessGlossinessChannel = qvCalverin::ONE_CHANNEL_PACK_A;
        int32_t normalMapChannels = qvCalverin::THREE_CHANNEL_PACK_RGB;
        int32_t environmentChannels = qvCalverin::THREE_CHANNEL_PACK_RGB;
    };

    // The UI thread's copy of one material.
    struct MaterialUiData
    {
        qvMemory::String name;
        // A qvCalverin::MATERIAL_TYPE: 0 until filled from a physically based material.
        int32_t type = 0;
        PbsMaterialUiData pbs;

        // Graphics thread. Another type than PBS is logged and leaves the description as it was.
        void fillFromEngine(qvCalverin::Material* material);
    };

    // The materials library's registry seen as the kind pattern's manager: physically based materials only,
    // a name held by another type counting as taken.
    class PbsMaterialRegistry
    {
    public:
        qvCalverin::PbsMaterial* get(const qvMemory::StringView& name) const;
        // Null when the name is held by a material of another type (the library logs it).
        qvCalverin::PbsMaterial* createOrRetrieve(const qvMemory::StringView& name);
        void erase(const qvMemory::StringView& name);
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName);
    };

    struct MaterialKind : ResourceKindConstants<RESOURCE_KIND_MATERIAL>
    {
        using Description = MaterialUiData;
        using Object = qvCalverin::PbsMaterial;
        using CreateMessage = CreateKindMessage<MaterialKind>;
        using EraseMessage = EraseKindMessage<MaterialKind>;
        using RenameMessage = RenameKindMessage<MaterialKind>;
        // Materials come with projects: the creation window's load part posts nothing.
        using LoadMessage = void;

        // Graphics thread.
        static PbsMaterialRegistry* manager();
        // A new material gets a grey albedo, a grey light from above and in front, alpha as the channel of its
        // scalar maps, and its program.
        static void prepareCreated(qvCalverin::PbsMaterial* material);
    };

    using MaterialUiDataTracker = UiDataTracker<MaterialKind>;
    using MaterialUiListener = UiListener<MaterialKind>;
    using CreateMaterialMessage = MaterialKind::CreateMessage;
    using EraseMaterialMessage = MaterialKind::EraseMessage;
    using RenameMaterialMessage = MaterialKind::RenameMessage;
}
