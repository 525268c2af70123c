/*
 * Fills a Document with typed records from the generic tree parsed out of a glTF file.
 * readDocument sends the top-level arrays one after another through readArray, which makes one
 * record per element and hands it to the reader of its kind. The small helpers write a field only
 * when its member is present and of the expected kind, so whatever the file leaves out keeps the
 * value its record was constructed with. References between records are stored as plain indices,
 * and nothing here checks them against the arrays they count into.
 */
#include <QuenvarGraphics/meshes/GltfDocument.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/LogManager.h>

#include <cstring>
#include <string>

namespace qvGraphics::GltfReaderCommonsInternals
{
    namespace
    {
        using qvExport::NODE_NATURE_ARRAY;
        using qvExport::NODE_NATURE_OBJECT;
        using qvExport::NODE_VALUE_TYPE_STRING;

        void logDocument(const std::string& message)
        {
            LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                             qvMemory::StringView("GltfMeshDecoder"));
        }

        // A member counts only when it is of the kind the reader expects; otherwise it is absent.
        const qvExport::Node* number(const qvExport::Node& node, const char* name)
        {
            const qvExport::Node* member = node.getMemberValue(qvMemory::StringView(name));
            return member != nullptr && member->isValueTypeNumber() ? member : nullptr;
        }

        const qvExport::Node* object(const qvExport::Node& node, const char* name)
        {
            return node.getMemberValue(qvMemory::StringView(name), NODE_NATURE_OBJECT);
        }

        // An empty list in the file also gives null, as the tree holds [] as a node of no kind.
        // Callers therefore treat an empty array and an absent one alike.
        const qvExport::Node* array(const qvExport::Node& node, const char* name)
        {
            return node.getMemberValue(qvMemory::StringView(name), NODE_NATURE_ARRAY);
        }

        // Leaves out untouched when the member is absent or not a number, so the default already
        // in the field survives: "mesh": "3" is text and changes nothing.
        void readInt(const qvExport::Node& node, const char* name, int32_t& out)
        {
            if (const qvExport::Node* member = number(node, name))
                out = member->getValueAsInt();
        }

        // Calls visit(name, value) for each member of an object, in member order. The tree keeps one member
        // per name, so one walk reads what a lookup per name reads, without taking each name as a path: the
        // readers of the most numerous records (buffer views and accessors) walk their members.
        template <class Visit>
        void forEachMember(const qvExport::Node& node, Visit visit)
        {
            const unsigned int count = node.getMemberCount();
            for (unsigned int i = 0; i < count; ++i)
                if (const qvExport::Node* value = node.getMemberValue(i))
                    visit(node.getMemberKey(i), *value);
        }

        // Does for a value already in hand what readInt does after a lookup: a value of another
        // type leaves out as it was.
        void takeInt(const qvExport::Node& value, int32_t& out)
        {
            if (value.isValueTypeNumber())
                out = value.getValueAsInt();
        }

        // A member name against a known one: sizes first, then the bytes, with no length to measure.
        bool named(const qvMemory::StringView& name, const char* known, size_t size)
        {
            // The size test must come first, as it keeps memcmp within both names. Names of equal
            // size, such as "byteLength" and "byteOffset" with 10 characters each, are told apart
            // by their bytes.
            return name.getSize() == size && std::memcmp(name.getData(), known, size) == 0;
        }

        // The number members of a record kind, each read into its field.
        template <class Record>
        struct NumberMember
        {
            const char* name;
            // Characters in name without the terminating zero, to compare with the size of a
            // StringView.
            size_t size;
            // A pointer to member, so that one loop can fill whichever field the matching row
            // selects.
            int32_t Record::*field;
        };

        // N counts the literal's terminating zero, hence N - 1: "count" is an array of 6
        // characters and gets size 5.
        template <class Record, size_t N>
        constexpr NumberMember<Record> numberMember(const char (&name)[N], int32_t Record::*field)
        {
            return NumberMember<Record>{name, N - 1, field};
        }

        constexpr NumberMember<BufferView> BUFFER_VIEW_NUMBERS[] = {
            numberMember("buffer", &BufferView::buffer), numberMember("byteLength", &BufferView::byteLength),
            numberMember("byteOffset", &BufferView::byteOffset), numberMember("byteStride", &BufferView::byteStride)};

        // "type" is not in this table because it holds text; readAccessorRecord handles it apart.
        constexpr NumberMember<Accessor> ACCESSOR_NUMBERS[] = {
            numberMember("bufferView", &Accessor::bufferView), numberMember("byteOffset", &Accessor::byteOffset),
            numberMember("componentType", &Accessor::componentType), numberMember("count", &Accessor::count)};

