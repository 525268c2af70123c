#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstddef>

namespace qvCalverin::shaderSources
{
    // A constant text of the library's shader sources. Defined with constant initialisation in its own file,
    // so that no static initialiser of another file can read it before it is set.
    struct ShaderPiece
    {
        const char* text;
        size_t size;

        qvMemory::StringView view() const { return qvMemory::StringView(text, size); }
    };

    // size without the terminating NUL.
    template <size_t N>
    constexpr ShaderPiece makePiece(const char (&text)[N])
    {
        return ShaderPiece{text, N - 1};
    }

    extern const ShaderPiece SPHERE_INTERSECTION;
    extern const ShaderPiece SPHERICAL_TO_DIRECTION;
    extern const ShaderPiece DIRECTION_TO_UV;
    extern const ShaderPiece UV_TO_DIRECTION;
    extern const ShaderPiece SAFE_ACOS;
    extern const ShaderPiece IS_NAN;
    extern const ShaderPiece LINEAR_DEPTH;
    extern const ShaderPiece MATHS_CONSTANTS;
    extern const ShaderPiece POST_PROCESS_DEFAULT_VERTEX;
    extern const ShaderPiece SHADOW_MAP;
    extern const ShaderPiece PBS_STAGE_INTERFACE;
    extern const ShaderPiece PBS_VERTEX;
    extern const ShaderPiece PBS_PIXEL_DECLARATIONS;
    extern const ShaderPiece PBS_PIXEL_FUNCTIONS;
    extern const ShaderPiece TEXTURE_COPY_PIXEL;
    extern const ShaderPiece TONE_MAPPING_PIXEL;
    extern const ShaderPiece FILM_GRAIN_PIXEL;
    extern const ShaderPiece SPHERICAL_MAP_DECLARATIONS;
    extern const ShaderPiece SPHERICAL_MAP_MAIN;
    extern const ShaderPiece ENV_FILTER_VERTEX;
    extern const ShaderPiece ENV_FILTER_PIXEL;
    extern const ShaderPiece FXAA_PIXEL;
    extern const ShaderPiece IMAGE_ENVIRONMENT_VERTEX;
    extern const ShaderPiece IMAGE_ENVIRONMENT_PIXEL;
    extern const ShaderPiece ATMOSPHERE_VERTEX;
    extern const ShaderPiece ATMOSPHERE_COMMON;
    extern const ShaderPiece ATMOSPHERE_MAIN;
    extern const ShaderPiece ATMOSPHERE_LUT;
    extern const ShaderPiece BLUR_PIXEL;
    extern const ShaderPiece DOF_DEPTH_MACROS;
    extern const ShaderPiece DOF_DOWN_SAMPLING_PIXEL;
    extern const ShaderPiece DOF_BLEND_PIXEL;
    extern const ShaderPiece SSAO_VERTEX;
    extern const ShaderPiece SSAO_PIXEL;
}
