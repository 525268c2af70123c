/*
 * Converts channel packs to and from their lower-case names. The name tables are indexed by
 * enumeration value and serve both directions. Neither direction fails: unknown values get a fixed
 * name and unknown texts a default pack.
 */
#include <QuenvarCalverin/ChannelPacks.h>

#include <string>
#include <unordered_map>

namespace qvCalverin
{
    namespace
    {
        const char* const ONE_CHANNEL_NAMES[] = {"r", "g", "b", "a"};
        // Must keep the order of the enumeration: index 6 is "grb", as THREE_CHANNEL_PACK_GRB is
        // 6. A missing entry would still compile and leave a null pointer at the end.
        const char* const THREE_CHANNEL_NAMES[THREE_CHANNEL_PACK_COUNT] = {
            "rgb", "rbg", "rga", "rag", "rba", "rab", "grb", "gbr", "gra", "gar", "gba", "gab",
            "brg", "bgr", "bra", "bar", "bga", "bag", "arg", "agr", "agb", "abg", "arb", "abr"};
    }

    qvMemory::StringView OneChannelPackUtils::enumToStringLower(ONE_CHANNEL_PACK pack)
    {
        const unsigned int index = static_cast<unsigned int>(pack);
        return index < 4 ? ONE_CHANNEL_NAMES[index] : "unknown";
    }

    ONE_CHANNEL_PACK OneChannelPackUtils::stringLowerToEnum(const qvMemory::StringView& text)
    {
        // Stops before "a", since the fallback below already gives alpha.
        for (unsigned int index = 0; index < 3; ++index)
            if (text == ONE_CHANNEL_NAMES[index])
                return static_cast<ONE_CHANNEL_PACK>(index);
        return ONE_CHANNEL_PACK_A;
    }

    qvMemory::StringView ThreeChannelPackUtils::enumToStringLower(THREE_CHANNEL_PACK pack)
    {
        const unsigned int index = static_cast<unsigned int>(pack);
        return index < THREE_CHANNEL_PACK_COUNT ? THREE_CHANNEL_NAMES[index] : "unknown";
    }

    THREE_CHANNEL_PACK ThreeChannelPackUtils::stringLowerToEnum(const qvMemory::StringView& text)
    {
        // Built once, on the first call; a function-local static is initialised exactly once across threads.
        static const std::unordered_map<std::string, THREE_CHANNEL_PACK> byName = [] {
            std::unordered_map<std::string, THREE_CHANNEL_PACK> names;
            for (unsigned int index = 0; index < THREE_CHANNEL_PACK_COUNT; ++index)
                names.emplace(THREE_CHANNEL_NAMES[index], static_cast<THREE_CHANNEL_PACK>(index));
            return names;
        }();
        // The key is built from pointer and length, so the view need not end in a zero.
        auto found = byName.find(std::string(text.getData(), text.getSize()));
        return found != byName.end() ? found->second : THREE_CHANNEL_PACK_RGB;
    }
}
