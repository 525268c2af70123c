/*
 * Turns the text of MTL libraries into one flat list of materials, with names and map paths in
 * lists beside it. Each accepted library is loaded and kept in memory, then its text is scanned
 * twice: once to count materials and reserve room, once to fill them in. A colour, dissolve or map
 * statement changes the material that the latest newmtl line opened. Names are views into the kept
 * texts, so those must live as long as the names are used, while map paths are copied strings
 * reached by index.
 */
#include <QuenvarGraphics/meshes/MtlLibrary.h>

#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarGraphics/meshes/ObjTextScanning.h>
#include <QuenvarResources/ResourceManager.h>

#include <algorithm>

namespace qvGraphics::ObjReaderInternals
{
    using namespace ObjTextScanning;

    namespace
    {
        // The text after the first space of the line, without the blanks that end it.
        std::string_view argument(const char* p, const char* stop)
        {
            // Passes the keyword and a single blank but keeps inner blanks: "newmtl Dark Oak"
            // gives "Dark Oak", where lastWord would give "Oak".
            while (p < stop && *p != ' ' && *p != '\t')
                ++p;
            if (p < stop)
                ++p;
            return std::string_view(p, size_t(trimmedEnd(p, stop) - p));
        }

        // The last blank-separated word of the line, so that options written before a file name are passed over.
        std::string lastWord(const char* p, const char* stop)
        {
            const char* end = trimmedEnd(p, stop);
            const char* begin = end;
            while (begin > p && !isBlank(begin[-1]))
                --begin;
            return std::string(begin, size_t(end - begin));
        }

        // Values beyond count stay zero, so a dissolve of 0.5 is stored as (0.5, 0, 0). The
        // present flag tells a written zero from a statement that never came.
        void readValue(const char* p, const char* stop, unsigned int count, MtlMaterial::Property& property)
        {
            float values[3] = {0.0f, 0.0f, 0.0f};
            readFloats(p, stop, values, count);
            property.present = true;
            for (int i = 0; i < 3; ++i)
                property.value[i] = values[i];
        }

        MtlMaterial::Property* colourOf(MtlMaterial& material, char which)
        {
            switch (which)
            {
            case 'a': return &material.ambient;
            case 'd': return &material.diffuse;
            case 's': return &material.specular;
            default: return nullptr;
            }
        }

        // The newmtl statements of the text, so that the list is made once at its size.
        size_t countMaterials(const char* text, const char* end)
        {
            size_t count = 0;
            // Must use the same first-letter test as readMtlText, or the room reserved would not
            // match the materials appended.
            for (const char* p = text; p < end; p = lineEnd(p, end) + 1)
                count += *p == 'n' ? 1 : 0;
            return count;
        }

        // Picks the property from the letters after "map_": "map_Kd" gives diffuse, "map_Bump"
        // gives bump and "map_d" gives dissolve. Null means that the caller passes the line over.
        MtlMaterial::Property* mapOf(MtlMaterial& material, const char* p, const char* stop)
        {
            // At least six characters are needed because p[5] is read below.
            if (stop - p < 6 || p[1] != 'a' || p[2] != 'p' || p[3] != '_')
                return nullptr;
            switch (p[4])
            {
            case 'B':
            case 'b': return &material.bump;
            case 'K': return colourOf(material, p[5]);
            case 'd': return isBlank(p[5]) ? &material.dissolve : nullptr;
            default: return nullptr;
            }
        }
    }

    const std::string& MtlMaterials::pathOf(const MtlMaterial::Property& property) const
    {
        // NO_PATH is the largest 32-bit value, so it fails the bound check and ends up here.
        // Static, because a reference to it is returned.
        static const std::string none;
        return property.path < paths.size() ? paths[property.path] : none;
    }

    void readMtlText(const char* text, const char* end, MtlMaterials& library)
    {
        std::vector<MtlMaterial>& materials = library.list;
        // The size on entry tells whether this text has opened a material yet. Without it,
        // statements ahead of its first newmtl would alter the last material of the previous
        // library.
        const size_t first = materials.size();
        // Never below twice the room there is: a model of many libraries still moves its materials a few
        // times only.
        const size_t needed = first + countMaterials(text, end);
        // With 100 materials in a capacity of 100 and 5 more to come, room is made for 200, not
        // 105.
        if (needed > materials.capacity())
        {
            materials.reserve(std::max(needed, 2 * materials.capacity()));
            library.names.reserve(materials.capacity());
        }
        for (const char* p = text; p < end;)
        {
            const char* stop = lineEnd(p, end);
            // An empty line gives '\0', which matches no statement.
            const char letter = p < stop ? *p : '\0';
            const char second = p + 1 < stop ? p[1] : '\0';
            if (letter == 'n')
            {
                // The list and the names grow together, so that one index serves both.
                materials.emplace_back();
                library.names.push_back(argument(p, stop));
            }
            else if (materials.size() > first)
            {
                MtlMaterial& material = materials.back();
                if (letter == 'K' && p + 2 < stop && isBlank(p[2]))
                {
                    if (MtlMaterial::Property* colour = colourOf(material, second))
                        readValue(p + 2, stop, 3, *colour);
                }
                else if (letter == 'd' && isBlank(second))
                    readValue(p + 1, stop, 1, material.dissolve);
                else if (letter == 'm')
                {
                    if (MtlMaterial::Property* map = mapOf(material, p, stop))
                    {
                        // The index is taken before the path is appended. A second map statement
                        // for the same property replaces the index, and the earlier path stays in
                        // the list unused.
                        map->path = uint32_t(library.paths.size());
                        library.paths.push_back(lastWord(p, stop));
                    }
                }
            }
            p = stop + 1;
        }
    }

    MtlMaterials readMaterialLibraries(const std::vector<qvMemory::String>& libraries, const qvMemory::StringView& folder)
    {
        MtlMaterials materials;
        for (const qvMemory::String& library : libraries)
        {
            // A library is confined to the model's folder as its textures are: an outside model must not make
            // the reader open a file elsewhere.
            if (!ModelFilePaths::acceptReference("Material library", library, "ObjEncoder"))
                continue;
            const qvMemory::String path = qvMemory::StringView(folder) + library;
            // The buffer joins the list before it is parsed, because the names must view the text
            // that is kept.
            materials.texts.push_back(qvResources::ResourceManager::getInstanceRef().loadFileIntoMemory(path, false));
            const qvMemory::Buffer& text = materials.texts.back();
            const char* begin = reinterpret_cast<const char*>(text.getData());
            readMtlText(begin, begin + text.getSize(), materials);
        }
        return materials;
    }
}
