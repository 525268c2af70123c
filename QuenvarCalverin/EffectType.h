#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

#include <cstdint>

namespace qvCalverin
{
    // Of a fixed type, so that a value read from outside lies in the enumeration even beyond its names,
    // and is named "UNKNOWN" instead of being undefined.
    enum EFFECT_TYPE : uint32_t
    {
        EFFECT_UNKNOWN = 0,
        ATMOSPHERE = 1,
        FILM_GRAIN = 2,
        FXAA = 3,
        IMAGE_ENVIRONMENT = 4,
        SSAO = 5,
        TEXTURE_COPY = 6,
        TONE_MAPPING = 7
    };

    enum COMPLEX_EFFECT_TYPE : uint32_t
    {
        COMPLEX_EFFECT_UNKNOWN = 0,
        BLUR = 1,
        DOF = 2
    };

    // Names of the effect kinds: the value's name, "UNKNOWN" outside the table; from a text, the value of
    // exactly that name (case counts), 0 otherwise.
    class QV_CALVERIN_API EffectTypeUtils
    {
    public:
        EffectTypeUtils() = delete;
        static qvMemory::StringView enumToString(EFFECT_TYPE type);
        static EFFECT_TYPE stringToEnum(const qvMemory::StringView& text);
    };

    class QV_CALVERIN_API ComplexEffectTypeUtils
    {
    public:
        ComplexEffectTypeUtils() = delete;
        static qvMemory::StringView enumToString(COMPLEX_EFFECT_TYPE type);
        static COMPLEX_EFFECT_TYPE stringToEnum(const qvMemory::StringView& text);
    };
}
