#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/PbsMaterialInfo.h>
#include <QuenvarCalverin/ProgramTracker.h>

#include <cstdint>
#include <string>

namespace qvCalverin
{
    // The program id of a settings record: texture presence, channel codes and switches in fixed bits, and
    // a 25-bit hash of the remaining settings in bits 39 to 63.
    //
    // That id can give two records with different defines the same value (several channel packs and the
    // workflow share codes, sampling method 1 shares a flag bit, the hash can collide, and neither the
    // sharing of one texture by several kinds nor the cube-ness of the maps enter it). Programs are therefore
    // shared by a key: the id together with every setting it does not tell apart, compared exactly.
    struct QV_CALVERIN_API PbsProgramIdGenerator
    {
        struct QV_CALVERIN_API Key
        {
            uint64_t id = 0;
            uint8_t threeChannelPacks[6] = {};
            // The packed entry each packed kind reads, in the kinds' packing order (-1 none).
            int8_t packedSlots[8] = {};
            uint16_t flags = 0;
            uint8_t pbsModel = 0;
            int32_t samplingMethod = 0;
            uint32_t depthBiasBits = 0;
            std::string attributeNames[5];

            bool operator==(const Key& other) const;
        };

        uint64_t operator()(const PbsMaterialInfo& info) const;
        static Key key(const PbsMaterialInfo& info);

        // The 3-bit code of a three-channel pack in the id: six packs have codes of their own, the rest 0.
        static uint64_t threeChannelCode(THREE_CHANNEL_PACK pack);
        // r 1, g 2, b 3, a 0.
        static uint64_t oneChannelCode(ONE_CHANNEL_PACK pack);
        // Bits 39 to 63 of the id alone.
        static uint64_t hashPart(const PbsMaterialInfo& info);
    };

    inline constexpr char PBS_PROGRAM_PREFIX[] = "QUENVAR_PBS_PROGRAM_";
    using PbsProgramNameGenerator = PrefixedProgramName<PBS_PROGRAM_PREFIX>;
}
