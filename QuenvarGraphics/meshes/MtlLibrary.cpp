#include <QuenvarGraphics/meshes/MtlLibrary.h>

#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarGraphics/meshes/ObjTextScanning.h>
#include <QuenvarResources/ResourceManager.h>

namespace qvGraphics::ObjReaderInternals
{
    using namespace ObjTextScanning;

    namespace
    {
        // The text after the first space of the line, without the blanks that end it.
        qvMemory::String argument(const char* p, const char* stop)
        {
            while (p < stop && *p != ' ' && *p != '\t')
                ++p;
            if (p < stop)
                ++p;
            return qvMemory::String(p, size_t(trimmedEnd(p, stop) - p));
        }

        // The last blank-separated word of the line, so that options written before a file name are passed over.
        qvMemory::String lastWord(const char* p, const char* stop)
        {
            const char* end = trimmedEnd(p, stop);
            const char* begin = end;
            while (begin > p && !isBlank(begin[-1]))
                --begin;
            return qvMemory::String(begin, size_t(end - begin));
        }

        void readValue(const char* p, const char* stop, unsigned int count, MtlMaterial::Property& property)
        {
            float values[3] = {0.0f, 0.0f, 0.0f};
            readFloats(p, stop, values, count);
            property.present = true;
            property.value = qvMaths::Vector(values[0], values[1], values[2], 0.0f);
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

        MtlMaterial::Property* mapOf(MtlMaterial& material, const char* p, const char* stop)
        {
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

    void readMtlText(const char* text, const char* end, std::vector<MtlMaterial>& materials)
    {
        const size_t first = materials.size();
        for (const char* p = text; p < end;)
        {
            const char* stop = lineEnd(p, end);
            const char letter = p < stop ? *p : '\0';
            const char second = p + 1 < stop ? p[1] : '\0';
            if (letter == 'n')
                materials.emplace_back().name = argument(p, stop);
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
                        map->path = lastWord(p, stop);
                }
            }
            p = stop + 1;
        }
    }

    std::vector<MtlMaterial> readMaterialLibraries(const std::vector<qvMemory::String>& libraries,
                                                   const qvMemory::StringView& folder)
    {
        std::vector<MtlMaterial> materials;
        for (const qvMemory::String& library : libraries)
        {
            // A library is confined to the model's folder as its textures are: an outside model must not make
            // the reader open a file elsewhere.
            if (!ModelFilePaths::acceptReference("Material library", library, "ObjEncoder"))
                continue;
            const qvMemory::String path = qvMemory::StringView(folder) + library;
            const qvMemory::Buffer text = qvResources::ResourceManager::getInstanceRef().loadFileIntoMemory(path, false);
            const char* begin = reinterpret_cast<const char*>(text.getData());
            readMtlText(begin, begin + text.getSize(), materials);
        }
        return materials;
    }
}
