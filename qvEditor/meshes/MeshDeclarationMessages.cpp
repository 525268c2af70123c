/*
 * Loads and saves mesh declaration files, carrying the editor's own settings alongside the
 * renderer's mesh data. A load parses the file on the engine side, lets ContentLoader make a mesh
 * from each entry, stores the entry's editor members in MeshEngineDataTracker and posts a
 * description of each mesh to the UI, where the second half of the same message updates the UI
 * tracker. A save runs the other way, exporting the mesh to a tree, adding the members from the
 * tracker's record and writing the text to disk. The reading and writing helpers must use the same
 * member names, or settings are lost between a save and the next load.
 */
#include <qvEditor/meshes/MeshDeclarationMessages.h>

#include <qvEditor/core/LogMessage.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarResources/ResourceManager.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        // Index 0 has to stay UP_Y_FRONT_Z: the writer picks the index by comparing with that
        // value, and the reader compares the text with entry 0. The position here does not depend
        // on the enum's numbers.
        constexpr const char* MESH_DECL_SPACE_NAMES[] = {"UP_Y_FRONT_Z", "UP_Y_FRONT_MINUS_Z"};

        // One generated kind's place in the declaration and in the engine record.
        struct MeshGenerationKindRow
        {
            // Key of the kind's block in the entry, shared by writer and reader.
            const char* member;
            const char* defaultOutputName;
            // Whether the reader looks for a texture coordinate attribute for this kind.
            bool withTexCoords;
            // Pointers to members let one loop serve all kinds: applied to a record, they pick
            // that kind's name and settings.
            qvMemory::String MeshEngineData::*outputName;
            std::unique_ptr<qvGraphics::AttributeGenerationInfo> MeshEngineData::*settings;
        };

        const MeshGenerationKindRow MESH_GENERATION_KIND_ROWS[] = {
            {"computeNormals", "NORMAL", false, &MeshEngineData::normalsOutputName, &MeshEngineData::normalsGeneration},
            {"computeBinormals", "BINORMAL", true, &MeshEngineData::binormalsOutputName,
             &MeshEngineData::binormalsGeneration},
            {"computeTangents", "TANGENT", true, &MeshEngineData::tangentsOutputName,
             &MeshEngineData::tangentsGeneration},
        };

        // Gives the fallback when the lookup yields no bool node, so older or hand-written files
        // may leave members out.
        bool meshDeclBool(qvExport::Node* parent, const char* member, bool absent)
        {
            qvExport::Node* node = parent->getMemberValue(member, qvExport::NODE_VALUE_TYPE_BOOL);
            return node != nullptr ? node->getValueAsBool() : absent;
        }

        qvMemory::String meshDeclString(qvExport::Node* parent, const char* member, const qvMemory::StringView& absent)
        {
            qvExport::Node* node = parent->getMemberValue(member, qvExport::NODE_VALUE_TYPE_STRING);
            return qvMemory::String(node != nullptr ? node->getValueAsString() : absent);
        }

        // The layout's attribute of exactly that name, or a default one with an empty name.
        qvGraphics::MeshInputLayoutAttribute meshDeclAttribute(qvGraphics::Mesh* mesh, const qvMemory::StringView& name)
        {
            const qvGraphics::MeshInputLayout& layout = mesh->getInputLayout();
            const qvGraphics::MeshInputLayoutAttribute* found =
                layout.hasAttribute(name, 0) ? layout.getAttribute(name) : nullptr;
            // The name is compared once more, so the result is exact whatever rule the lookup
            // matches by. The attribute is returned by value and does not depend on the layout
            // afterwards.
            return found != nullptr && found->_name == name ? *found : qvGraphics::MeshInputLayoutAttribute();
        }
    }

    namespace MeshMessageInternals
    {
        // Adds only what the record holds: a null record, null options or null settings leave no
        // trace in the entry, and the reader turns that absence back into null.
        void writeMeshEditorMembers(qvExport::Node* entry, const MeshEngineData* record)
        {
            if (record == nullptr)
                return;
            if (record->objOptions != nullptr)
            {
                qvExport::Node* options = entry->addMember("objDecodeOptions");
                options->addMember("_invertUvY")->setAsBool(record->objOptions->_invertUvY);
                options->addMember("_invertWindingOrder")->setAsBool(record->objOptions->_invertWindingOrder);
                // Any value other than UP_Y_FRONT_Z is written as the second name.
                options->addMember("_objSpace")->setAsString(
                    MESH_DECL_SPACE_NAMES[record->objOptions->_objSpace == qvGraphics::UP_Y_FRONT_Z ? 0 : 1]);
            }
            for (const MeshGenerationKindRow& row : MESH_GENERATION_KIND_ROWS)
            {
                // The outer parentheses are needed: without them .get() would be applied to
                // row.settings, the pointer to member, and not to the unique_ptr it selects.
                const qvGraphics::AttributeGenerationInfo* settings = ((*record).*row.settings).get();
                if (settings == nullptr)
                    continue;
                qvExport::Node* block = entry->addMember(row.member);
                block->addMember("outputAttributeName")->setAsString((*record).*row.outputName);
                block->addMember("frontCcw")->setAsBool(settings->_frontCcw);
                // Only attribute names are stored. The rest of each attribute is taken from the
                // mesh's layout when the entry is read.
                block->addMember("positionAttributeName")->setAsString(settings->_positionAttribute._name);
                // An empty name is left out. For binormals and tangents the reader then falls back
                // to the layout's own texture coordinate name; for normals it does not look for
                // one.
                if (!settings->_texCoordAttribute._name.empty())
                    block->addMember("texcoordAttributeName")->setAsString(settings->_texCoordAttribute._name);
            }
        }

        void readAttributeGenerationBlock(qvGraphics::AttributeGenerationInfo& settings, qvGraphics::Mesh* mesh,
                                          qvExport::Node* block, bool withTexCoords)
        {
            // Resets the caller's object first, so that nothing of an earlier use survives,
            // including the texture coordinates when withTexCoords is false.
            settings = qvGraphics::AttributeGenerationInfo();
            const qvGraphics::MeshInputLayout& layout = mesh->getInputLayout();
            // A block that names no position attribute uses the layout's. A name the layout does
            // not have gives a default attribute with an empty name, not an error.
            settings._positionAttribute =
                meshDeclAttribute(mesh, meshDeclString(block, "positionAttributeName", layout.getPositionAttributeName()));
            if (withTexCoords)
                settings._texCoordAttribute = meshDeclAttribute(
                    mesh, meshDeclString(block, "texcoordAttributeName", layout.getTexCoordAttributeName()));
            settings._frontCcw = meshDeclBool(block, "frontCcw", true);
        }

        // Returns a record even when the entry has no editor members; its pointers are then null.
        // The mesh must already be loaded, because attribute names are resolved against its
        // layout.
        std::unique_ptr<MeshEngineData> readMeshEditorMembers(qvExport::Node* entry, qvGraphics::Mesh* mesh)
        {
            auto record = std::make_unique<MeshEngineData>();
            if (qvExport::Node* options = entry->getMemberValue("objDecodeOptions"))
            {
                record->objOptions = std::make_unique<qvGraphics::ObjDecodeOptions>();
                record->objOptions->_invertUvY = meshDeclBool(options, "_invertUvY", false);
                record->objOptions->_invertWindingOrder = meshDeclBool(options, "_invertWindingOrder", false);
                qvExport::Node* space = options->getMemberValue("_objSpace", qvExport::NODE_VALUE_TYPE_STRING);
                // Without a space member the default of ObjDecodeOptions stands. Any text other
                // than "UP_Y_FRONT_Z" is read as UP_Y_FRONT_MINUS_Z.
                if (space != nullptr)
                    record->objOptions->_objSpace = space->getValueAsString() == MESH_DECL_SPACE_NAMES[0]
                                                        ? qvGraphics::UP_Y_FRONT_Z
                                                        : qvGraphics::UP_Y_FRONT_MINUS_Z;
            }
            for (const MeshGenerationKindRow& row : MESH_GENERATION_KIND_ROWS)
            {
                qvExport::Node* block = entry->getMemberValue(row.member);
                if (block == nullptr)
                    continue;
                auto settings = std::make_unique<qvGraphics::AttributeGenerationInfo>();
                // The table's flag decides about texture coordinates here, not the presence of the
                // member in the block.
                readAttributeGenerationBlock(*settings, mesh, block, row.withTexCoords);
                (*record).*row.settings = std::move(settings);
                (*record).*row.outputName = meshDeclString(block, "outputAttributeName", row.defaultOutputName);
            }
            return record;
        }
    }

    void LoadMeshDeclMessage::executeForEngine()
    {
        const qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(m_path, false);
        qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(
            qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
        if (parsed.failed || parsed.root.get() == nullptr)
        {
            postLogLine(qvMemory::String("Mesh declaration file loading failure :\n") + parsed.message + "\n" +
                        parsed.report);
            return;
        }
        // An array and a single object are brought into one list, so one loop handles both. The
        // entries point into the tree of parsed.root, which has to live until the loop ends.
        std::vector<qvExport::Node*> entries;
        qvExport::Node* root = parsed.root.get();
        if (root->getNodeNature() == qvExport::NODE_NATURE_ARRAY)
            for (unsigned int i = 0; i < root->getArraySize(); ++i)
                entries.push_back(root->getArrayElement(i));
        else if (root->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
            entries.push_back(root);
        else
        {
            postLogLine("The provided mesh declaration file is not an array or an object.");
            return;
        }
        for (size_t index = 0; index < entries.size(); ++index)
        {
            qvGraphics::ContentLoadResult<qvGraphics::Mesh> result =
                qvGraphics::ContentLoader::processMeshTree(entries[index], true);
            // A failing entry is logged with its zero-based index and skipped; the entries after
            // it are still loaded.
            if (result._status != 0 || result._objects.empty() || result._objects.front() == nullptr)
            {
                const qvMemory::String error = result._errors.empty() ? qvMemory::String() : result._errors.front();
                postLogLine(qvMemory::String("Failed to load entry at index ") + std::to_string(index).c_str() +
                            " : " + error);
                continue;
            }
            qvGraphics::Mesh* mesh = result._objects.front();
            // The file's settings replace an older record: the next save must write what was loaded.
            MeshEngineDataTracker* tracker = MeshEngineDataTracker::getInstance();
            // The erase is required because insert keeps a record that already exists and would
            // drop the new one.
            tracker->erase(mesh);
            tracker->insert(mesh, MeshMessageInternals::readMeshEditorMembers(entries[index], mesh));
            // The description is made here, on the engine side, so the UI half works on its own
            // data and never touches the mesh.
            KindMessageSupport::postToUi(new LoadMeshDeclMessage(KindMessageSupport::describe<MeshKind>(mesh)));
        }
    }

    void LoadMeshDeclMessage::executeForUi()
    {
        // A message built from a path has no description, so there is nothing to take over.
        if (m_data == nullptr)
            return;
        MeshUiDataTracker* tracker = MeshUiDataTracker::getInstance();
        // Taken before either branch moves the description away, since the notification and the
        // log line still need it.
        const qvMemory::String name(m_data->name);
        if (MeshUiData* held = tracker->find(name))
        {
            *held = std::move(*m_data);
            tracker->notifyUpdated(name);
        }
        else
            tracker->add(std::move(m_data));
        KindMessageSupport::log(qvMemory::String("Loaded mesh '") + name + "'.");
    }

    // Resolves the name when the message runs, so a mesh removed since the request gives a log
    // line and no file.
    void SaveMeshDeclMessage::executeForEngine()
    {
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get(m_name);
        if (mesh == nullptr)
        {
            postLogLine(qvMemory::String("Error while trying to save mesh '") + m_name + "'. No mesh of that name.");
            return;
        }
        // A single entry object is written, which is one of the two root forms the loader accepts.
        qvExport::Node entry;
        mesh->exportClassToTree(&entry);
        // The tracker may have no record for this mesh; only the renderer's members are then
        // saved.
        MeshMessageInternals::writeMeshEditorMembers(&entry, MeshEngineDataTracker::getInstance()->find(mesh));
        const qvMemory::String text = qvExport::JsonExporter::exportTreeIntoString(&entry);
        // The view refers to the memory of text, which must stay alive until saveFileToDisk
        // returns.
        const qvMemory::BufferView<unsigned char> bytes(
            reinterpret_cast<unsigned char*>(text.getData()), text.getSize());
        if (qvResources::ResourceManager::getInstance()->saveFileToDisk(m_path, bytes, false))
            postLogLine(qvMemory::String("Saved mesh file at : ") + m_path);
        else
            postLogLine(qvMemory::String("Error while trying to save mesh '") + m_name + "'. Could not write file at '" +
                        m_path + "'.");
    }
}