        // False when the member is none of the table's.
        template <class Record, size_t N>
        bool readNumberMember(const qvMemory::StringView& name, const qvExport::Node& value,
                              const NumberMember<Record> (&members)[N], Record& record)
        {
            for (const NumberMember<Record>& member : members)
                if (named(name, member.name, member.size))
                {
                    // A known name ends the search even if its value is not a number: the field
                    // then keeps its default, and true still tells the caller that the name has
                    // been dealt with.
                    takeInt(value, record.*member.field);
                    return true;
                }
            return false;
        }

        void readFloat(const qvExport::Node& node, const char* name, float& out)
        {
            if (const qvExport::Node* member = number(node, name))
                out = member->getValueAsFloat();
        }

        void readText(const qvExport::Node& node, const char* name, qvMemory::String& out)
        {
            if (const qvExport::Node* member = node.getMemberValue(qvMemory::StringView(name), NODE_VALUE_TYPE_STRING))
                out = member->getValueAsString();
        }

        // Element i of a number array; elements that are not numbers, and missing ones, count as 0.
        float elementAsFloat(const qvExport::Node& array, unsigned int i)
        {
            const qvExport::Node* element = array.getArrayElement(i);
            return element != nullptr && element->isValueTypeNumber() ? element->getValueAsFloat() : 0.0f;
        }

        // The first `count` elements of a factor array into the leading components of out.
        void readFactor(const qvExport::Node& node, const char* name, unsigned int count, qvMaths::Vector& out)
        {
            // Without the array nothing is written, so out keeps all its components. With it,
            // exactly count components are overwritten: [0.5, 0.5] read with count 3 gives 0.5,
            // 0.5, 0, and surplus elements are ignored.
            const qvExport::Node* factor = array(node, name);
            if (factor == nullptr)
                return;
            // Components are reached by their offset from x, so count must stay within the vector;
            // the callers pass 3 or 4. With 3, the fourth component keeps what it held before.
            float* components = &out.x;
            for (unsigned int i = 0; i < count; ++i)
                components[i] = elementAsFloat(*factor, i);
        }

        // Only the texture's index is taken from the nested object: {"index": 2, "texCoord": 1}
        // stores 2 and drops the rest.
        void readTextureInfo(const qvExport::Node& node, const char* name, int32_t& index)
        {
            if (const qvExport::Node* info = object(node, name))
                readInt(*info, "index", index);
        }

        // Every element keeps its index, which the file's references count by. The tree holds an empty object
        // as a node of no kind (as it holds [] and null): it is an element of default values. Any other
        // element that is no object is refused with a line, and a default element keeps its place.
        template <class Record, class Reader>
        void readArray(const qvExport::Node& node, const char* name, std::vector<Record>& out, Reader reader)
        {
            const qvExport::Node* elements = array(node, name);
            if (elements == nullptr)
                return;
            const unsigned int size = elements->getArraySize();
            // The final size is known, so the records are not moved while the array is read.
            out.reserve(size);
            for (unsigned int i = 0; i < size; ++i)
            {
                const qvExport::Node* element = elements->getArrayElement(i);
                // Added before the element is examined, so that skipped and refused elements take
                // their place too. In [{...}, 7, {...}] the 7 becomes a default record, and a
                // reference to index 2 still finds the last element.
                out.emplace_back();
                if (element == nullptr || element->getNodeNature() == qvExport::NODE_NATURE_UNSET)
                    continue;
                if (element->getNodeNature() == NODE_NATURE_OBJECT)
                    reader(*element, out.back());
                else
                    logDocument(std::string("Gltf ") + name + " element " + std::to_string(i) +
                                " is not an object. Refusing it: it keeps its index with default values.");
            }
        }

        // A buffer without "uri" keeps an empty one, by which loadExternalData knows to give it
        // the container's binary chunk.
        void readBuffer(const qvExport::Node& node, Buffer& buffer)
        {
            readInt(node, "byteLength", buffer.byteLength);
            readText(node, "uri", buffer.uri);
        }

        void readBufferView(const qvExport::Node& node, BufferView& view)
        {
            // The result of readNumberMember is not needed: no other member of a buffer view is
            // read, so unknown names are simply passed over.
            forEachMember(node, [&view](const qvMemory::StringView& name, const qvExport::Node& value) {
                readNumberMember(name, value, BUFFER_VIEW_NUMBERS, view);
            });
        }

