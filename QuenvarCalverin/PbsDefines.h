#pragma once

#include <QuenvarCalverin/PbsMaterialInfo.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class ProgramSourcesHolder;
}

namespace qvCalverin
{
    enum PBS_DEFINE_STAGE
    {
        PBS_DEFINE_VERTEX = 1,
        PBS_DEFINE_PIXEL = 2,
        PBS_DEFINE_BOTH = 3
    };

    // One row of the program's define table: added to its stages, in table order, when its condition holds.
    // A null value is the empty one.
    struct PbsDefineRow
    {
        PBS_DEFINE_STAGE stage;
        const char* name;
        bool (*when)(const PbsMaterialInfo& info);
        qvMemory::String (*value)(const PbsMaterialInfo& info);
    };

    // Appends the defines of the settings to the holder's vertex and pixel lists. The settings' packed
    // textures and map kinds must be those of the load (the record the program is chosen by).
    void addPbsDefines(const PbsMaterialInfo& info, qvGraphics::ProgramSourcesHolder& sources);

    // Whether a map counts as a cube map: a loaded texture by its type, one not loaded yet by the setting.
    bool countsAsCubeMap(const qvGraphics::Texture* texture, bool cubeByDefault);
}
