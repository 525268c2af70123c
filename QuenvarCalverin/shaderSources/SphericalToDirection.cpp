#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // phi from +Y, theta around Y from +Z towards +X; the result is unit length already.
        constexpr char TEXT[] = R"(

qvFloat3 qvSphericalToDirection(float theta, float phi)
{
    return qvFloat3(sin(phi) * sin(theta), cos(phi), sin(phi) * cos(theta));
}
	)";
    }

    extern const ShaderPiece SPHERICAL_TO_DIRECTION = makePiece(TEXT);
}
