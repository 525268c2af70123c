/*
 * Tests the messages that create, rename, erase, save and load meshes, and the reading and writing
 * of the editor's own members in a mesh declaration. The tests post a message and compare both
 * sides: engine records, which belong to the mesh object and hold decoding and generation
 * settings, and UI records, which are found by name and feed the chooser. Declarations are JSON,
 * so some tests parse text into a tree and call the member functions directly. Outcomes such as a
 * failed load are read from the log's last lines.
 */
#include "MeshTestSupport.h"

#include <QuenvarExport/JsonExporter.h>

#include <fstream>
#include <sstream>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using MeshMessages = qvEditorTests::MeshDataTest;
    using qvEditor::MeshEngineData;
    using qvEditor::MeshUiData;

    // Gives an empty string for a file that does not exist, which the test of the unknown mesh
    // name relies on.
    std::string meshFileText(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    TEST_F(MeshMessages, CreateRenameAndEraseKeepBothTrackersInStep)
    {
        createMesh("m");
        ASSERT_NE(meshRecord("m"), nullptr);
        auto* chooser = as<qvWinUi::ListBox>("MESH_POP_UP_LISTLISTBOX");
        ASSERT_NE(chooser->getItemFromLabel("m"), nullptr);
        // The list item carries the address of the UI record, so the item has to go when the
        // record does.
        EXPECT_EQ(chooser->getItemFromLabel("m")->getAttachedData(), meshRecord("m"));
        MeshEngineData* record = engineRecord("m");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->objOptions, nullptr);
        EXPECT_TRUE(record->normalsOutputName.empty());
        // Marks the record with values a new one does not have, so that after the rename it can be
        // told from a record built afresh.
        record->objOptions = std::make_unique<qvGraphics::ObjDecodeOptions>();
        record->normalsOutputName = "N";

        // The record follows the mesh object, not its name.
        postMesh(new qvEditor::RenameMeshMessage("m", "n"));
        EXPECT_EQ(meshRecord("m"), nullptr);
        ASSERT_NE(meshRecord("n"), nullptr);
        EXPECT_EQ(text(meshRecord("n")->name), "n");
        EXPECT_EQ(labels(chooser), std::vector<std::string>{"n"});
        // The same address under the new name: the record was neither copied nor rebuilt.
        ASSERT_EQ(engineRecord("n"), record);
        EXPECT_NE(record->objOptions, nullptr);

        // A held name is refused on both sides.
        createMesh("o");
        // "o" exists, so the rename must fail on both sides. If one side alone accepted it, the
        // trackers would disagree on which mesh is "n".
        postMesh(new qvEditor::RenameMeshMessage("n", "o"));
        EXPECT_NE(meshRecord("n"), nullptr);
        EXPECT_EQ(engineRecord("n"), record);

        postMesh(new qvEditor::EraseMeshMessage("n"));
        EXPECT_EQ(meshRecord("n"), nullptr);
        EXPECT_EQ(chooser->getItemFromLabel("n"), nullptr);
        // Of "n" and "o", only "o" is left.
        EXPECT_EQ(qvEditor::MeshEngineDataTracker::getInstance()->getCount(), 1u);

        // A new mesh of the erased name starts empty, whatever address it gets.
        createMesh("n");
        // Records belong to mesh objects, and the new mesh may be allocated where the erased one
        // was. A record left behind by the erase would then show up here with its old options and
        // "N".
        ASSERT_NE(engineRecord("n"), nullptr);
        EXPECT_EQ(engineRecord("n")->objOptions, nullptr);
        EXPECT_TRUE(engineRecord("n")->normalsOutputName.empty());

        // Unknown names pass through both threads without effect or a word.
        const size_t lines = history().size();
        postMesh(new qvEditor::EraseMeshMessage("missing"));
        postMesh(new qvEditor::RenameMeshMessage("missing", "other"));
        EXPECT_EQ(history().size(), lines);
        // Still "n" and "o": the refused rename did not make an "other".
        EXPECT_EQ(qvEditor::MeshUiDataTracker::getInstance()->getCount(), 2u);
    }

    TEST_F(MeshMessages, TheDescriptionOfAnUnindexedMeshCarriesItsLayoutBuffersAndIndexFormat)
    {
        // Three positions, three texture coordinates and no indices.
        qvGraphics::Mesh* mesh = makeMeshData("flat", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}, {});
        // The format is set although there are no indices, to show that the description takes it
        // from the mesh whatever the index count is.
        mesh->setIndexFormat(qvGraphics::UINT16);
        MeshUiData described;
        described.fillFromEngine(mesh);
        EXPECT_EQ(text(described.name), "flat");
        EXPECT_TRUE(described.resourcePath.empty());
        EXPECT_EQ(described.vertexCount, 3u);
        EXPECT_EQ(described.indexCount, 0u);
        EXPECT_EQ(described.indexFormat, qvGraphics::UINT16);
        EXPECT_EQ(described.topology, mesh->getTopology());
        ASSERT_EQ(described.vertexBuffers.size(), 1u);
        // Total size, then stride: 3 position floats and 2 texture coordinate floats make 20 bytes
        // a vertex, and 3 vertices make 60. Both attributes share the one buffer.
        EXPECT_EQ(described.vertexBuffers[0], (qvEditor::MeshBufferUiData{60, 20}));
        ASSERT_EQ(described.attributes.size(), 2u);
        // Just the name and format are filled in, so the comparison expects default values in the
        // other members it covers.
        qvEditor::MeshAttributeUiData uv;
        uv.name = "TEXCOORD";
        uv.format = qvGraphics::R32G32_FLOAT;
        EXPECT_EQ(described.attributes[1], uv);
        EXPECT_EQ(described.attributes[0].offset, -1);
    }

    // A mesh with a record of every editor member, saved, then its record dropped and the file loaded.
    TEST_F(MeshMessages, SaveThenLoadReproducesTheEditorMembers)
    {
        qvGraphics::Mesh* mesh = makeMeshData("m", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}, {0, 1, 2});
        announceMesh("m");
        MeshEngineData* record = qvEditor::MeshEngineDataTracker::getInstance()->obtain(mesh);
        ASSERT_NE(record, nullptr);
        record->objOptions = std::make_unique<qvGraphics::ObjDecodeOptions>();
        record->objOptions->_objSpace = qvGraphics::UP_Y_FRONT_MINUS_Z;
        record->objOptions->_invertUvY = true;
        const char* outputs[] = {"N", "B", "T"};
        // Pointers to members let one loop fill, and later check, the three kinds. The arrays must
        // keep the same order: 0 is normals, 1 binormals, 2 tangents.
        std::unique_ptr<qvGraphics::AttributeGenerationInfo> MeshEngineData::*settings[] = {
            &MeshEngineData::normalsGeneration, &MeshEngineData::binormalsGeneration, &MeshEngineData::tangentsGeneration};
        qvMemory::String MeshEngineData::*names[] = {&MeshEngineData::normalsOutputName,
                                                     &MeshEngineData::binormalsOutputName,
                                                     &MeshEngineData::tangentsOutputName};
        for (int kind = 0; kind < 3; ++kind)
        {
            auto info = std::make_unique<qvGraphics::AttributeGenerationInfo>();
            info->_positionAttribute._name = "POSITION";
            // Normals are given no texture coordinate, so the file must also carry an empty name
            // back.
            if (kind != 0)
                info->_texCoordAttribute._name = "TEXCOORD";
            // False for binormals alone, so a load that mixes up the kinds or falls back to one
            // default for the flag is noticed.
            info->_frontCcw = kind != 1;
            (*record).*settings[kind] = std::move(info);
            (*record).*names[kind] = outputs[kind];
        }
        const std::string path = absolute("m.qvme");
        postMesh(new qvEditor::SaveMeshDeclMessage("m", meshView(path)));
        EXPECT_EQ(history().back(), "[Editor] Saved mesh file at : " + path);

        // With the record gone, whatever is found after the load must come from the file. The
        // record pointer above is not to be used from here on.
        qvEditor::MeshEngineDataTracker::getInstance()->erase(engineMesh("m"));
        // The message carries just the path; the mesh to fill is found by the name written in the
        // file.
        postMesh(new qvEditor::LoadMeshDeclMessage(meshView(path)));
        EXPECT_EQ(history().back(), "[Editor] Loaded mesh 'm'.");
        MeshEngineData* loaded = engineRecord("m");
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->objOptions, nullptr);
        EXPECT_EQ(loaded->objOptions->_objSpace, qvGraphics::UP_Y_FRONT_MINUS_Z);
        EXPECT_TRUE(loaded->objOptions->_invertUvY);
        // Not set before saving, so this is the default value carried through the file.
        EXPECT_FALSE(loaded->objOptions->_invertWindingOrder);
        EXPECT_TRUE(loaded->objOptions->_sourceFolder.empty());
        for (int kind = 0; kind < 3; ++kind)
        {
            SCOPED_TRACE(outputs[kind]);
            EXPECT_EQ(text((*loaded).*names[kind]), outputs[kind]);
            const qvGraphics::AttributeGenerationInfo* info = ((*loaded).*settings[kind]).get();
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(text(info->_positionAttribute._name), "POSITION");
            // Only the name was filled in before saving. The format comes from the mesh's layout,
            // where the load looks the name up.
            EXPECT_EQ(info->_positionAttribute._format, qvGraphics::R32G32B32_FLOAT);
            EXPECT_EQ(text(info->_texCoordAttribute._name), kind != 0 ? "TEXCOORD" : "");
            EXPECT_EQ(info->_frontCcw, kind != 1);
        }
    }

    TEST_F(MeshMessages, ReadingTheEditorMembersFollowsTheFormatsDefaults)
    {
        qvGraphics::Mesh* mesh = makeMeshData("m", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}, {});
        // The raw strings keep their quotes, so the first three members are JSON strings and the
        // last is a number. An unknown string gives UP_Y_FRONT_MINUS_Z, while a value that is not
        // a string gives UP_Y_FRONT_Z.
        struct SpaceCase
        {
            const char* member;
            qvGraphics::OBJ_SPACE expected;
        } spaces[] = {{R"("UP_Y_FRONT_Z")", qvGraphics::UP_Y_FRONT_Z},
                      {R"("UP_Y_FRONT_MINUS_Z")", qvGraphics::UP_Y_FRONT_MINUS_Z},
                      {R"("sideways")", qvGraphics::UP_Y_FRONT_MINUS_Z},
                      {"3", qvGraphics::UP_Y_FRONT_Z}};
        for (const SpaceCase& space : spaces)
        {
            // For the last row this makes {"name": "m", "objDecodeOptions": {"_objSpace": 3}}.
            const std::string json = std::string(R"({"name": "m", "objDecodeOptions": {"_objSpace": )") + space.member + "}}";
            qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(meshView(json));
            ASSERT_FALSE(parsed.failed) << json;
            auto record = qvEditor::MeshMessageInternals::readMeshEditorMembers(parsed.root.get(), mesh);
            ASSERT_NE(record->objOptions, nullptr) << json;
            EXPECT_EQ(record->objOptions->_objSpace, space.expected) << json;
            EXPECT_EQ(record->normalsGeneration, nullptr);
        }

        // Defaults from the layout; a named attribute the layout lacks stays empty.
        const std::string json =
            R"({"name": "m", "computeNormals": 1, "computeTangents": {"positionAttributeName": "MISSING", "frontCcw": 3}})";
        // computeNormals is the number 1 and not an object, yet it still asks for normals, with
        // defaults throughout. computeTangents is an object with an unknown attribute name and 3
        // for a flag.
        qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(meshView(json));
        auto record = qvEditor::MeshMessageInternals::readMeshEditorMembers(parsed.root.get(), mesh);
        EXPECT_EQ(record->objOptions, nullptr);
        ASSERT_NE(record->normalsGeneration, nullptr);
        EXPECT_EQ(text(record->normalsOutputName), "NORMAL");
        EXPECT_EQ(text(record->normalsGeneration->_positionAttribute._name), "POSITION");
        // Empty although the layout has TEXCOORD, since normals take no texture coordinate by
        // default.
        EXPECT_TRUE(record->normalsGeneration->_texCoordAttribute._name.empty());
        ASSERT_NE(record->tangentsGeneration, nullptr);
        EXPECT_EQ(text(record->tangentsOutputName), "TANGENT");
        // A name that is given but not found does not fall back to POSITION. The texture
        // coordinate was not named at all, so it gets the layout's TEXCOORD.
        EXPECT_TRUE(record->tangentsGeneration->_positionAttribute._name.empty());
        EXPECT_EQ(text(record->tangentsGeneration->_texCoordAttribute._name), "TEXCOORD");
        // The number 3 is read as true.
        EXPECT_TRUE(record->tangentsGeneration->_frontCcw);
        // The JSON has no member for binormals, so neither settings nor an output name are made.
        EXPECT_EQ(record->binormalsGeneration, nullptr);
        EXPECT_TRUE(record->binormalsOutputName.empty());

        // Written back once, the missing target is empty.
        qvExport::Node entry;
        // The record did not keep the name "MISSING", so what is written is the empty name and not
        // the text first read.
        qvEditor::MeshMessageInternals::writeMeshEditorMembers(&entry, record.get());
        qvExport::Node* tangents = entry.getMemberValue("computeTangents");
        ASSERT_NE(tangents, nullptr);
        EXPECT_EQ(text(tangents->getMemberValue("positionAttributeName")->getValueAsString()), "");
        EXPECT_EQ(text(tangents->getMemberValue("texcoordAttributeName")->getValueAsString()), "TEXCOORD");
        // Null options are left out of the file, so that a later load gives null again and not
        // default options.
        EXPECT_EQ(entry.getMemberValue("objDecodeOptions"), nullptr);
    }

    TEST_F(MeshMessages, AMeshWithoutRecordSavesOnlyItsNameAndPathAndAnUnknownNameNothing)
    {
        // No engine record is obtained for this mesh, so saving has no editor members to write.
        qvGraphics::Mesh* mesh = makeMeshData("bare", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {});
        mesh->setResourcePath("models/bare.obj");
        const std::string path = absolute("bare.qvme");
        postMesh(new qvEditor::SaveMeshDeclMessage("bare", meshView(path)));
        qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(meshView(meshFileText(path)));
        ASSERT_FALSE(parsed.failed);
        // Exactly two members, checked in order below; an editor member written with a default
        // value would raise the count.
        ASSERT_EQ(parsed.root->getMemberCount(), 2u);
        EXPECT_EQ(text(parsed.root->getMemberKey(0)), "name");
        EXPECT_EQ(text(parsed.root->getMemberKey(1)), "_resourcePath");

        const std::string other = absolute("ghost.qvme");
        // The save must not create a mesh or a file for the name it was given.
        postMesh(new qvEditor::SaveMeshDeclMessage("ghost", meshView(other)));
        EXPECT_EQ(engineMesh("ghost"), nullptr);
        EXPECT_TRUE(meshFileText(other).empty());
        EXPECT_EQ(history().back(), "[Editor] Error while trying to save mesh 'ghost'. No mesh of that name.");
    }

    TEST_F(MeshMessages, MalformedDeclarationsAreReportedAndTheGoodEntriesLoad)
    {
        folder->write("broken.qvme", "{\"name\": ");
        postMesh(new qvEditor::LoadMeshDeclMessage(meshView(absolute("broken.qvme"))));
        // rfind with position 0 can match only at the start, so this tests the beginning of the
        // line; what follows is the parser's own message and is not compared.
        EXPECT_EQ(history().back().rfind("[Editor] Mesh declaration file loading failure :\n", 0), 0u) << history().back();

        // A bare number is valid JSON, so it passes the parser and is refused by the check on the
        // kind of root.
        folder->write("number.qvme", "5");
        postMesh(new qvEditor::LoadMeshDeclMessage(meshView(absolute("number.qvme"))));
        EXPECT_EQ(history().back(), "[Editor] The provided mesh declaration file is not an array or an object.");

        // Remembered so that the search below looks only at lines logged by this load.
        const size_t before = history().size();
        postMesh(new qvEditor::LoadMeshDeclMessage(meshView(fixture("threeMeshes.qvme"))));
        const std::vector<std::string> all = history();
        std::vector<std::string> failures;
        for (auto line = all.begin() + long(before); line != all.end(); ++line)
            if (line->rfind("[Editor] Failed to load entry at index ", 0) == 0)
                failures.push_back(*line);
        // One entry fails, at index 1 counting from 0. "first" and "third" still load, so a bad
        // entry neither stops the loop nor undoes what was loaded before it.
        ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(all);
        EXPECT_EQ(failures[0].rfind("[Editor] Failed to load entry at index 1 : ", 0), 0u) << failures[0];
        EXPECT_NE(meshRecord("first"), nullptr);
        EXPECT_NE(meshRecord("third"), nullptr);
        // The entry after the failure also has its engine record, not just its UI one.
        EXPECT_NE(engineRecord("third"), nullptr);
    }
}
