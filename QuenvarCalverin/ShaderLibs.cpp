/*
 * Hands out shader text for four library classes: each accessor returns the view of one constant,
 * found through the using-directive for shaderSources, and joining the pieces is left to the
 * caller.
 */
#include <QuenvarCalverin/GeometryLib.h>
#include <QuenvarCalverin/MathsLib.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarCalverin/ShadowMappingLib.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin
{
    using namespace shaderSources;

    // Lookup in a member function starts in the class itself, so a member named
    // SPHERE_INTERSECTION would be taken here before the piece of that name.
    qvMemory::StringView GeometryLib::qvGetSphereIntersection() { return SPHERE_INTERSECTION.view(); }
    qvMemory::StringView GeometryLib::qvSphericalToDirection() { return SPHERICAL_TO_DIRECTION.view(); }
    qvMemory::StringView GeometryLib::qvDirectionToUv() { return DIRECTION_TO_UV.view(); }
    qvMemory::StringView GeometryLib::qvUvToDirection() { return UV_TO_DIRECTION.view(); }

    qvMemory::StringView MathsLib::qvSafeAcos() { return SAFE_ACOS.view(); }
    qvMemory::StringView MathsLib::qvIsNan() { return IS_NAN.view(); }
    qvMemory::StringView MathsLib::qvComputeLinearDepth() { return LINEAR_DEPTH.view(); }
    qvMemory::StringView MathsLib::qvMathsConstants() { return MATHS_CONSTANTS.view(); }

    qvMemory::StringView PostProcessingLib::qvPostProcessDefaultVertex() { return POST_PROCESS_DEFAULT_VERTEX.view(); }

    qvMemory::StringView ShadowMappingLib::qvShadowMap() { return SHADOW_MAP.view(); }
}