        void readAccessorRecord(const qvExport::Node& node, Accessor& accessor)
        {
            forEachMember(node, [&accessor](const qvMemory::StringView& name, const qvExport::Node& value) {
                // The text test is reached only by names that the number table does not know. A
                // "type" that is not a string leaves the field at its default.
                if (!readNumberMember(name, value, ACCESSOR_NUMBERS, accessor) && named(name, "type", 4) &&
                    value.getNodeValueType() == NODE_VALUE_TYPE_STRING)
                    accessor.type = value.getValueAsString();
            });
        }

        void readPrimitive(const qvExport::Node& node, Primitive& primitive)
        {
            // The attribute names are the file's own choice, so the members are walked rather than
            // looked up. {"POSITION": 0, "NORMAL": 1} becomes the pairs (POSITION, 0) and (NORMAL,
            // 1), in member order, each number being an accessor index.
            if (const qvExport::Node* attributes = object(node, "attributes"))
            {
                const unsigned int count = attributes->getMemberCount();
                for (unsigned int i = 0; i < count; ++i)
                {
                    const qvExport::Node* value = attributes->getMemberValue(i);
                    // An attribute whose value is not a number is left out entirely, rather than
                    // stored with a made-up index.
                    if (value != nullptr && value->isValueTypeNumber())
                        primitive.attributes.emplace_back(qvMemory::String(attributes->getMemberKey(i)),
                                                          value->getValueAsInt());
                }
            }
            readInt(node, "indices", primitive.indices);
            readInt(node, "material", primitive.material);
            readInt(node, "mode", primitive.mode);
        }

        // Nothing refers to a primitive by its index: elements that are no object are passed over.
        void readMesh(const qvExport::Node& node, Mesh& mesh)
        {
            const qvExport::Node* primitives = array(node, "primitives");
            // A size of 0 keeps the loop from touching a null array; the mesh then stays in the
            // document with no primitives.
            const unsigned int size = primitives != nullptr ? primitives->getArraySize() : 0;
            for (unsigned int i = 0; i < size; ++i)
                if (const qvExport::Node* element = primitives->getArrayElement(i, NODE_NATURE_OBJECT))
                {
                    // Added only once the element is known to be an object, unlike in readArray:
                    // [{...}, 5, {...}] gives two primitives, without a gap.
                    mesh.primitives.emplace_back();
                    readPrimitive(*element, mesh.primitives.back());
                }
        }

        void readNode(const qvExport::Node& node, Node& out)
        {
            if (const qvExport::Node* children = array(node, "children"))
            {
                const unsigned int size = children->getArraySize();
                for (unsigned int i = 0; i < size; ++i)
                {
                    const qvExport::Node* child = children->getArrayElement(i);
                    // Entries that are not numbers are dropped, since a default in their place
                    // would point at some node.
                    if (child != nullptr && child->isValueTypeNumber())
                        out.children.push_back(child->getValueAsInt());
                }
            }
            // The matrix and the separate translation, scale and rotation are read independently.
            // If a file has both, both are stored, and hasMatrix tells that a matrix was given.
            const qvExport::Node* matrix = array(node, "matrix");
            if (matrix != nullptr && matrix->getArraySize() == 16)
            {
                // glTF stores the matrix column by column.
                out.hasMatrix = true;
                // Element c * 4 + r goes to row r, column c. Element 12, the x translation, has c
                // = 3 and r = 0 and lands in m[0][3].
                for (unsigned int c = 0; c < 4; ++c)
                    for (unsigned int r = 0; r < 4; ++r)
                        out.matrix.m[r][c] = elementAsFloat(*matrix, c * 4 + r);
            }
            // The length is checked before readFactor, which would fill missing elements with 0.
            // An array of the wrong length is ignored as a whole.
            const qvExport::Node* translation = array(node, "translation");
            if (translation != nullptr && translation->getArraySize() == 3)
                readFactor(node, "translation", 3, out.translation);
            // The length check matters most here: a scale of [2, 2] read without it would get z =
            // 0 and flatten the node.
            const qvExport::Node* scale = array(node, "scale");
            if (scale != nullptr && scale->getArraySize() == 3)
                readFactor(node, "scale", 3, out.scale);
            // The four numbers are passed on in the file's order, which is x, y, z, w in glTF.
            const qvExport::Node* rotation = array(node, "rotation");
            if (rotation != nullptr && rotation->getArraySize() == 4)
                out.rotation = qvMaths::Quaternion(elementAsFloat(*rotation, 0), elementAsFloat(*rotation, 1),
                                                   elementAsFloat(*rotation, 2), elementAsFloat(*rotation, 3));
            readInt(node, "mesh", out.mesh);
        }

        // An image stored in a buffer view has no uri; its record stays, and loadExternalData
        // passes over it.
        void readImage(const qvExport::Node& node, Image& image) { readText(node, "uri", image.uri); }

