/*
 * Defines the program types the editor offers and converts between its numbers and the renderer's
 * types. Each row points to an array of default texts laid out like SHADER_PROGRAM_STAGES, and
 * defaultProgramSources walks both with one index, so their orders must agree.
 */
#include <qvEditor/shaderPrograms/ShaderProgramTypes.h>

#include <qvEditor/shaderPrograms/ShaderProgramDefaultSources.h>

namespace qvEditor
{
    namespace
    {
        using Texts = ShaderProgramDefaultSources;

        // Stage order: vertex, hull, domain, geometry, pixel, compute, raytracing.
        const char* const PIPELINE_TEXTS[SHADER_PROGRAM_STAGE_COUNT] = {
            Texts::PIPELINE_VERTEX, nullptr, nullptr, nullptr, Texts::PIPELINE_PIXEL, nullptr, nullptr};
        // Vertex at 0 and geometry at 3; this type starts without a pixel text.
        const char* const GEOMETRY_TEXTS[SHADER_PROGRAM_STAGE_COUNT] = {
            Texts::GEOMETRY_VERTEX, nullptr, nullptr, Texts::GEOMETRY_GEOMETRY, nullptr, nullptr, nullptr};
        // Only index 5, the compute stage, has a text.
        const char* const COMPUTE_TEXTS[SHADER_PROGRAM_STAGE_COUNT] = {nullptr, nullptr, nullptr,       nullptr,
                                                                       nullptr, Texts::COMPUTE, nullptr};
        const char* const RAYTRACING_TEXTS[SHADER_PROGRAM_STAGE_COUNT] = {nullptr, nullptr, nullptr,          nullptr,
                                                                          nullptr, nullptr, Texts::RAYTRACING};
    }

    // Rows are found by their editorType, not by position: type 1 sits at index 0.
    const ShaderProgramTypeRow SHADER_PROGRAM_TYPES[SHADER_PROGRAM_TYPE_COUNT] = {
        {1, qvGraphics::PROGRAM_PIPELINE, "_PIPELINE_CHECK", qvWinUi::BOTTOM_LEFT, PIPELINE_TEXTS},
        {2, qvGraphics::PROGRAM_GEOMETRY, "_GEOMETRY_CHECK", qvWinUi::BOTTOM_LEFT, GEOMETRY_TEXTS},
        {3, qvGraphics::PROGRAM_COMPUTE, "_COMPUTE_CHECK", qvWinUi::BOTTOM_LEFT, COMPUTE_TEXTS},
        {4, qvGraphics::PROGRAM_RAYTRACING, "_RAYTRACING_CHECK", qvWinUi::BOTTOM, RAYTRACING_TEXTS},
    };

    // The result points into the constant table, so it stays valid and is not to be deleted.
    const ShaderProgramTypeRow* findShaderProgramType(int editorType)
    {
        for (const ShaderProgramTypeRow& row : SHADER_PROGRAM_TYPES)
            if (row.editorType == editorType)
                return &row;
        return nullptr;
    }

    int editorProgramType(qvGraphics::PROGRAM_TYPE rendererType)
    {
        for (const ShaderProgramTypeRow& row : SHADER_PROGRAM_TYPES)
            if (row.rendererType == rendererType)
                return row.editorType;
        // 0 is the editor's number for no type, and findShaderProgramType answers it with null.
        return 0;
    }

    qvGraphics::ProgramSourcesHolder defaultProgramSources(int editorType)
    {
        qvGraphics::ProgramSourcesHolder sources;
        // Type 2 sets the vertex and geometry texts and skips the five null entries; an unknown
        // number skips the loop, leaving the holder as constructed.
        if (const ShaderProgramTypeRow* row = findShaderProgramType(editorType))
            for (unsigned int stage = 0; stage < SHADER_PROGRAM_STAGE_COUNT; ++stage)
                if (row->defaults[stage] != nullptr)
                    (sources.*SHADER_PROGRAM_STAGES[stage].setText)(row->defaults[stage]);
        return sources;
    }
}
