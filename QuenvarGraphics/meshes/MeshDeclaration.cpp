/*
 * Imports a mesh from a declaration tree in two steps: the model file is decoded into the mesh,
 * then the requested attributes are computed from the mesh's own vertex data. A table of kinds
 * drives the second step, tying each declaration key to its generator and its default output name.
 * Requests whose source attributes are found share one interleaved buffer, which is added to the
 * mesh after the generators have filled it. Problems are logged and end the step or drop the
 * request concerned; no error is returned to the caller.
 */
#include <QuenvarGraphics/resources/Mesh.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/DeclarationFolder.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/meshes/MeshLog.h>
#include <QuenvarGraphics/meshes/MeshModelFile.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>

#include <vector>

// A mesh declaration: the file it comes from, decoded at once with the entry's OBJ options, and the
// normals, binormals and tangents generated into one new vertex buffer.
namespace qvGraphics
{
    namespace
    {
        using Generator = void (*)(const AttributeGenerationInfo&, AttributeGenerationOutput&);

        // One row per attribute that can be generated. The import loops over the rows and treats
        // them alike, except that usesTexCoords makes a second source attribute compulsory.
        struct GeneratedKind
        {
            const char* key;
            const char* defaultOutputName;
            bool usesTexCoords;
            Generator generate;
        };

        // In the order their values are laid out in the generated vertex.
        const GeneratedKind GENERATED_KINDS[] = {
            {"computeNormals", "NORMAL", false, &MeshUtils::computeNormals},
            {"computeBinormals", "BINORMAL", true, &MeshUtils::computeBinormals},
            {"computeTangents", "TANGENT", true, &MeshUtils::computeTangents},
        };

        // Three floats of 4 bytes, matching the R32G32B32_FLOAT format given to the generators and
        // to the layout; the two must change together.
        constexpr uint32_t GENERATED_ELEMENT_SIZE = 12;

        // A request whose sources have been found, ready to run. The info holds views of the
        // mesh's vertex and index data, not copies, so those buffers must stay in place until the
        // generators have run.
        struct Generation
        {
            const GeneratedKind* kind;
            AttributeGenerationInfo info;
            qvMemory::String outputName;
        };

        // The entry's request for a kind: true or an object asks for it; false, like absence, does not.
        qvExport::Node* requestOf(qvExport::Node* node, const GeneratedKind& kind)
        {
            qvExport::Node* member = node->getMemberValue(kind.key);
            if (member == nullptr)
                return nullptr;
            // The tree gives an empty JSON object no nature: it is an object without options.
            if (member->getNodeNature() == qvExport::NODE_NATURE_OBJECT ||
                member->getNodeNature() == qvExport::NODE_NATURE_UNSET)
                return member;
            const bool isTrue = member->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
                                member->getNodeValueType() == qvExport::NODE_VALUE_TYPE_BOOL &&
                                member->getValueAsBool();
            return isTrue ? member : nullptr;
        }

        qvMemory::StringView stringIn(qvExport::Node* request, const char* key, const qvMemory::StringView& fallback)
        {
            // A request may be a bare true, which has no members to look up, so every option then
            // takes its fallback.
            if (request->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
                return fallback;
            qvExport::Node* member = declaration::stringMember(request, key);
            return member != nullptr ? member->getValueAsString() : fallback;
        }

        bool frontCcwOf(qvExport::Node* request)
        {
            if (request->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
                return false;
            qvExport::Node* member = declaration::boolMember(request, "frontCcw");
            return member != nullptr && member->getValueAsBool();
        }

        // Returns the first attribute with that name, or -1 when there is none.
        int findAttribute(const MeshInputLayout& layout, const qvMemory::StringView& name)
        {
            for (unsigned int i = 0; i < layout.getAttributeCount(); ++i)
                if (layout.getAttribute(i)->_name == name)
                    return static_cast<int>(i);
            return -1;
        }

        // Members missing from the declaration keep the defaults of ObjDecodeOptions, so an entry
        // need only state what differs.
        ObjDecodeOptions objOptionsOf(qvExport::Node* node)
        {
            ObjDecodeOptions options;
            qvExport::Node* object = declaration::objectMember(node, "objDecodeOptions");
            if (object == nullptr)
                return options;
            if (qvExport::Node* member = declaration::boolMember(object, "_invertUvY"))
                options._invertUvY = member->getValueAsBool();
            if (qvExport::Node* member = declaration::boolMember(object, "_invertWindingOrder"))
                options._invertWindingOrder = member->getValueAsBool();
            // Any string other than UP_Y_FRONT_Z selects UP_Y_FRONT_MINUS_Z, without a message.
            if (qvExport::Node* member = declaration::stringMember(object, "_objSpace"))
                options._objSpace = member->getValueAsString() == "UP_Y_FRONT_Z" ? UP_Y_FRONT_Z : UP_Y_FRONT_MINUS_Z;
            return options;
        }
    }

    // Writes the name and, if there is one, the source path in its stored form. Decode options and
    // attribute requests are not written back.
    void Mesh::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(getResourceName());
        if (!getResourcePath().empty())
            node->addMember("_resourcePath")->setAsString(DeclarationFolder::toStoredSourceFile(getResourcePath()));
    }

