#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // By the bits: compilers may fold x != x away. An all-ones exponent with a non-zero mantissa is NaN;
        // the infinities have a zero mantissa.
        constexpr char TEXT[] = R"(

bool qvIsNan(float x)
{
#ifdef QV_HLSL
    uint bits = asuint(x);
#else
    uint bits = floatBitsToUint(x);
#endif
    return (bits & 0x7fffffffu) > 0x7f800000u;
}
	)";
    }

    extern const ShaderPiece IS_NAN = makePiece(TEXT);
}
