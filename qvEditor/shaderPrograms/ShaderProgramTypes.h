#pragma once

#include <qvEditor/shaderPrograms/ShaderProgramStages.h>

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarWinUi/Enums.h>

namespace qvEditor
{
    // The editor numbers the program kinds in its own order (0 is none: sources valid for no kind); what a
    // kind means in the renderer, in the panel and as a new program's texts is one row here.
    struct ShaderProgramTypeRow
    {
        int editorType;
        qvGraphics::PROGRAM_TYPE rendererType;
        // The panel's check box of the kind, and the point of it the confirmation hangs from.
        const char* checkSuffix;
        qvWinUi::RELATIVE_POSITION confirmationAnchor;
        // Per stage, in stage order; null for a stage the kind starts without.
        const char* const* defaults;
    };

    inline constexpr unsigned int SHADER_PROGRAM_TYPE_COUNT = 4;
    extern const ShaderProgramTypeRow SHADER_PROGRAM_TYPES[SHADER_PROGRAM_TYPE_COUNT];

    // Null for 0 and any other number outside the table.
    const ShaderProgramTypeRow* findShaderProgramType(int editorType);

    // 0 for a renderer type outside the table.
    int editorProgramType(qvGraphics::PROGRAM_TYPE rendererType);

    // The kind's default texts and no define; empty for a number outside the table.
    qvGraphics::ProgramSourcesHolder defaultProgramSources(int editorType);
}
