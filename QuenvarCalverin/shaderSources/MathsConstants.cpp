/*
 * Publishes one shader fragment that defines pi to ten decimals as QV_PI.
 */
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        constexpr char TEXT[] = R"(

#define QV_PI 3.1415926535
	)";
    }

    extern const ShaderPiece MATHS_CONSTANTS = makePiece(TEXT);
}
