/*
 * Composes the atmosphere shader texts. Both pixel texts start from one prefix and append their
 * own main part, and the sky also takes the shadow-map function. Each joined text is kept in a
 * function-local static, which the returned views point into.
 */
#include <QuenvarCalverin/AtmosphereSources.h>
#include <QuenvarCalverin/GeometryLib.h>
#include <QuenvarCalverin/MathsLib.h>
#include <QuenvarCalverin/ShadowMappingLib.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarMemory/String.h>

namespace qvCalverin
{
    namespace
    {
        const qvMemory::String& commonPrefix()
        {
            // Joined in order of use: constants and helpers come before the atmosphere code, since
            // shader languages want a declaration before its use.
            static const qvMemory::String joined =
                qvMemory::String(MathsLib::qvMathsConstants()) + MathsLib::qvSafeAcos() +
                MathsLib::qvComputeLinearDepth() + GeometryLib::qvGetSphereIntersection() +
                GeometryLib::qvSphericalToDirection() + shaderSources::ATMOSPHERE_COMMON.view();
            return joined;
        }
    }

    // Joined on first use, as the other composed texts: the pieces are constant data, so no initialisation
    // order between files matters.
    qvMemory::StringView AtmosphereSources::vertex() { return shaderSources::ATMOSPHERE_VERTEX.view(); }

    qvMemory::StringView AtmosphereSources::pixel()
    {
        // Static, because the returned view does not own its characters.
        static const qvMemory::String joined =
            commonPrefix() + ShadowMappingLib::qvShadowMap() + shaderSources::ATMOSPHERE_MAIN.view();
        return joined;
    }

    qvMemory::StringView AtmosphereSources::lutPixel()
    {
        static const qvMemory::String joined = commonPrefix() + shaderSources::ATMOSPHERE_LUT.view();
        return joined;
    }
}
