#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

#include <cstdint>

namespace qvCalverin
{
    // Which texture channel holds a scalar parameter. Both packs are of a fixed type, as the effect kinds: a
    // value beyond the names is one of the enumeration, named "unknown".
    enum ONE_CHANNEL_PACK : uint32_t
    {
        ONE_CHANNEL_PACK_R = 0,
        ONE_CHANNEL_PACK_G = 1,
        ONE_CHANNEL_PACK_B = 2,
        ONE_CHANNEL_PACK_A = 3
    };

    // Which three channels, in which order, hold a colour or a vector.
    enum THREE_CHANNEL_PACK : uint32_t
    {
        THREE_CHANNEL_PACK_RGB = 0,
        THREE_CHANNEL_PACK_RBG,
        THREE_CHANNEL_PACK_RGA,
        THREE_CHANNEL_PACK_RAG,
        THREE_CHANNEL_PACK_RBA,
        THREE_CHANNEL_PACK_RAB,
        THREE_CHANNEL_PACK_GRB,
        THREE_CHANNEL_PACK_GBR,
        THREE_CHANNEL_PACK_GRA,
        THREE_CHANNEL_PACK_GAR,
        THREE_CHANNEL_PACK_GBA,
        THREE_CHANNEL_PACK_GAB,
        THREE_CHANNEL_PACK_BRG,
        THREE_CHANNEL_PACK_BGR,
        THREE_CHANNEL_PACK_BRA,
        THREE_CHANNEL_PACK_BAR,
        THREE_CHANNEL_PACK_BGA,
        THREE_CHANNEL_PACK_BAG,
        THREE_CHANNEL_PACK_ARG,
        THREE_CHANNEL_PACK_AGR,
        THREE_CHANNEL_PACK_AGB,
        THREE_CHANNEL_PACK_ABG,
        THREE_CHANNEL_PACK_ARB,
        THREE_CHANNEL_PACK_ABR,
        THREE_CHANNEL_PACK_COUNT
    };

    // The lower-case names are the swizzles the shaders read and the texts of material files.
    class QV_CALVERIN_API OneChannelPackUtils
    {
    public:
        OneChannelPackUtils() = delete;

        // "r", "g", "b", "a"; "unknown" outside the range.
        static qvMemory::StringView enumToStringLower(ONE_CHANNEL_PACK pack);
        // "r", "g" and "b" give their channel; any other text the alpha channel.
        static ONE_CHANNEL_PACK stringLowerToEnum(const qvMemory::StringView& text);
    };

    class QV_CALVERIN_API ThreeChannelPackUtils
    {
    public:
        ThreeChannelPackUtils() = delete;

        // "unknown" outside the range.
        static qvMemory::StringView enumToStringLower(THREE_CHANNEL_PACK pack);
        // The pack of exactly that name (case counts); any other text rgb.
        static THREE_CHANNEL_PACK stringLowerToEnum(const qvMemory::StringView& text);
    };
}
