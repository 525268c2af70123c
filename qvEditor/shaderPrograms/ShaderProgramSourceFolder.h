#pragma once

#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // A saved program's stage files live beside its declaration, in a folder named after the program.

    // False for a name that would leave that folder: one holding '/', '\' or ':', ".", "..", or none.
    bool isShaderProgramFolderName(const qvMemory::StringView& name);

    // "decls/p.qvpr" and "blur" give "decls/blur_src"; a declaration without a folder gives "blur_src".
    qvMemory::String shaderProgramSourceFolder(const qvMemory::StringView& declarationPath,
                                               const qvMemory::StringView& name);

    // Writes each non-empty stage into the folder (relative to the working folder, created when missing)
    // with its line feeds as carriage return and line feed, and deletes the file of an empty stage, so that
    // a reload finds the stages as they are now. A file that cannot be written stops the export with a log
    // line (false).
    bool exportShaderProgramStages(const qvGraphics::ProgramSourcesHolder& sources, const qvMemory::StringView& folder);
}
