/*
 * Converts the library materials that the model uses into materials of the decoded result, and
 * gathers their textures without repeating a path. The caller passes one flag per library
 * material, and unflagged ones are passed over, so their textures are never loaded. The map paths
 * of the kept materials go through one table shared by the whole conversion, which yields an index
 * into the result's textures or -1. The returned list leads from a material's library position to
 * its place in the result, which the sub-meshes need to refer to it.
 */
#include <QuenvarGraphics/meshes/ObjMaterials.h>

#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <string>
#include <unordered_map>

namespace qvGraphics::ObjReaderInternals
{
    namespace
    {
        // One DecodedTextureData per distinct path as written in the libraries.
        class TextureTable
        {
        public:
            // The folder and the result are held by reference, so both must outlive the table.
            TextureTable(const qvMemory::String& folder, bool load, DecodedData& result)
            : m_folder(folder), m_load(load), m_result(result)
            {
            }

            // -1 for an empty path or one that leaves the model's folder.
            int32_t add(const std::string& path, bool isNormalMap)
            {
                if (path.empty())
                    return -1;
                // Paths are compared as written: "wood.png" and "./wood.png" make two textures.
                const auto found = m_indices.find(path);
                if (found != m_indices.end())
                    return found->second;
                const qvMemory::StringView reference(path.data(), path.size());
                if (!ModelFilePaths::acceptReference("Material texture", reference, "ObjEncoder"))
                {
                    // The refusal is remembered too, so a path shared by many materials is logged
                    // once.
                    m_indices.emplace(path, -1);
                    return -1;
                }
                // The texture is appended at the end of this call, so the present size is its
                // index: with two textures listed, the new one gets 2.
                const int32_t index = int32_t(m_result._textures.getSize());
                m_indices.emplace(path, index);
                DecodedTextureData texture;
                texture._path = qvMemory::StringView(m_folder) + reference;
                texture._isNormalMap = isNormalMap;
                // Without loading, the entry still gets its path and its place, so the texture
                // indices are the same either way.
                if (m_load)
                {
                    const qvMemory::Buffer bytes =
                        qvResources::ResourceManager::getInstanceRef().loadFileIntoMemory(texture._path, false);
                    texture._image = qvImages::CompositeEncoder::decode(
                        qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()),
                        qvImages::AlignmentDescriptor{1, 1, 0, true, false});
                }
                m_result._textures.append(std::move(texture));
                return index;
            }

        private:
            const qvMemory::String& m_folder;
            bool m_load;
            DecodedData& m_result;
            std::unordered_map<std::string, int32_t> m_indices;
        };

        // A colour statement's value, with the 0 alpha it has always been given.
        qvMaths::Vector colourOf(const MtlMaterial::Property& property)
        {
            return qvMaths::Vector(property.value[0], property.value[1], property.value[2], 0.0f);
        }

        // Leaves the alpha channel as it was; only the dissolve map has that one set.
        void setColourChannels(TextureChannels& channels)
        {
            channels._red = channels._green = channels._blue = 1;
        }
    }

    std::vector<int32_t> convertMaterials(const MtlMaterials& library,
                                          const std::vector<unsigned char>& used, const qvMemory::String& folder,
                                          bool loadTextures, DecodedData& result)
    {
        const std::vector<MtlMaterial>& materials = library.list;
        TextureTable textures(folder, loadTextures, result);
        // Indexed by library position: used flags 0, 1, 1 give -1, 0, 1.
        std::vector<int32_t> kept(materials.size(), -1);
        size_t usedCount = 0;
        // Both bounds matter: a material beyond the end of the flags counts as unused and keeps
        // its -1.
        for (size_t i = 0; i < materials.size() && i < used.size(); ++i)
            usedCount += used[i] ? 1 : 0;
        // Made once at its size, each material converted as the list is made: grown one material at a time, a
        // long list is copied and cleared again at every doubling, and made of default materials first it is
        // walked twice.
        size_t next = 0;
        result._materials = qvMemory::BufferCast<DecodedMaterialData>::made(usedCount, [&](size_t index) {
            // Only the used materials counted above are asked for, so the next one is always found.
            while (!used[next])
                ++next;
            const MtlMaterial& m = materials[next];
            // Stepping past the material just taken keeps the next call from finding it again.
            kept[next++] = int32_t(index);
            DecodedMaterialData out;
            // Map and value are independent: a material with a map but no colour statement keeps
            // the default colour of DecodedMaterialData. The order of the add calls decides the
            // order in which new textures enter the result.
            out._ambientTexture = textures.add(library.pathOf(m.ambient), false);
            if (m.ambient.present)
                out._ambientColor = colourOf(m.ambient);
            out._albedoTexture = textures.add(library.pathOf(m.diffuse), false);
            if (m.diffuse.present)
                out._albedoColor = colourOf(m.diffuse);
            out._specularTexture = textures.add(library.pathOf(m.specular), false);
            if (m.specular.present)
                out._specularColor = colourOf(m.specular);
            // The bump map is the one requested as a normal map, a flag stored when its path is
            // first added.
            out._normalTexture = textures.add(library.pathOf(m.bump), true);
            out._alphaTexture = textures.add(library.pathOf(m.dissolve), false);
            if (m.dissolve.present)
                out._alpha = m.dissolve.value[0];
            setColourChannels(out._ambientChannels);
            setColourChannels(out._albedoChannels);
            setColourChannels(out._specularChannels);
            setColourChannels(out._normalChannels);
            out._alphaChannels._alpha = 1;
            return out;
        });
        // Unused materials are still -1 here, which the caller reads as no material.
        return kept;
    }
}
