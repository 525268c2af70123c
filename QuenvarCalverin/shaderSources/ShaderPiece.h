/*
 * Shader texts are handed around as a pointer with a length, fixed at compile time by makePiece
 * from a char array. The struct owns nothing: the array must outlive the piece, which the sources
 * here meet with namespace-scope constants. A complete program is made by joining pieces, and
 * their order counts, since macros, structures and functions must be declared before the piece
 * that uses them.
 */
#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

#include <cstddef>

namespace qvCalverin::shaderSources
{
    // A constant text of the library's shader sources. Defined with constant initialisation in its own file,
    // so that no static initialiser of another file can read it before it is set.
    struct ShaderPiece
    {
        // Borrowed, not owned.
        const char* text;
        // Counted in chars, without the terminator.
        size_t size;

        // Hands over the stored length, so the text is not searched for its end.
        qvMemory::StringView view() const { return qvMemory::StringView(text, size); }
    };

    // size without the terminating NUL.
    template <size_t N>
    constexpr ShaderPiece makePiece(const char (&text)[N])
    {
        // For "ab" N is 3 and size 2; an empty literal gives 0. An array without a terminator
        // would lose its last character.
        return ShaderPiece{text, N - 1};
    }

    // Exported, so that tests can draw a piece on its own.
    extern QV_CALVERIN_API const ShaderPiece SPHERE_INTERSECTION;
    extern QV_CALVERIN_API const ShaderPiece SPHERICAL_TO_DIRECTION;
    extern QV_CALVERIN_API const ShaderPiece DIRECTION_TO_UV;
    extern QV_CALVERIN_API const ShaderPiece UV_TO_DIRECTION;
    extern QV_CALVERIN_API const ShaderPiece SAFE_ACOS;
    extern QV_CALVERIN_API const ShaderPiece IS_NAN;
    extern QV_CALVERIN_API const ShaderPiece LINEAR_DEPTH;
    extern QV_CALVERIN_API const ShaderPiece MATHS_CONSTANTS;
    extern QV_CALVERIN_API const ShaderPiece POST_PROCESS_DEFAULT_VERTEX;
    // Reads its kernel, bias and out-of-bounds macros when it is compiled, so a program must
    // define them ahead of this piece.
    extern QV_CALVERIN_API const ShaderPiece SHADOW_MAP;
    extern QV_CALVERIN_API const ShaderPiece PBS_STAGE_INTERFACE;
    extern QV_CALVERIN_API const ShaderPiece PBS_VERTEX;
    extern QV_CALVERIN_API const ShaderPiece PBS_PIXEL_DECLARATIONS;
    extern QV_CALVERIN_API const ShaderPiece PBS_PIXEL_FUNCTIONS;
    extern QV_CALVERIN_API const ShaderPiece TEXTURE_COPY_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece TONE_MAPPING_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece FILM_GRAIN_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece SPHERICAL_MAP_DECLARATIONS;
    // Calls qvUvToDirection, so UV_TO_DIRECTION has to precede it.
    extern QV_CALVERIN_API const ShaderPiece SPHERICAL_MAP_MAIN;
    extern QV_CALVERIN_API const ShaderPiece ENV_FILTER_VERTEX;
    extern QV_CALVERIN_API const ShaderPiece ENV_FILTER_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece FXAA_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece IMAGE_ENVIRONMENT_VERTEX;
    extern QV_CALVERIN_API const ShaderPiece IMAGE_ENVIRONMENT_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece ATMOSPHERE_VERTEX;
    extern QV_CALVERIN_API const ShaderPiece ATMOSPHERE_COMMON;
    extern QV_CALVERIN_API const ShaderPiece ATMOSPHERE_MAIN;
    extern QV_CALVERIN_API const ShaderPiece ATMOSPHERE_LUT;
    extern QV_CALVERIN_API const ShaderPiece BLUR_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece DOF_DEPTH_MACROS;
    extern QV_CALVERIN_API const ShaderPiece DOF_DOWN_SAMPLING_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece DOF_BLEND_PIXEL;
    extern QV_CALVERIN_API const ShaderPiece SSAO_VERTEX;
    extern QV_CALVERIN_API const ShaderPiece SSAO_PIXEL;
}
