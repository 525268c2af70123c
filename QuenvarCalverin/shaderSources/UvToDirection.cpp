/*
 * Turns equirectangular texture coordinates into a unit direction: the centre (0.5, 0.5) gives +X,
 * and uv.y of 1 gives -Y.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The inverse of qvDirectionToUv.
        constexpr char TEXT[] = R"(

qvFloat3 qvUvToDirection(qvFloat2 uv)
{
    float a = (uv.x - 0.5) * 2.0 * 3.1415926535;
    float e = (uv.y - 0.5) * 3.1415926535;
    return normalize(qvFloat3(cos(a) * cos(e), -sin(e), sin(a) * cos(e)));
}
	)";
    }

    extern const ShaderPiece UV_TO_DIRECTION = makePiece(TEXT);
}
