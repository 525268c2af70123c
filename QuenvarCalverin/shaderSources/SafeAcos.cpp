#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // Dot products of unit vectors stray just past 1; acos of those would be NaN.
        constexpr char TEXT[] = R"(

float qvSafeAcos(float x)
{
    return acos(clamp(x, -1.0, 1.0));
}
	)";
    }

    extern const ShaderPiece SAFE_ACOS = makePiece(TEXT);
}