    // The file must come first: generation reads the vertices it brings and places its own buffer
    // after theirs.
    void Mesh::importClassFromTree(qvExport::Node* node)
    {
        _importResourceFile(node);
        _generateDeclaredAttributes(node);
    }

    void Mesh::_importResourceFile(qvExport::Node* node)
    {
        qvExport::Node* path = declaration::stringMember(node, "_resourcePath");
        // A declaration without a path is no error: nothing is logged, and the generation step
        // still runs on whatever data the mesh holds.
        if (path == nullptr)
        {
            setResourcePath("");
            return;
        }
        setResourcePath(DeclarationFolder::fromStored(path->getValueAsString()));
        const MeshModelFile file(getResourcePath());
        qvMemory::Buffer bytes = file.read();
        // An unreadable file and an empty one look the same here and are both reported as not
        // found. The path set above is kept.
        if (bytes.empty())
        {
            logMesh(qvMemory::String("Could not find file '") + getResourcePath() +
                    "' while loading mesh declaration for mesh '" + getResourceName() + "'. Aborting.");
            return;
        }
        DecodedData decoded =
            CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()),
                                     file.decodeOptions(objOptionsOf(node)));
        // Data that no decoder recognises ends here without a message. Of several decoded meshes,
        // only the first is used.
        if (decoded._meshes.empty())
            return;
        MeshFillOptions options;
        options._transferMode = 1;
        MeshUtils::fillMeshFromDecodedData(decoded._meshes[0], this, options);
        // Set only once the mesh has been filled; the early returns above leave the flag as it
        // was.
        _decodedAtImport = true;
    }

    void Mesh::_generateDeclaredAttributes(qvExport::Node* node)
    {
        // Requests are gathered before anything else, so that a declaration asking for no
        // attribute leaves the mesh data untouched and logs nothing. They keep the order of the
        // table, whatever their order in the declaration.
        std::vector<std::pair<const GeneratedKind*, qvExport::Node*>> requests;
        for (const GeneratedKind& kind : GENERATED_KINDS)
            if (qvExport::Node* request = requestOf(node, kind))
                requests.emplace_back(&kind, request);
        if (requests.empty())
            return;

        const qvMemory::String prefix =
            qvMemory::String("Requesting attribute computing while importing mesh declaration for '") +
            getResourceName();
        // Generation reads the vertex data through the layout and the indices: both are repaired and the
        // indices checked against the vertex count first, as a load would.
        if (!_repairCpuData())
        {
            logMesh(prefix + "', but its data cannot be used as it is. Aborting.");
            return;
        }
        if (_vertexCount == 0)
        {
            logMesh(prefix + "', but the mesh has no vertex. Aborting.");
            return;
        }

        const uint32_t indexSize = _getIndexByteSize();
        // A mesh without indices hands the generators an empty view; otherwise the view covers
        // exactly the indices in use, even if the buffer is larger.
        const qvMemory::BufferView<unsigned char> indices =
            _indexCount != 0
                ? qvMemory::BufferView<unsigned char>(getIndexBuffer().getData(), size_t(_indexCount) * indexSize)
                : qvMemory::BufferView<unsigned char>();
        // The attribute the request names (or the layout's for that role), with its offset resolved, and the
        // vertex data of its slot, at most the mesh's vertex count.
        auto readSource = [this, &prefix](qvExport::Node* request, const char* key,
                                          const qvMemory::StringView& fallback, const char* role,
                                          MeshInputLayoutAttribute& attribute,
                                          qvMemory::BufferView<unsigned char>& data, uint32_t& stride) {
            const qvMemory::StringView name = stringIn(request, key, fallback);
            const int index = findAttribute(_inputLayout, name);
            if (index < 0)
            {
                logMesh(prefix + "', but no " + role + " attribute with name '" + name + "'has been found. Aborting.");
                return false;
            }
            attribute = *_inputLayout.getAttribute(static_cast<unsigned int>(index));
            // The generator receives this attribute alone and could not work out an automatic
            // offset from its neighbours, so the copy carries the resolved one.
            attribute._offset = _getAttributeOffset(_inputLayout, static_cast<unsigned int>(index));
            stride = getVertexBufferStride(attribute._bufferIndex);
            const qvMemory::BufferView<unsigned char> whole = getVertexBuffer(attribute._bufferIndex);
            // Widened before multiplying, because 200,000,000 vertices of 32 bytes would overflow
            // 32 bits. With 100 vertices of 32 bytes, a buffer of 4096 bytes is cut to 3200, while
            // one of 3000 is passed whole.
            const size_t used = size_t(_vertexCount) * stride;
            data =
                qvMemory::BufferView<unsigned char>(whole.getData(), whole.getSize() < used ? whole.getSize() : used);
            return true;
        };

        // All sources are looked up before any output joins the layout, so a request cannot use an
        // attribute generated in this same import as its source.
        std::vector<Generation> generations;
        for (const auto& [kind, request] : requests)
        {
            Generation generation{kind, AttributeGenerationInfo(),
                                  stringIn(request, "outputAttributeName", kind->defaultOutputName)};
            AttributeGenerationInfo& info = generation.info;
            // A missing source drops this kind only; the remaining requests are still tried.
            if (!readSource(request, "positionAttributeName", _inputLayout.getPositionAttributeName(), "position",
                            info._positionAttribute, info._positionData, info._positionStride))
                continue;
            if (kind->usesTexCoords &&
                !readSource(request, "texcoordAttributeName", _inputLayout.getTexCoordAttributeName(), "texcoord",
                            info._texCoordAttribute, info._texCoordData, info._texCoordStride))
                continue;
            info._indexData = indices;
            info._indexFormat = _indexFormat;
            info._frontCcw = frontCcwOf(request);
            generations.push_back(std::move(generation));
        }
        if (generations.empty())
            return;

        // Only the surviving requests take up room. If normals and tangents remain, the stride is
        // 24, with normals at offset 0 and tangents at 12.
        const uint32_t stride = GENERATED_ELEMENT_SIZE * static_cast<uint32_t>(generations.size());
        qvMemory::Buffer values(size_t(_vertexCount) * stride);
        // The index the new buffer will have once it is added at the end. The attributes below
        // already refer to it, so no other vertex buffer may be added in between.
        const unsigned int slot = getVertexBufferCount();
        for (uint32_t j = 0; j < generations.size(); ++j)
        {
            AttributeGenerationOutput output;
            // Each generator gets the whole buffer and reaches its own part through the offset and
            // stride. The view points into values, which must therefore not be resized or moved
            // before the loop ends.
            output._bufferView = qvMemory::BufferView<unsigned char>(values.getData(), values.getSize());
            output._useBufferView = true;
            output._format = R32G32B32_FLOAT;
            output._offset = GENERATED_ELEMENT_SIZE * j;
            output._stride = stride;
            generations[j].kind->generate(generations[j].info, output);

            MeshInputLayoutAttribute attribute;
            attribute._name = generations[j].outputName;
            attribute._bufferIndex = slot;
            attribute._offset = GENERATED_ELEMENT_SIZE * j;
            attribute._format = R32G32B32_FLOAT;
            attribute._instanceStepRate = 1;
            attribute._declarationSlots = 1;
            attribute._granularity = PER_VERTEX;
            // Growing the layout here does not disturb the later generators, which work from
            // attribute copies made earlier.
            _inputLayout.addAttribute(attribute);
        }
        // The buffer is given up to the mesh only now, when every generator has written its part.
        addVertexBufferForward(std::move(values), stride);
    }
}
