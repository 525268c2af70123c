/*
 * Turns effect kinds into names and back through two arrays whose index is the enum value. A value
 * indexes its array directly; a text is looked up in a map built from the same array, so both
 * directions agree.
 */
#include <QuenvarCalverin/EffectType.h>

#include <cstddef>
#include <string>
#include <unordered_map>

namespace qvCalverin
{
    namespace
    {
        // Entry i must name the enumerator of value i: FXAA is 3 and stands fourth. A new kind
        // needs its name here and a larger size in the table's declaration below.
        const char* const EFFECT_NAMES[] = {"UNKNOWN",           "ATMOSPHERE", "FILM_GRAIN",   "FXAA",
                                            "IMAGE_ENVIRONMENT", "SSAO",       "TEXTURE_COPY", "TONE_MAPPING"};
        const char* const COMPLEX_EFFECT_NAMES[] = {"UNKNOWN", "BLUR", "DOF"};

        // One name table walked both ways; the text-to-value map is built on first use.
        template <size_t N>
        struct NameTable
        {
            const char* const (&names)[N];

            qvMemory::StringView name(unsigned int value) const { return value < N ? names[value] : names[0]; }

            unsigned int value(const qvMemory::StringView& text) const
            {
                // The static belongs to the instantiation for N, not to the object. Sizes 8 and 3
                // get a map each; a second table of the same size would share the first one's map.
                static const std::unordered_map<std::string, unsigned int> byName = [this] {
                    std::unordered_map<std::string, unsigned int> values;
                    for (unsigned int index = 0; index < N; ++index)
                        values.emplace(names[index], index);
                    return values;
                }();
                auto found = byName.find(std::string(text.getData(), text.getSize()));
                return found != byName.end() ? found->second : 0;
            }
        };

        const NameTable<8> EFFECTS{EFFECT_NAMES};
        const NameTable<3> COMPLEX_EFFECTS{COMPLEX_EFFECT_NAMES};
    }

    qvMemory::StringView EffectTypeUtils::enumToString(EFFECT_TYPE type) { return EFFECTS.name(type); }
    EFFECT_TYPE EffectTypeUtils::stringToEnum(const qvMemory::StringView& text)
    {
        return static_cast<EFFECT_TYPE>(EFFECTS.value(text));
    }
    qvMemory::StringView ComplexEffectTypeUtils::enumToString(COMPLEX_EFFECT_TYPE type)
    {
        return COMPLEX_EFFECTS.name(type);
    }
    COMPLEX_EFFECT_TYPE ComplexEffectTypeUtils::stringToEnum(const qvMemory::StringView& text)
    {
        return static_cast<COMPLEX_EFFECT_TYPE>(COMPLEX_EFFECTS.value(text));
    }
}
