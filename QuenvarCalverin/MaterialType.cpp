/*
 * Converts material types to text and back, with everything but PBS falling to the unknown value.
 */
#include <QuenvarCalverin/MaterialType.h>

namespace qvCalverin
{
    qvMemory::StringView MaterialTypeUtils::enumToString(MATERIAL_TYPE type) { return type == PBS ? "PBS" : "UNKNOWN"; }

    MATERIAL_TYPE MaterialTypeUtils::stringToEnum(const qvMemory::StringView& text)
    {
        return text == "PBS" ? PBS : UNKNOWN;
    }
}
