/*
 * Condenses a PbsMaterialInfo into a 64-bit program id, and into a fuller key that decides which
 * materials share a program. operator() fills the bits below 39 directly and takes the rest from
 * hashPart; key() starts from that id and adds settings the id blurs, for Key::operator== to
 * compare. The id, the hash and the key read the record through the same member-pointer tables, so
 * reordering a table changes the ids. Textures count by presence and packed slot, not by address,
 * so materials with different textures can share a program.
 */
#include <QuenvarCalverin/PbsProgramId.h>
#include <QuenvarCalverin/PbsTextureKinds.h>
#include <QuenvarCalverin/ProgramIdHash.h>

namespace qvCalverin
{
    namespace
    {
        uint64_t fnv1a(const qvMemory::String& text)
        {
            return fnv1a64(reinterpret_cast<const unsigned char*>(text.getData()), text.getSize());
        }

        // An entry's position is also its index in Key::attributeNames.
        const qvMemory::String PbsMaterialInfo::*const ATTRIBUTE_NAMES[5] = {
            &PbsMaterialInfo::_positionAttributeName, &PbsMaterialInfo::_texCoordAttributeName,
            &PbsMaterialInfo::_normalAttributeName, &PbsMaterialInfo::_tangentAttributeName,
            &PbsMaterialInfo::_binormalAttributeName};

        // Bits 0 to 10, in this order.
        qvGraphics::Texture* PbsMaterialInfo::*const PRESENCE_BITS[11] = {&PbsMaterialInfo::_albedoTexture,
                                                                          &PbsMaterialInfo::_specularTexture,
                                                                          &PbsMaterialInfo::_emissiveTexture,
                                                                          &PbsMaterialInfo::_environmentTexture,
                                                                          &PbsMaterialInfo::_irradianceTexture,
                                                                          &PbsMaterialInfo::_metalnessTexture,
                                                                          &PbsMaterialInfo::_roughnessGlossinessTexture,
                                                                          &PbsMaterialInfo::_alphaTexture,
                                                                          &PbsMaterialInfo::_occlusionTexture,
                                                                          &PbsMaterialInfo::_normalMapTexture,
                                                                          &PbsMaterialInfo::_shadowMapTexture};

        // Bits 13 to 30, three each.
        THREE_CHANNEL_PACK PbsMaterialInfo::*const THREE_CHANNEL_FIELDS[6] = {
            &PbsMaterialInfo::_albedoTextureChannels,     &PbsMaterialInfo::_specularTextureChannels,
            &PbsMaterialInfo::_emissiveTextureChannels,   &PbsMaterialInfo::_environmentTextureChannels,
            &PbsMaterialInfo::_irradianceTextureChannels, &PbsMaterialInfo::_normalMapTextureChannels};

        // Bits 31 to 38, two each.
        ONE_CHANNEL_PACK PbsMaterialInfo::*const ONE_CHANNEL_FIELDS[4] = {
            &PbsMaterialInfo::_metalnessTextureChannels, &PbsMaterialInfo::_roughnessGlossinessTextureChannels,
            &PbsMaterialInfo::_alphaTextureChannels, &PbsMaterialInfo::_occlusionTextureChannels};

        // Bits 0 to 6 of the hashed flag word.
        bool PbsMaterialInfo::*const MIX_FLAGS[7] = {&PbsMaterialInfo::_mixAlbedoColorAndTexture,
                                                     &PbsMaterialInfo::_mixSpecularColorAndTexture,
                                                     &PbsMaterialInfo::_mixEmissiveColorAndTexture,
                                                     &PbsMaterialInfo::_mixMetalnessFactorAndTexture,
                                                     &PbsMaterialInfo::_mixRoughnessGlossinessFactorAndTexture,
                                                     &PbsMaterialInfo::_mixEnvironmentColorAndTexture,
                                                     &PbsMaterialInfo::_mixAlphaFactorAndTexture};
    }

