#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // What both depth-of-field stages read from their constants (the camera's projection, then the planes),
        // and a stored depth turned into a distance from the camera in world units. Joined before each stage's
        // own text.
        constexpr char TEXT[] = R"(

#define PROJ_A projectionVars.x
#define PROJ_B projectionVars.y
#define CAM_NEAR projectionVars.z
#define CAM_FAR projectionVars.w
#define DOF_NEAR dofParameters.x
#define DOF_FAR dofParameters.y
#define DOF_FOCUS dofParameters.z
#define DOF_THICKNESS dofParameters.w

#ifdef LINEAR_DEPTH
#define DOF_LINEAR_DEPTH(d) (d)
#else
#define DOF_LINEAR_DEPTH(d) (PROJ_B / ((d) - PROJ_A))
#endif
#define DOF_WORLD_DEPTH(d) (CAM_NEAR + DOF_LINEAR_DEPTH(d) * (CAM_FAR - CAM_NEAR))
	)";
    }

    extern const ShaderPiece DOF_DEPTH_MACROS = makePiece(TEXT);
}
