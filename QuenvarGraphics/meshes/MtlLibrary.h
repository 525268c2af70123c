#pragma once

#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

#include <vector>

namespace qvGraphics::ObjReaderInternals
{
    // One material of an MTL library: the colour, dissolve and texture statements that the reader understands.
    struct MtlMaterial
    {
        struct Property
        {
            bool present = false;
            // A colour (r, g, b, 0); a dissolve value d is held as (d, 0, 0, 0).
            qvMaths::Vector value{0.0f, 0.0f, 0.0f, 0.0f};
            qvMemory::String path;
        };

        qvMemory::String name;
        Property ambient;
        Property diffuse;
        Property specular;
        Property bump;
        Property dissolve;
    };

    // Appends the materials of one library's text. Statements are recognised by the first character of
    // their line; anything before the first newmtl statement is ignored.
    void readMtlText(const char* text, const char* end, std::vector<MtlMaterial>& materials);

    // The materials of every library in order, read from the folder (already ending in a separator, or
    // empty). A library outside the folder is refused with a log line; unreadable ones give no materials.
    std::vector<MtlMaterial> readMaterialLibraries(const std::vector<qvMemory::String>& libraries,
                                                   const qvMemory::StringView& folder);
}