    uint64_t PbsProgramIdGenerator::threeChannelCode(THREE_CHANNEL_PACK pack)
    {
        // bga 1, bgr 2, bra 3, gba 4, rba 5, rga 6; every other pack, rgb included, 0.
        constexpr uint8_t CODES[THREE_CHANNEL_PACK_COUNT] = {0, 0, 6, 0, 5, 0, 0, 0, 0, 0, 4, 0,
                                                             0, 2, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        // The unsigned cast turns a negative value into a huge one, so a single comparison guards
        // both ends of the table.
        const unsigned int index = static_cast<unsigned int>(pack);
        return index < THREE_CHANNEL_PACK_COUNT ? CODES[index] : 0;
    }

    // The result is 64 bits wide because operator() shifts it by up to 37, more than a 32-bit
    // integer allows.
    uint64_t PbsProgramIdGenerator::oneChannelCode(ONE_CHANNEL_PACK pack)
    {
        // r 1, g 2, b 3, a (and anything else) 0.
        constexpr uint8_t CODES[4] = {1, 2, 3, 0};
        const unsigned int index = static_cast<unsigned int>(pack);
        return index < 4 ? CODES[index] : 0;
    }

    uint64_t PbsProgramIdGenerator::hashPart(const PbsMaterialInfo& info)
    {
        uint64_t flags = 0;
        for (unsigned int bit = 0; bit < 7; ++bit)
            flags |= (info.*MIX_FLAGS[bit]) ? 1ull << bit : 0;
        const int32_t method = info._shadowMapParameters._samplingMethod;
        // Method 1 alone and method 0 with _debugOutOfBounds both give 0x80, which is why key()
        // stores the two settings separately. A default record has method 2 and no mix flags, and
        // gives 0x100.
        if (info._shadowMapParameters._debugOutOfBounds || method == 1)
            flags |= 1ull << 7;
        if (method == 2)
            flags |= 1ull << 8;
        if (method == 3)
            flags |= 1ull << 9;
        uint64_t h = fnv1a64Of(flags);
        h = combineHash(h, fnv1a64Of(floatHashBits(info._shadowMapParameters._depthBias)));
        // Each name is hashed by itself before it is combined. Hashing the joined text would make
        // "AB", "C" equal to "A", "BC".
        for (const auto name : ATTRIBUTE_NAMES)
            h = combineHash(h, fnv1a(info.*name));

        // Adds the two halves of the hash and lets the carry drop: 0xffffffff00000002 gives
        // 0xffffffff + 2, cut to 1. The mask then keeps 25 bits, which the shift by 39 moves to
        // the top of the id, clear of the bits operator() sets.
        const uint32_t folded = static_cast<uint32_t>((h >> 32) + (h & 0xffffffffull));
        return static_cast<uint64_t>(folded & 0x1ffffffu) << 39;
    }

    uint64_t PbsProgramIdGenerator::operator()(const PbsMaterialInfo& info) const
    {
        uint64_t id = 0;
        for (unsigned int bit = 0; bit < 11; ++bit)
            id |= (info.*PRESENCE_BITS[bit]) != nullptr ? 1ull << bit : 0;
        id |= info._environmentTexturePrefiltered ? 1ull << 11 : 0;
        id |= info._reconstructBinormals ? 1ull << 12 : 0;
        // A code is at most 6 and fits its three bits. The last pack, the normal map's, starts at
        // 13 + 3 * 5 = 28 and ends at bit 30, just below the one-channel codes.
        for (unsigned int pack = 0; pack < 6; ++pack)
            id |= threeChannelCode(info.*THREE_CHANNEL_FIELDS[pack]) << (13 + 3 * pack);
        for (unsigned int pack = 0; pack < 4; ++pack)
            id |= oneChannelCode(info.*ONE_CHANNEL_FIELDS[pack]) << (31 + 2 * pack);
        id |= info._pbsModel == SPECULAR_GLOSSINESS ? 1ull << 38 : 0;
        // For a default record the lower part is 0x2a80001000: bit 12 for _reconstructBinormals
        // and code 1 for each of the four one-channel packs.
        return id | hashPart(info);
    }

    PbsProgramIdGenerator::Key PbsProgramIdGenerator::key(const PbsMaterialInfo& info)
    {
        Key key;
        key.id = PbsProgramIdGenerator()(info);
        // Stored in full because threeChannelCode gives 0 to many packs.
        for (unsigned int pack = 0; pack < 6; ++pack)
            key.threeChannelPacks[pack] = static_cast<uint8_t>(info.*THREE_CHANNEL_FIELDS[pack]);
        // Records which kinds read the same packed entry, something the id leaves out. packedSlots
        // has eight elements, so the kind count must not exceed that.
        for (size_t kind = 0; kind < PBS_PACKED_KIND_COUNT; ++kind)
            key.packedSlots[kind] = static_cast<int8_t>(packedIndexOf(info, info.*PBS_PACKED_KINDS[kind].texture));
        for (unsigned int bit = 0; bit < 7; ++bit)
            key.flags |= (info.*MIX_FLAGS[bit]) ? 1u << bit : 0;
        // From bit 7 on this layout differs from the flag word in hashPart, so the two must not be
        // compared.
        key.flags |= info._shadowMapParameters._debugOutOfBounds ? 1u << 7 : 0;
        // The load writes both cube flags, so a key taken before that would not match one taken
        // after it.
        key.flags |= info._environmentMapIsCube ? 1u << 8 : 0;
        key.flags |= info._irradianceMapIsCube ? 1u << 9 : 0;
        key.pbsModel = static_cast<uint8_t>(info._pbsModel);
        key.samplingMethod = info._shadowMapParameters._samplingMethod;
        key.depthBiasBits = floatHashBits(info._shadowMapParameters._depthBias);
        for (unsigned int name = 0; name < 5; ++name)
        {
            const qvMemory::String& text = info.*ATTRIBUTE_NAMES[name];
            // Copies the text, so a key stays valid after its settings record changes or goes
            // away.
            key.attributeNames[name].assign(text.getData(), text.getSize());
        }
        return key;
    }

    bool PbsProgramIdGenerator::Key::operator==(const Key& other) const
    {
        // The cheap fields come first and the strings last. memcmp is used on the byte arrays
        // alone, as the whole struct also holds std::string objects and possible padding.
        if (id != other.id || flags != other.flags || pbsModel != other.pbsModel ||
            samplingMethod != other.samplingMethod || depthBiasBits != other.depthBiasBits ||
            std::memcmp(threeChannelPacks, other.threeChannelPacks, sizeof(threeChannelPacks)) != 0 ||
            std::memcmp(packedSlots, other.packedSlots, sizeof(packedSlots)) != 0)
            return false;
        for (unsigned int name = 0; name < 5; ++name)
            if (attributeNames[name] != other.attributeNames[name])
                return false;
        return true;
    }
}
