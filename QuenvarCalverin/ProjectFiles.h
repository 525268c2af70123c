#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/String.h>

namespace qvCalverin
{
    // The three files a project path stands for, relative to the working folder. They share one base, the
    // path without the extension of its last component (a dotted folder name stays whole), so that whatever
    // extension the path was given, saving and loading name the same files.
    struct QV_CALVERIN_API ProjectFiles
    {
        static ProjectFiles of(const qvMemory::StringView& projectPath);

        qvMemory::String resourceSet;
        qvMemory::String materials;
        qvMemory::String scripts;
    };
}
