#pragma once

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // Where the editor's own files of a project go, beside the files the engine's project loader reads and
    // writes. Paths are relative to the working folder, as the project path is.
    namespace ProjectPaths
    {
        // The base every file of the project shares (the project loader's own): the editor-specs file is
        // found wherever the project's other files are.
        qvMemory::String editorSpecsFile(const qvMemory::StringView& projectPath);

        // The text up to and including the last '/' or '\' (the file dialogs give Windows paths); empty
        // when there is none.
        qvMemory::String projectFolder(const qvMemory::StringView& projectPath);

        // Whether a program name can be a folder of "programs/": false for an empty name, ".", one holding
        // "..", a separator, ':' or another character Windows refuses in file names, so that no export
        // writes outside that folder.
        bool isProgramFolderName(const qvMemory::StringView& name);
    }
}
