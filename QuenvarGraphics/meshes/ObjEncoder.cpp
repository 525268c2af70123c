#include <QuenvarGraphics/meshes/ObjEncoder.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarGraphics/meshes/ObjMaterials.h>
#include <QuenvarGraphics/meshes/ObjStatements.h>
#include <QuenvarResources/ResourceManager.h>

#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace qvGraphics
{
    using namespace ObjReaderInternals;

    namespace
    {
        constexpr size_t RECOGNITION_WINDOW = 200;

        bool contains(const unsigned char* begin, const unsigned char* end, const char* pattern)
        {
            // Measured as a distance: an empty file has null bounds, and no offset of a null pointer is defined.
            for (const unsigned char* p = begin; end - p >= 3; ++p)
                if (std::memcmp(p, pattern, 3) == 0)
                    return true;
            return false;
        }

        void logObjEncoder(const qvMemory::StringView& message)
        {
            LogManager::getInstanceRef().log(message, qvMemory::StringView("ObjEncoder"));
        }

        void addAttribute(MeshInputLayout& layout, const char* name, FORMAT format)
        {
            MeshInputLayoutAttribute attribute;
            attribute._name = name;
            attribute._format = format;
            layout.addAttribute(attribute);
        }

        // The four layouts a sub-mesh can have (positions, with or without texture coordinates and normals),
        // each made once and copied into the meshes of its kind.
        class Layouts
        {
        public:
            const MeshInputLayout& of(bool hasTexCoords, bool hasNormals)
            {
                const int kind = (hasTexCoords ? 1 : 0) | (hasNormals ? 2 : 0);
                if (!m_made[kind])
                {
                    addAttribute(m_layouts[kind], "POSITION", R32G32B32_FLOAT);
                    if (hasTexCoords)
                        addAttribute(m_layouts[kind], "TEXCOORD", R32G32_FLOAT);
                    if (hasNormals)
                        addAttribute(m_layouts[kind], "NORMAL", R32G32B32_FLOAT);
                    m_made[kind] = true;
                }
                return m_layouts[kind];
            }

        private:
            MeshInputLayout m_layouts[4];
            bool m_made[4] = {false, false, false, false};
        };

        DecodedMeshData assembledMesh(const Content& content, const Counts& counts, uint64_t first, uint64_t end,
                                      Layouts& layouts)
        {
            DecodedMeshData mesh;
            const bool hasCorners = first < end;
            const bool hasTexCoords = hasCorners && counts.texCoords > 0 && content.corners[first].texCoord != NO_INDEX;
            const bool hasNormals = hasCorners && counts.normals > 0 && content.corners[first].normal != NO_INDEX;
            const size_t stride = 12 + (hasTexCoords ? 8 : 0) + (hasNormals ? 12 : 0);
            const size_t vertexCount = size_t(end - first);

            // A later corner without the value its sub-mesh's first corner has gets zeros.
            static const float ZEROS[3] = {0.0f, 0.0f, 0.0f};
            // Every byte is written below, so the block is not zero-filled first.
            qvMemory::Buffer vertices;
            vertices.resize(vertexCount * stride);
            unsigned char* out = vertices.getData();
            for (uint64_t c = first; c < end; ++c, out += stride)
            {
                const Corner& corner = content.corners[c];
                std::memcpy(out, &content.positions[size_t(corner.position) * 3], 12);
                size_t at = 12;
                if (hasTexCoords)
                {
                    const float* uv = corner.texCoord != NO_INDEX ? &content.texCoords[size_t(corner.texCoord) * 2] : ZEROS;
                    std::memcpy(out + at, uv, 8);
                    at += 8;
                }
                if (hasNormals)
                {
                    const float* n = corner.normal != NO_INDEX ? &content.normals[size_t(corner.normal) * 3] : ZEROS;
                    std::memcpy(out + at, n, 12);
                }
            }
            // Sized at its one slot: appended, the list would take room for four.
            mesh._vertexBuffers.resize(1);
            mesh._vertexBuffers[0] = std::move(vertices);
            mesh._vertexCount = uint32_t(vertexCount);
            mesh._inputLayout = layouts.of(hasTexCoords, hasNormals);
            return mesh;
        }

        // Entities refer to the materials kept, not to positions in the libraries; -1 for a sub-mesh without one.
        int32_t keptMaterial(const SubMesh& subMesh, const std::vector<int32_t>& kept)
        {
            return subMesh.material >= 0 && size_t(subMesh.material) < kept.size() ? kept[size_t(subMesh.material)] : -1;
        }

        // An entity per run of sub-meshes that one object statement starts (the first one starts the first run),
        // its lists made at their size: one entity may hold a hundred thousand sub-meshes, and lists grown by
        // doubling would leave their outgrown blocks behind in the heap.
        void fillEntities(const std::vector<SubMesh>& subMeshes, const std::vector<int32_t>& kept, DecodedData& result)
        {
            size_t entities = 0;
            for (size_t i = 0; i < subMeshes.size(); ++i)
                entities += subMeshes[i].startsEntity || i == 0 ? 1 : 0;
            result._entities.resize(entities);
            size_t first = 0;
            for (size_t e = 0; e < entities; ++e)
            {
                size_t end = first + 1;
                while (end < subMeshes.size() && !subMeshes[end].startsEntity)
                    ++end;
                size_t withMaterial = 0;
                for (size_t i = first; i < end; ++i)
                    withMaterial += keptMaterial(subMeshes[i], kept) >= 0 ? 1 : 0;
                DecodedEntityData& entity = result._entities[e];
                entity._meshIndices.resize(end - first);
                entity._materialIndices.resize(withMaterial);
                size_t material = 0;
                for (size_t i = first; i < end; ++i)
                {
                    entity._meshIndices[i - first] = uint32_t(i);
                    const int32_t index = keptMaterial(subMeshes[i], kept);
                    if (index >= 0)
                        entity._materialIndices[material++] = index;
                }
                first = end;
            }
        }

        DecodedData decodeText(const char* text, const char* end, const ObjDecodeOptions& options)
        {
            Counts counts = countStatements(text, end);
            const qvMemory::String folder = ModelFilePaths::joinableFolder(
                options._sourceFolder.empty() ? qvResources::ResourceManager::getInstanceRef().getWorkingPathAbsolute()
                                              : qvMemory::StringView(options._sourceFolder));
            Settings settings;
            if (options._objSpace == UP_Y_FRONT_MINUS_Z)
                settings.scale[2] = -1.0f;
            settings.invertUvY = options._invertUvY;
            settings.invertWindingOrder = options._invertWindingOrder;

            DecodedData result;
            Content content;
            // The libraries' materials and the names looked up go before the meshes are made, which then take
            // their memory: a model of a hundred thousand materials holds megabytes of them.
            const std::vector<int32_t> kept = [&] {
                const MtlMaterials libraries = readMaterialLibraries(counts.libraries, folder);
                MaterialNames names{libraries.names, {}};
                readStatements(text, end, counts, settings, names, content);
                std::vector<std::string_view>().swap(counts.materialUses);
                if (content.droppedFaces != 0)
                    logObjEncoder(qvMemory::StringView("Obj file with ") + std::to_string(content.droppedFaces).c_str() +
                        " faces referring to positions, normals or texture coordinates it does not define. They are skipped.");
                return convertMaterials(libraries, names.used, folder, options._loadTextures, result);
            }();

            // Made once at its size, each mesh assembled as the list is made: a file may hold a hundred thousand
            // sub-meshes, and a list made of default meshes first would be walked twice.
            Layouts layouts;
            result._meshes = qvMemory::BufferCast<DecodedMeshData>::made(content.subMeshes.size(), [&](size_t i) {
                const uint64_t last = i + 1 < content.subMeshes.size() ? content.subMeshes[i + 1].firstCorner
                                                                        : content.corners.size();
                return assembledMesh(content, counts, content.subMeshes[i].firstCorner, last, layouts);
            });
            fillEntities(content.subMeshes, kept, result);
            return result;
        }
    }

    bool ObjEncoder::canDecode(qvMemory::BufferView<unsigned char> data)
    {
        const unsigned char* begin = data.getData();
        const unsigned char* end = begin + data.getSize();
        // Leading comment and blank lines are passed over, so a long header does not hide the vertices. The
        // window starts at the line feed before the first other line, which the pattern begins with.
        const unsigned char* start = begin;
        for (const unsigned char* p = begin; p < end;)
        {
            const unsigned char* q = p;
            while (q < end && (*q == ' ' || *q == '\t' || *q == '\r'))
                ++q;
            if (q < end && *q != '#' && *q != '\n')
                break;
            while (q < end && *q != '\n')
                ++q;
            if (q == end)
                break;
            start = q;
            p = q + 1;
        }
        const unsigned char* windowEnd = size_t(end - start) > RECOGNITION_WINDOW ? start + RECOGNITION_WINDOW : end;
        return contains(start, windowEnd, "\nv ") || contains(start, windowEnd, "\tv ");
    }

    DecodedData ObjEncoder::decode(qvMemory::BufferView<unsigned char> data, const ObjDecodeOptions& options)
    {
        if (!canDecode(data))
            return DecodedData();
        try
        {
            const char* text = reinterpret_cast<const char*>(data.getData());
            return decodeText(text, text + data.getSize(), options);
        }
        catch (const std::exception& error)
        {
            logObjEncoder(qvMemory::StringView("Obj file could not be decoded: ") + error.what());
            return DecodedData();
        }
    }
}
