#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // The two values are the camera's projection parameters as the renderer feeds them.
        constexpr char TEXT[] = R"(

float qvComputeLinearDepth(float nonLinearDepth, float projectionA, float projectionB)
{
    return projectionB / (nonLinearDepth - projectionA);
}
	)";
    }

    extern const ShaderPiece LINEAR_DEPTH = makePiece(TEXT);
}
