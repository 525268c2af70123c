#pragma once

#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvGraphics::ObjReaderInternals
{
    // One material of an MTL library: the colour, dissolve and texture statements that the reader understands.
    // A library may hold a hundred thousand of them, so a material is kept small and plain: its name is a
    // view of the library's text, held beside the materials, and its map paths are in a list of their own.
    struct MtlMaterial
    {
        static constexpr uint32_t NO_PATH = 0xFFFFFFFFu;

        struct Property
        {
            // A colour (r, g, b); a dissolve value d is held as (d, 0, 0).
            float value[3] = {0.0f, 0.0f, 0.0f};
            bool present = false;
            // Index into MtlMaterials::paths; NO_PATH when no map statement named a file.
            uint32_t path = NO_PATH;
        };

        Property ambient;
        Property diffuse;
        Property specular;
        Property bump;
        Property dissolve;
    };

    struct MtlMaterials
    {
        std::vector<MtlMaterial> list;
        // The name of each material of the list, a view of one of the texts.
        std::vector<std::string_view> names;
        std::vector<std::string> paths;
        // The libraries' texts, which the names view.
        std::vector<qvMemory::Buffer> texts;

        // The file named by the property's last map statement; empty when none did.
        const std::string& pathOf(const MtlMaterial::Property& property) const;
    };

    // Appends the materials of one library's text, which must outlive the names. Statements are recognised
    // by the first character of their line; anything before the first newmtl statement is ignored.
    void readMtlText(const char* text, const char* end, MtlMaterials& materials);

    // The materials of every library in order, read from the folder (already ending in a separator, or
    // empty). A library outside the folder is refused with a log line; unreadable ones give no materials.
    MtlMaterials readMaterialLibraries(const std::vector<qvMemory::String>& libraries,
                                                   const qvMemory::StringView& folder);
}
