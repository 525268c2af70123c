#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // Equirectangular coordinates: +X at the centre, +Y at the top row.
        constexpr char TEXT[] = R"(

qvFloat2 qvDirectionToUv(qvFloat3 direction)
{
    qvFloat3 d = normalize(direction);
    return qvFloat2(0.5 + qvAtan2(d.z, d.x) / (2.0 * 3.1415926535), 0.5 - asin(d.y) / 3.1415926535);
}
	)";
    }

    extern const ShaderPiece DIRECTION_TO_UV = makePiece(TEXT);
}
