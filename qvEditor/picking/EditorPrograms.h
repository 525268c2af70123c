#pragma once

#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    class Program;
    class Shader;
}

namespace qvEditor
{
    // The stages of one of the editor's own programs; a null geometry text gives no geometry stage.
    struct EditorProgramStages
    {
        const char* vertex;
        const char* geometry;
        const char* pixel;
    };

    // Graphics set-up. The hidden program of that name, set from the texts and loaded. A program that does
    // not compile is kept all the same, and its name and the compiler's text go to the editor log.
    qvGraphics::Program* makeEditorProgram(const qvMemory::StringView& name, const EditorProgramStages& stages);

    // The hidden shader of that name over the program, reading the view and projection matrices of the
    // active render camera from constant buffer 0 and the world matrix as its first instance value; loaded
    // by the caller once its other instance values are in place.
    qvGraphics::Shader* makeEditorSceneShader(const qvMemory::StringView& name, qvGraphics::Program* program);
}
