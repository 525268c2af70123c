#pragma once

#include <QuenvarCalverin/PbsMaterialInfo.h>

#include <cstddef>

namespace qvCalverin
{
    // The eight kinds of texture that share the packed slots 0 to 7, described once for packing, defines,
    // slot bookkeeping and live rebinding. A kind reads either three channels or one.
    struct PbsPackedKind
    {
        qvGraphics::Texture* PbsMaterialInfo::*texture;
        int32_t PbsMaterialInfo::*textureSlot;
        THREE_CHANNEL_PACK PbsMaterialInfo::*threeChannels;
        ONE_CHANNEL_PACK PbsMaterialInfo::*oneChannel;
    };

    constexpr size_t PBS_PACKED_KIND_COUNT = 8;

    // In packing order: the first kind of a texture gives the texture its slot.
    constexpr PbsPackedKind PBS_PACKED_KINDS[PBS_PACKED_KIND_COUNT] = {
        {&PbsMaterialInfo::_albedoTexture, &PbsMaterialInfo::_albedoTextureSlot,
         &PbsMaterialInfo::_albedoTextureChannels, nullptr},
        {&PbsMaterialInfo::_specularTexture, &PbsMaterialInfo::_specularTextureSlot,
         &PbsMaterialInfo::_specularTextureChannels, nullptr},
        {&PbsMaterialInfo::_emissiveTexture, &PbsMaterialInfo::_emissiveTextureSlot,
         &PbsMaterialInfo::_emissiveTextureChannels, nullptr},
        {&PbsMaterialInfo::_roughnessGlossinessTexture, &PbsMaterialInfo::_roughnessGlossinessTextureSlot, nullptr,
         &PbsMaterialInfo::_roughnessGlossinessTextureChannels},
        {&PbsMaterialInfo::_metalnessTexture, &PbsMaterialInfo::_metalnessTextureSlot, nullptr,
         &PbsMaterialInfo::_metalnessTextureChannels},
        {&PbsMaterialInfo::_alphaTexture, &PbsMaterialInfo::_alphaTextureSlot, nullptr,
         &PbsMaterialInfo::_alphaTextureChannels},
        {&PbsMaterialInfo::_normalMapTexture, &PbsMaterialInfo::_normalMapTextureSlot,
         &PbsMaterialInfo::_normalMapTextureChannels, nullptr},
        {&PbsMaterialInfo::_occlusionTexture, &PbsMaterialInfo::_occlusionTextureSlot, nullptr,
         &PbsMaterialInfo::_occlusionTextureChannels},
    };

    // The entry of _packedTextures that holds the texture, -1 for none (or a null texture).
    inline int32_t packedIndexOf(const PbsMaterialInfo& info, const qvGraphics::Texture* texture)
    {
        if (texture == nullptr)
            return -1;
        for (int32_t index = 0; index < 8; ++index)
            if (info._packedTextures[index] == texture)
                return index;
        return -1;
    }

    inline size_t packedTextureCount(const PbsMaterialInfo& info)
    {
        size_t count = 0;
        while (count < 8 && info._packedTextures[count] != nullptr)
            ++count;
        return count;
    }
}