        // source counts into the document's images, one of the references for which readArray
        // keeps every element's index.
        void readTexture(const qvExport::Node& node, Texture& texture)
        {
            readInt(node, "sampler", texture.sampler);
            readInt(node, "source", texture.source);
        }

        // Metallic-roughness members first, then the core ones, then the specular-glossiness extension, whose
        // diffuse values replace the base colour.
        void readMaterial(const qvExport::Node& node, Material& material)
        {
            if (const qvExport::Node* pbr = object(node, "pbrMetallicRoughness"))
            {
                readFactor(*pbr, "baseColorFactor", 4, material.baseColorFactor);
                readTextureInfo(*pbr, "baseColorTexture", material.baseColorTexture);
                readFloat(*pbr, "metallicFactor", material.metallicFactor);
                readFloat(*pbr, "roughnessFactor", material.roughnessFactor);
                readTextureInfo(*pbr, "metallicRoughnessTexture", material.metallicRoughnessTexture);
            }
            readTextureInfo(node, "normalTexture", material.normalTexture);
            // Read member by member instead of through readTextureInfo, because the strength sits
            // beside the index in the same object.
            if (const qvExport::Node* occlusion = object(node, "occlusionTexture"))
            {
                readInt(*occlusion, "index", material.occlusionTexture);
                readFloat(*occlusion, "strength", material.occlusionStrength);
            }
            if (array(node, "emissiveFactor") != nullptr)
            {
                // The file gives three components and readFactor writes just those, so the fourth
                // is set to 1 beforehand. This happens only if the array exists; otherwise the
                // material's default stays whole.
                material.emissiveFactor = qvMaths::Vector(0.0f, 0.0f, 0.0f, 1.0f);
                readFactor(node, "emissiveFactor", 3, material.emissiveFactor);
            }
            readTextureInfo(node, "emissiveTexture", material.emissiveTexture);
            qvMemory::String alphaMode;
            readText(node, "alphaMode", alphaMode);
            // Any other text, or a missing member, matches neither name and leaves the mode the
            // material was constructed with.
            if (alphaMode == "MASK")
                material.alphaMode = ALPHA_MODE_MASK;
            else if (alphaMode == "BLEND")
                material.alphaMode = ALPHA_MODE_BLEND;

            const qvExport::Node* extensions = object(node, "extensions");
            const qvExport::Node* glossiness =
                extensions != nullptr ? object(*extensions, "KHR_materials_pbrSpecularGlossiness") : nullptr;
            // The extension is the last thing read, so returning here skips nothing else. Members
            // that do not depend on it have to be read above this point.
            if (glossiness == nullptr)
                return;
            // Has to follow the metallic-roughness block for the diffuse values to win. A
            // baseColorFactor of [1, 0, 0, 1] with a diffuseFactor of [0, 1, 0, 1] ends as [0, 1,
            // 0, 1]; without a diffuseFactor the first one stays.
            readFactor(*glossiness, "diffuseFactor", 4, material.baseColorFactor);
            readTextureInfo(*glossiness, "diffuseTexture", material.baseColorTexture);
            if (array(*glossiness, "specularFactor") != nullptr)
            {
                // As with the emissive factor, the fourth component is set because only three are
                // read.
                material.specularFactor = qvMaths::Vector(0.0f, 0.0f, 0.0f, 1.0f);
                readFactor(*glossiness, "specularFactor", 3, material.specularFactor);
            }
            // One image carries both values, specular colour in RGB and glossiness in alpha, so
            // the same index goes into both fields.
            readTextureInfo(*glossiness, "specularGlossinessTexture", material.specularTexture);
            readTextureInfo(*glossiness, "specularGlossinessTexture", material.glossinessTexture);
            readFloat(*glossiness, "glossinessFactor", material.glossinessFactor);
        }
    }

    // Records are appended, so the document must arrive empty for the indices to match the file's;
    // decodeJson passes a new one. The order of the calls is free, as no reader looks at another
    // array's records.
    void readDocument(const qvExport::Node& root, Document& document)
    {
        readArray(root, "buffers", document.buffers, readBuffer);
        readArray(root, "bufferViews", document.bufferViews, readBufferView);
        readArray(root, "accessors", document.accessors, readAccessorRecord);
        readArray(root, "meshes", document.meshes, readMesh);
        readArray(root, "nodes", document.nodes, readNode);
        readArray(root, "images", document.images, readImage);
        readArray(root, "textures", document.textures, readTexture);
        readArray(root, "materials", document.materials, readMaterial);
    }
}
