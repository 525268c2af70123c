#pragma once

#include <QuenvarMemory/String.h>

#include <cstdint>
#include <string_view>
#include <vector>

// The two passes of the OBJ reader over its text: counting, then filling arrays sized by the counts. Both
// walk the text through one statement dispatcher, so they always see the same statements.
namespace qvGraphics::ObjReaderInternals
{
    constexpr uint32_t NO_INDEX = 0x7FFFFFFF;

    // One face corner: 0-based indices into the position, normal and texture-coordinate arrays.
    struct Corner
    {
        uint32_t position;
        uint32_t normal;
        uint32_t texCoord;
    };

    struct SubMesh
    {
        uint64_t firstCorner = 0;
        int32_t material = -1;
        bool startsEntity = false;
    };

    struct Counts
    {
        uint64_t positions = 0;
        uint64_t normals = 0;
        uint64_t texCoords = 0;
        uint64_t triangles = 0;
        uint64_t subMeshes = 1;
        // One entry per material library statement: the text after its keyword.
        std::vector<qvMemory::String> libraries;
        // One entry per usemtl statement: the material name it asks for, a view of the text.
        std::vector<std::string_view> materialUses;
    };

    struct Settings
    {
        float scale[3] = {1.0f, 1.0f, 1.0f};
        bool invertUvY = false;
        bool invertWindingOrder = false;
    };

    // What the filling pass produced. Every face is fanned into triangles; the corners of triangle t are
    // corners[3t .. 3t + 2].
    struct Content
    {
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> texCoords;
        std::vector<Corner> corners;
        std::vector<SubMesh> subMeshes;
        // Faces left out because a corner named a position, normal or texture coordinate that is not there.
        uint64_t droppedFaces = 0;
    };

    // Material names as the filling pass looks them up; a usemtl statement marks the first equal name used.
    struct MaterialNames
    {
        const std::vector<std::string_view>& names;
        std::vector<unsigned char> used;
    };

    Counts countStatements(const char* text, const char* end);
    void readStatements(const char* text, const char* end, const Counts& counts, const Settings& settings,
                        MaterialNames& materials, Content& content);
}
