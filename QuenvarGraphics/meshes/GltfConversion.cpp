#include <QuenvarGraphics/meshes/GltfConversion.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarImages/CompositeEncoder.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qvGraphics::GltfReaderCommonsInternals
{
    namespace
    {
        constexpr const char* SOURCE = "GltfMeshDecoder";

        void logGltfConversion(const std::string& message)
        {
            LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                             qvMemory::StringView(SOURCE));
        }

        struct TypeShape
        {
            const char* name;
            uint32_t components;
            uint32_t slots;
        };

        constexpr TypeShape TYPE_SHAPES[] = {{"VEC2", 2, 1}, {"VEC3", 3, 1}, {"VEC4", 4, 1},
                                             {"MAT2", 4, 2}, {"MAT3", 9, 3}, {"MAT4", 16, 4}};

        // "SCALAR" and any text not listed are one component in one slot.
        TypeShape shapeOf(const qvMemory::StringView& type)
        {
            for (const TypeShape& shape : TYPE_SHAPES)
                if (type == shape.name)
                    return shape;
            return {"SCALAR", 1, 1};
        }

        uint32_t componentSize(int32_t componentType)
        {
            switch (componentType)
            {
            case 5122:
            case 5123: return 2;
            case 5125:
            case 5126: return 4;
            default: return 1;
            }
        }

        INDEX_FORMAT indexFormatOf(int32_t componentType)
        {
            switch (componentSize(componentType))
            {
            case 2: return UINT16;
            case 4: return UINT32;
            default: return UINT8;
            }
        }

        // Columns of three 8- or 16-bit components are described by four-component formats, so they are
        // widened to four components (the fourth 0) for the bytes to match their format.
        bool widensColumns(const TypeShape& shape, uint32_t size)
        {
            return shape.components / shape.slots == 3 && size < 4;
        }

        // The decoded lists hold exactly their elements, so that each append rebuilds the whole list: a
        // primitive's vertex buffers are gathered in a vector first and moved into their list once. (The
        // model's own lists keep growing by appends: built whole at the end, they leave the freed heap in a
        // shape that the C library hands back to the system, and a repeated decode of a large model then
        // faults its pages in again.)
        template <class T>
        qvMemory::BufferCast<T> listOf(std::vector<T>& items)
        {
            qvMemory::BufferCast<T> list(items.size());
            for (size_t i = 0; i < items.size(); ++i)
                list[i] = std::move(items[i]);
            return list;
        }

        // Every byte of these buffers is written at once: they are not zero-filled first.
        qvMemory::Buffer uninitialisedBuffer(size_t size)
        {
            qvMemory::Buffer buffer;
            buffer.resize(size);
            return buffer;
        }

        // The accessor's elements packed one after the other, in the layout its format describes. Packed
        // elements of a buffer file are read straight into place; others pass through the span they cover.
        qvMemory::Buffer packElements(const AccessorData& data, const TypeShape& shape, uint32_t size)
        {
            if (data.count == 0)
                return qvMemory::Buffer();
            const bool widen = widensColumns(shape, size);
            const uint64_t packedBytes = data.count * data.elementSize;
            const bool contiguous = data.stride == data.elementSize && !widen;
            const uint64_t extent = (data.count - 1) * data.stride + data.elementSize;

            const unsigned char* first;
            qvMemory::Buffer span;
            if (data.buffer->file)
            {
                span = uninitialisedBuffer(size_t(contiguous ? packedBytes : extent));
                if (!data.buffer->file->read(data.start, span.getData(), span.getSize()))
                    return qvMemory::Buffer();
                if (contiguous)
                    return span;
                first = span.getData();
            }
            else
                first = data.buffer->view.getData() + data.start;

            if (!widen)
            {
                qvMemory::Buffer packed = uninitialisedBuffer(size_t(packedBytes));
                if (contiguous)
                    std::memcpy(packed.getData(), first, packed.getSize());
                else
                    for (uint64_t i = 0; i < data.count; ++i)
                        std::memcpy(packed.getData() + i * data.elementSize, first + i * data.stride, data.elementSize);
                return packed;
            }
            const uint32_t columnBytes = 3 * size;
            const uint32_t widenedBytes = 4 * size;
            const uint64_t elementBytes = uint64_t(widenedBytes) * shape.slots;
            qvMemory::Buffer packed(size_t(data.count * elementBytes));
            for (uint64_t i = 0; i < data.count; ++i)
                for (uint32_t c = 0; c < shape.slots; ++c)
                    std::memcpy(packed.getData() + i * elementBytes + c * widenedBytes,
                                first + i * data.stride + c * columnBytes, columnBytes);
            return packed;
        }

        PRIMITIVE_TOPOLOGY topologyOf(int32_t mode)
        {
            switch (mode)
            {
            case 0: return PRIMITIVE_TOPOLOGY_POINTLIST;
            case 1:
            case 2: return PRIMITIVE_TOPOLOGY_LINELIST;
            case 3: return PRIMITIVE_TOPOLOGY_LINESTRIP;
            case 5: return PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
            case 6:
            default: return PRIMITIVE_TOPOLOGY_TRIANGLELIST;
            }
        }

        constexpr int32_t MODE_LINE_LOOP = 2;
        constexpr int32_t MODE_TRIANGLE_FAN = 6;

        uint32_t readIndex(const qvMemory::Buffer& indices, INDEX_FORMAT format, size_t i)
        {
            const unsigned char* at = indices.getData();
            switch (format)
            {
            case UINT8: return at[i];
            case UINT16:
            {
                uint16_t value;
                std::memcpy(&value, at + 2 * i, 2);
                return value;
            }
            default:
            {
                uint32_t value;
                std::memcpy(&value, at + 4 * i, 4);
                return value;
            }
            }
        }

        // Line loops and triangle fans have no GPU topology: they are rewritten as indexed line and
        // triangle lists. Indexed primitives keep their index width; others get 32-bit indices. False, after a
        // logGltfConversion line, when the index data holds fewer bytes than its count needs (its buffer missing, a data
        // uri, a buffer without a container): the primitive is then skipped.
        bool convertLoopOrFan(DecodedMeshData& mesh, int32_t mode)
        {
            const bool indexed = mesh._indexCount != 0 || !mesh._indexBuffer.empty();
            const uint32_t count = indexed ? mesh._indexCount : mesh._vertexCount;
            const INDEX_FORMAT format = indexed ? mesh._indexFormat : UINT32;
            const uint32_t width = format == UINT8 ? 1 : format == UINT16 ? 2 : 4;
            if (indexed && mesh._indexBuffer.getSize() < uint64_t(count) * width)
            {
                logGltfConversion(std::string("Gltf ") + (mode == MODE_TRIANGLE_FAN ? "triangle fan" : "line loop") + " of " +
                    std::to_string(count) + " indices holds " + std::to_string(mesh._indexBuffer.getSize()) +
                    " bytes of index data. Skipping its primitive.");
                return false;
            }
            auto source = [&](uint32_t i) { return indexed ? readIndex(mesh._indexBuffer, format, i) : i; };

            std::vector<uint32_t> list;
            if (mode == MODE_TRIANGLE_FAN)
            {
                for (uint32_t i = 1; i + 1 < count; ++i)
                    list.insert(list.end(), {source(0), source(i), source(i + 1)});
            }
            else if (count >= 2)
            {
                for (uint32_t i = 0; i + 1 < count; ++i)
                    list.insert(list.end(), {source(i), source(i + 1)});
                list.insert(list.end(), {source(count - 1), source(0)});
            }

            qvMemory::Buffer indices(list.size() * width);
            for (size_t i = 0; i < list.size(); ++i)
            {
                const uint32_t value = list[i];
                const uint16_t narrow = uint16_t(value);
                const unsigned char byte = static_cast<unsigned char>(value);
                std::memcpy(indices.getData() + i * width, width == 1 ? static_cast<const void*>(&byte)
                                                           : width == 2 ? static_cast<const void*>(&narrow)
                                                                        : static_cast<const void*>(&value),
                            width);
            }
            mesh._indexBuffer = std::move(indices);
            mesh._indexCount = uint32_t(list.size());
            mesh._indexFormat = format;
            return true;
        }

        MeshInputLayoutAttribute attributeFor(const qvMemory::String& name, uint32_t slot, const Accessor& accessor)
        {
            MeshInputLayoutAttribute attribute;
            attribute._name = name;
            attribute._bufferIndex = slot;
            attribute._offset = 0;
            attribute._instanceStepRate = 1;
            attribute._declarationSlots = shapeOf(accessor.type).slots;
            attribute._format = getAttributeFormat(accessor.type, accessor.componentType, false);
            attribute._granularity = PER_VERTEX;
            return attribute;
        }

        // Reads an accessor into a buffer; false, after a logGltfConversion line, when it points outside the file's data.
        bool readAccessor(const Document& document, int32_t index, const char* role, qvMemory::Buffer& out)
        {
            AccessorData data;
            if (!getAccessorData(document, index, data))
            {
                logGltfConversion(std::string("Gltf accessor ") + std::to_string(index) + " (" + role +
                    ") refers to data that the file does not hold. Skipping its primitive.");
                return false;
            }
            const Accessor& accessor = document.accessors[size_t(index)];
            out = packElements(data, shapeOf(accessor.type), componentSize(accessor.componentType));
            return true;
        }

        // The vertex count of a primitive: that of its longest attribute. False, after a logGltfConversion line naming it,
        // when another attribute holds fewer elements, as a draw of the vertex count would read past its
        // buffer.
        bool countVertices(const Document& document, const Primitive& primitive, uint32_t& vertices)
        {
            int64_t longest = 0;
            for (const auto& entry : primitive.attributes)
                if (entry.second >= 0 && size_t(entry.second) < document.accessors.size())
                    longest = std::max<int64_t>(longest, document.accessors[size_t(entry.second)].count);
            for (const auto& [name, accessor] : primitive.attributes)
            {
                if (accessor < 0 || size_t(accessor) >= document.accessors.size())
                    continue;
                const int64_t count = document.accessors[size_t(accessor)].count;
                if (count < longest)
                {
                    logGltfConversion(std::string("Gltf attribute ") + std::string(name.getData(), name.getSize()) + " holds " +
                        std::to_string(count) + " elements, fewer than the primitive's " + std::to_string(longest) +
                        " vertices. Skipping its primitive.");
                    return false;
                }
            }
            vertices = uint32_t(longest);
            return true;
        }

        // A primitive as a decoded mesh; false when it refers to data that is not there.
        bool convertPrimitive(const Document& document, const Primitive& primitive, DecodedMeshData& mesh)
        {
            MeshInputLayout layout;
            // The accessor of each vertex buffer, by slot: attributes sharing an accessor share its buffer. A
            // primitive has a handful of attributes, so a search of the list is the cheapest lookup.
            std::vector<int32_t> slotAccessors;
            std::vector<qvMemory::Buffer> vertexBuffers;
            slotAccessors.reserve(primitive.attributes.size());
            vertexBuffers.reserve(primitive.attributes.size());
            for (const auto& [name, accessor] : primitive.attributes)
            {
                const auto found = std::find(slotAccessors.begin(), slotAccessors.end(), accessor);
                uint32_t slot = uint32_t(found - slotAccessors.begin());
                if (found == slotAccessors.end())
                {
                    qvMemory::Buffer bytes;
                    if (!readAccessor(document, accessor, name.getData(), bytes))
                        return false;
                    slotAccessors.push_back(accessor);
                    vertexBuffers.push_back(std::move(bytes));
                }
                layout.addAttribute(attributeFor(name, slot, document.accessors[size_t(accessor)]));
            }
            mesh._vertexBuffers = listOf(vertexBuffers);
            if (!countVertices(document, primitive, mesh._vertexCount))
                return false;
            layout.setTexCoordAttributeName(qvMemory::StringView("TEXCOORD_0"));
            mesh._inputLayout = std::move(layout);
            mesh._topology = topologyOf(primitive.mode);

            if (primitive.indices != -1)
            {
                if (!readAccessor(document, primitive.indices, "indices", mesh._indexBuffer))
                    return false;
                const Accessor& indices = document.accessors[size_t(primitive.indices)];
                mesh._indexCount = uint32_t(indices.count);
                mesh._indexFormat = indexFormatOf(indices.componentType);
            }
            if (primitive.mode == MODE_LINE_LOOP || primitive.mode == MODE_TRIANGLE_FAN)
                return convertLoopOrFan(mesh, primitive.mode);
            return true;
        }

        void setSlot(TextureChannels& channels, bool red, bool green, bool blue, bool alpha)
        {
            channels._red = red;
            channels._green = green;
            channels._blue = blue;
            channels._alpha = alpha;
        }

        DecodedMaterialData convertMaterial(const Material& m)
        {
            DecodedMaterialData out;
            out._albedoColor = qvMaths::Vector(m.baseColorFactor.x, m.baseColorFactor.y, m.baseColorFactor.z, 1.0f);
            out._albedoTexture = m.baseColorTexture;
            setSlot(out._albedoChannels, true, true, true, false);
            out._specularColor = m.specularFactor;
            out._specularTexture = m.specularTexture;
            setSlot(out._specularChannels, true, true, true, false);
            out._emissiveColor = m.emissiveFactor;
            out._emissiveTexture = m.emissiveTexture;
            setSlot(out._emissiveChannels, true, true, true, false);
            out._roughness = m.roughnessFactor;
            out._roughnessTexture = m.metallicRoughnessTexture;
            setSlot(out._roughnessChannels, false, true, false, false);
            out._metalness = m.metallicFactor;
            out._metalnessTexture = m.metallicRoughnessTexture;
            setSlot(out._metalnessChannels, false, false, true, false);
            out._glossiness = m.glossinessFactor;
            out._glossinessTexture = m.glossinessTexture;
            setSlot(out._glossinessChannels, false, false, false, true);
            out._ambientOcclusion = m.occlusionStrength;
            out._ambientOcclusionTexture = m.occlusionTexture;
            setSlot(out._ambientOcclusionChannels, true, false, false, false);
            out._normalTexture = m.normalTexture;
            setSlot(out._normalChannels, true, true, true, false);
            if (m.alphaMode == ALPHA_MODE_MASK || m.alphaMode == ALPHA_MODE_BLEND)
            {
                out._alpha = m.baseColorFactor.w;
                out._alphaTexture = m.baseColorTexture;
                setSlot(out._alphaChannels, false, false, false, true);
            }
            return out;
        }

        // Parent links that close a loop are cut in one walk over the nodes: each walk climbs from a node
        // not seen yet and marks what it passes, so a chain of any length is climbed once. In a loop, the node
        // whose parent comes last in the document loses its parent, as that is the link a reading in document
        // order meets last.
        void cutLoops(qvMemory::BufferCast<DecodedNodeData>& nodes)
        {
            constexpr int32_t UNSEEN = -1;
            constexpr int32_t SETTLED = -2;
            // For a node on the path being climbed, the node the walk started from; then SETTLED.
            std::vector<int32_t> mark(nodes.getSize(), UNSEEN);
            for (size_t start = 0; start < nodes.getSize(); ++start)
            {
                if (mark[start] != UNSEEN)
                    continue;
                int32_t at = int32_t(start);
                while (at != -1 && mark[size_t(at)] == UNSEEN)
                {
                    mark[size_t(at)] = int32_t(start);
                    at = nodes[size_t(at)]._parentIndex;
                }
                if (at != -1 && mark[size_t(at)] == int32_t(start))
                {
                    int32_t cut = at;
                    for (int32_t in = nodes[size_t(at)]._parentIndex; in != at; in = nodes[size_t(in)]._parentIndex)
                        if (nodes[size_t(in)]._parentIndex > nodes[size_t(cut)]._parentIndex)
                            cut = in;
                    nodes[size_t(cut)]._parentIndex = -1;
                }
                for (at = int32_t(start); at != -1 && mark[size_t(at)] == int32_t(start); at = nodes[size_t(at)]._parentIndex)
                    mark[size_t(at)] = SETTLED;
            }
        }

        // The engine's z axis points the other way from glTF's: roots are mirrored by diag(1, 1, -1, 1)
        // applied after their own transformation.
        void mirrorZ(qvMaths::Matrix& matrix)
        {
            // Zeros stay +0, so that unrotated matrices keep their exact bit patterns.
            for (int c = 0; c < 4; ++c)
                if (matrix.m[2][c] != 0.0f)
                    matrix.m[2][c] = -matrix.m[2][c];
        }
    }

    bool getAccessorData(const Document& document, int32_t index, AccessorData& out)
    {
        out = AccessorData();
        if (index < 0 || size_t(index) >= document.accessors.size())
            return false;
        const Accessor& accessor = document.accessors[size_t(index)];
        if (accessor.bufferView < 0 || size_t(accessor.bufferView) >= document.bufferViews.size())
            return false;
        const BufferView& view = document.bufferViews[size_t(accessor.bufferView)];
        if (view.buffer < 0 || size_t(view.buffer) >= document.buffers.size())
            return false;
        if (view.byteOffset < 0 || view.byteLength < 0 || view.byteStride < 0 || accessor.byteOffset < 0 ||
            accessor.count < 0)
            return false;
        const Buffer& buffer = document.buffers[size_t(view.buffer)];
        const uint64_t bufferSize = buffer.getSize();
        if (bufferSize == 0 || accessor.count == 0)
            return true;

        const TypeShape shape = shapeOf(accessor.type);
        out.elementSize = componentSize(accessor.componentType) * shape.components;
        out.stride = view.byteStride > 0 ? uint64_t(view.byteStride) : out.elementSize;
        out.count = uint64_t(accessor.count);

        // Every sum is taken in 64 bits from non-negative 32-bit values: nothing wraps.
        const uint64_t viewStart = uint64_t(view.byteOffset);
        const uint64_t viewEnd = view.byteLength > 0 ? viewStart + uint64_t(view.byteLength) : bufferSize;
        const uint64_t start = viewStart + uint64_t(accessor.byteOffset);
        const uint64_t end = start + (out.count - 1) * out.stride + out.elementSize;
        if (viewEnd > bufferSize || end > viewEnd)
        {
            out = AccessorData();
            return false;
        }
        out.buffer = &buffer;
        out.start = start;
        return true;
    }

    FORMAT getAttributeFormat(const qvMemory::StringView& type, int32_t componentType, bool)
    {
        struct Row
        {
            FORMAT s8, u8, s16, u16, u32, f32;
        };
        static constexpr Row VEC2 = {R8G8_SINT, R8G8_UINT, R16G16_SINT, R16G16_UINT, R32G32_UINT, R32G32_FLOAT};
        static constexpr Row VEC3 = {R8G8B8A8_SINT,     R8G8B8A8_UINT,  R16G16B16A16_SINT,
                                     R16G16B16A16_UINT, R32G32B32_UINT, R32G32B32_FLOAT};
        static constexpr Row VEC4 = {R8G8B8A8_SINT,     R8G8B8A8_UINT,     R16G16B16A16_SINT,
                                     R16G16B16A16_UINT, R32G32B32A32_UINT, R32G32B32A32_FLOAT};
        static constexpr Row SCALAR = {R8_SINT, R8_UINT, R16_SINT, R16_UINT, R32_UINT, R32_FLOAT};

        const uint32_t columns = shapeOf(type).components / shapeOf(type).slots;
        const Row& row = columns == 2 ? VEC2 : columns == 3 ? VEC3 : columns == 4 ? VEC4 : SCALAR;
        switch (componentType)
        {
        case 5120: return row.s8;
        case 5121: return row.u8;
        case 5122: return row.s16;
        case 5123: return row.u16;
        case 5125: return row.u32;
        default: return row.f32;
        }
    }

    DecodedData convertDocument(const Document& document, const GltfDecodeOptions& options)
    {
        DecodedData result;
        const qvMemory::String folder = ModelFilePaths::joinableFolder(options._sourceFolder);

        for (const Texture& texture : document.textures)
        {
            if (texture.source < 0 || size_t(texture.source) >= document.images.size())
                continue;
            const Image& image = document.images[size_t(texture.source)];
            DecodedTextureData decoded;
            const qvMemory::BufferView<unsigned char> bytes(const_cast<unsigned char*>(image.view.getData()),
                                                            image.view.getSize());
            if (options._loadTextures && qvImages::CompositeEncoder::canDecode(bytes))
                decoded._image = qvImages::CompositeEncoder::decode(bytes, qvImages::AlignmentDescriptor{1, 1, 0, true, false});
            else
                decoded._rawData = qvMemory::Buffer(bytes.getData(), bytes.getSize());
            // A uri that would leave the model's folder gives no path, so that no later reader opens it.
            if (!image.uri.empty() && ModelFilePaths::staysInsideFolder(image.uri))
                decoded._path = qvMemory::StringView(folder) + image.uri;
            result._textures.append(std::move(decoded));
        }

        for (const Mesh& mesh : document.meshes)
        {
            DecodedEntityData entity;
            for (const Primitive& primitive : mesh.primitives)
            {
                DecodedMeshData decoded;
                if (!convertPrimitive(document, primitive, decoded))
                    continue;
                entity._meshIndices.append(uint32_t(result._meshes.getSize()));
                result._meshes.append(std::move(decoded));
                // A material the document does not have is no material.
                const bool known = primitive.material >= 0 && size_t(primitive.material) < document.materials.size();
                entity._materialIndices.append(known ? primitive.material : -1);
            }
            result._entities.append(std::move(entity));
        }

        for (const Material& material : document.materials)
        {
            result._materials.append(convertMaterial(material));
            if (material.normalTexture >= 0 && size_t(material.normalTexture) < result._textures.getSize())
                result._textures[size_t(material.normalTexture)]._isNormalMap = true;
        }

        const size_t meshCount = result._entities.getSize();
        for (size_t j = 0; j < document.nodes.size(); ++j)
        {
            const Node& node = document.nodes[j];
            DecodedNodeData decoded;
            if (node.hasMatrix)
                decoded._matrix = node.matrix;
            else
                decoded._matrix.setToTransformation(node.translation, node.rotation, node.scale);
            result._nodes.append(decoded);
            if (node.mesh >= 0 && size_t(node.mesh) < meshCount)
                result._entities[size_t(node.mesh)]._nodeIndex = int32_t(j);
        }
        // Entity m stays mesh m's, placed by the last node naming it; each other node naming a mesh places one
        // more entity of the same meshes and materials, appended in node order.
        for (size_t j = 0; j < document.nodes.size(); ++j)
        {
            const int32_t mesh = document.nodes[j].mesh;
            if (mesh < 0 || size_t(mesh) >= meshCount || result._entities[size_t(mesh)]._nodeIndex == int32_t(j))
                continue;
            DecodedEntityData placement = result._entities[size_t(mesh)];
            placement._nodeIndex = int32_t(j);
            result._entities.append(std::move(placement));
        }

        for (size_t j = 0; j < document.nodes.size(); ++j)
            for (int32_t child : document.nodes[j].children)
                if (child >= 0 && size_t(child) < result._nodes.getSize())
                    result._nodes[size_t(child)]._parentIndex = int32_t(j);
        cutLoops(result._nodes);

        for (DecodedNodeData& node : result._nodes)
            if (node._parentIndex == -1)
                mirrorZ(node._matrix);

        int32_t extraNode = -1;
        for (DecodedEntityData& entity : result._entities)
        {
            if (entity._nodeIndex != -1)
                continue;
            if (extraNode == -1)
            {
                DecodedNodeData root;
                mirrorZ(root._matrix);
                extraNode = int32_t(result._nodes.getSize());
                result._nodes.append(root);
            }
            entity._nodeIndex = extraNode;
        }
        return result;
    }
}
