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
            TextureTable(const qvMemory::String& folder, bool load, DecodedData& result)
            : m_folder(folder), m_load(load), m_result(result)
            {
            }

            // -1 for an empty path or one that leaves the model's folder.
            int32_t add(const qvMemory::String& path, bool isNormalMap)
            {
                if (path.empty())
                    return -1;
                const std::string key(path.getData(), path.getSize());
                const auto found = m_indices.find(key);
                if (found != m_indices.end())
                    return found->second;
                if (!ModelFilePaths::acceptReference("Material texture", path, "ObjEncoder"))
                {
                    m_indices.emplace(key, -1);
                    return -1;
                }
                const int32_t index = int32_t(m_result._textures.getSize());
                m_indices.emplace(key, index);
                DecodedTextureData texture;
                texture._path = qvMemory::StringView(m_folder) + path;
                texture._isNormalMap = isNormalMap;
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

        void setColourChannels(TextureChannels& channels)
        {
            channels._red = channels._green = channels._blue = 1;
        }
    }

    std::vector<int32_t> convertMaterials(const std::vector<MtlMaterial>& materials,
                                          const std::vector<unsigned char>& used, const qvMemory::String& folder,
                                          bool loadTextures, DecodedData& result)
    {
        TextureTable textures(folder, loadTextures, result);
        std::vector<int32_t> kept(materials.size(), -1);
        for (size_t i = 0; i < materials.size(); ++i)
        {
            if (i >= used.size() || !used[i])
                continue;
            const MtlMaterial& m = materials[i];
            DecodedMaterialData out;
            out._ambientTexture = textures.add(m.ambient.path, false);
            if (m.ambient.present)
                out._ambientColor = m.ambient.value;
            out._albedoTexture = textures.add(m.diffuse.path, false);
            if (m.diffuse.present)
                out._albedoColor = m.diffuse.value;
            out._specularTexture = textures.add(m.specular.path, false);
            if (m.specular.present)
                out._specularColor = m.specular.value;
            out._normalTexture = textures.add(m.bump.path, true);
            out._alphaTexture = textures.add(m.dissolve.path, false);
            if (m.dissolve.present)
                out._alpha = m.dissolve.value.x;
            setColourChannels(out._ambientChannels);
            setColourChannels(out._albedoChannels);
            setColourChannels(out._specularChannels);
            setColourChannels(out._normalChannels);
            out._alphaChannels._alpha = 1;
            kept[i] = int32_t(result._materials.getSize());
            result._materials.append(out);
        }
        return kept;
    }
}
