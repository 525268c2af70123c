/*
 * Tests the import of mesh source files, from the worker's read through the load window to the
 * engine mesh and the UI record. The tests of the window set whilePopupOpen, queue a read and
 * settle; the hook runs while the window is open, checks its widgets and closes it with OK or
 * Cancel. The others call the decoders straight from a worker task, to try malformed files and
 * meshes that disappear while the decoding waits. Checks are made after settleMeshes, when the
 * queued work has gone through.
 */
#include "MeshTestSupport.h"

#include <qvEditor/resourcePanels/EnumCombo.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    using MeshImport = qvEditorTests::MeshDataTest;
    using MeshImportThreads = qvEditorTests::MeshDataTest;

    // The face uses three different position and texture coordinate pairs, so decoding gives
    // exactly 3 vertices. OBJ indices count from 1.
    constexpr const char* IMPORT_TRIANGLE_OBJ = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";

    // Binary mode keeps the bytes of a .glb as they are on platforms that translate line ends. A
    // file that cannot be opened gives an empty string and no failure here.
    std::string importFixtureBytes(const std::string& name)
    {
        std::ifstream source(std::string(QV_RENDERER_FIXTURES_DIR) + "/" + name, std::ios::binary);
        std::stringstream content;
        content << source.rdbuf();
        return content.str();
    }

    // The mesh panel's Load, as its task runs it.
    void queueMeshSourceRead(const std::string& mesh, const std::string& path)
    {
        // The task can run after this function has returned, so it holds copies of both strings;
        // the c_str() pointers stay valid for the length of the call.
        qvEditor::WorkerPool::getInstance()->addTask([mesh, path] {
            qvEditor::MeshMessageInternals::loadMeshSourceData(mesh.c_str(), path.c_str(), "EDITOR_MESH_0");
        });
    }

    // The cast is unchecked, so combo must be a ComboBox. Callers use the entry without a null
    // test, so the label must be one the combo has.
    qvWinUi::ComboBox::Entry* importEntry(qvWinUi::Component* combo, const char* label)
    {
        return static_cast<qvWinUi::ComboBox*>(combo)->getEntryPerLabel(label);
    }

    TEST_F(MeshImport, AnObjThroughTheWorkerFillsTheMeshAndRecordsTheChosenOptions)
    {
        createMesh("m");
        folder->write("tri.obj", IMPORT_TRIANGLE_OBJ);
        std::string detection;
        // Captures by reference, which is fine as the hook runs before the test ends. A failing
        // ASSERT in it leaves the lambda alone, not the test: OK would then not be clicked and the
        // checks after settling fail too.
        whilePopupOpen = [&](qvWinUi::Component* window) {
            ASSERT_EQ(window, component("MESH_LOAD_UI"));
            detection = text(component("MESH_LOAD_FORMAT_DETECTION_LABEL")->getLabel());
            EXPECT_TRUE(component("MESH_LOAD_OBJ_GROUP")->getVisibility());
            EXPECT_FALSE(component("MESH_LOAD_GLTF_GROUP")->getVisibility());
            // The preset sets its options and the combo shows its title again.
            as<qvWinUi::ComboBox>("MESH_LOAD_OBJ_SPACE_COMBO")->setSelectedEntryPerLabel("UP_Y_FRONT_MINUS_Z");
            // The space was just put on UP_Y_FRONT_MINUS_Z, so finding UP_Y_FRONT_Z below shows
            // that the preset changed it and not that it started there.
            choose(component("MESH_LOAD_OBJ_PRESET_COMBO"), "Blender");
            EXPECT_EQ(shownEntry(component("MESH_LOAD_OBJ_PRESET_COMBO")), "Presets");
            EXPECT_EQ(shownEntry(component("MESH_LOAD_OBJ_SPACE_COMBO")), "UP_Y_FRONT_Z");
            click(component("MESH_LOAD_OK_BUTTON"));
        };
        queueMeshSourceRead("m", absolute("tri.obj"));
        settleMeshes();

        EXPECT_EQ(detection, "(Detected : obj)");
        EXPECT_TRUE(meshLogHas("[Editor] Loading mesh 'm' with data located at '" + absolute("tri.obj") +
                                "'. Detected format : Obj."));
        qvGraphics::Mesh* mesh = engineMesh("m");
        EXPECT_EQ(mesh->getVertexCount(), 3u);
        // The source was given by its absolute path, yet the engine mesh and the UI record both
        // hold the short "tri.obj".
        EXPECT_EQ(text(mesh->getResourcePath()), "tri.obj");
        EXPECT_EQ(meshRecord("m")->vertexCount, 3u);
        EXPECT_EQ(text(meshRecord("m")->resourcePath), "tri.obj");
        // The options chosen in the window are kept on the engine record. The test set neither of
        // the two inversion flags by hand.
        ASSERT_NE(engineRecord("m")->objOptions, nullptr);
        EXPECT_TRUE(engineRecord("m")->objOptions->_invertUvY);
        EXPECT_TRUE(engineRecord("m")->objOptions->_invertWindingOrder);
        EXPECT_EQ(engineRecord("m")->objOptions->_objSpace, qvGraphics::UP_Y_FRONT_Z);
        // One recorded position means the window opened once, and the null relativeTo that it was
        // not placed against another component.
        ASSERT_EQ(popupPositions.size(), 1u);
        EXPECT_EQ(popupPositions[0].relativeTo, nullptr);
    }

    TEST_F(MeshImport, TheWindowsCombosCarryTheirValuesAndTheDetectionLabelsFollowTheFile)
    {
        createMesh("m");
        folder->write("tri.obj", IMPORT_TRIANGLE_OBJ);
        folder->write("triangle.glb", importFixtureBytes("triangle.glb"));
        folder->write("notes.txt", "nothing a decoder reads");
        // One row for each read. tri.obj comes again after the glTF file to show that the label,
        // the combo and the OBJ group change back when the same window is reused. A null format
        // means that the combo's choice is not checked for that row.
        struct DetectionCase
        {
            const char* file;
            const char* label;
            const char* word;
            // The format combo's choice and whether the OBJ options show, while the window is open.
            const char* format;
            bool objOptions;
        } cases[] = {{"tri.obj", "(Detected : obj)", "Obj.", "Obj", true},
                     {"triangle.glb", "(Detected : glTF)", "GlTF.", "GlTF", false},
                     {"tri.obj", "(Detected : obj)", "Obj.", "Obj", true},
                     {"notes.txt", "(Could not detect the format)", "Unknown.", nullptr, false}};
        for (const DetectionCase& row : cases)
        {
            std::string shown;
            std::string format;
            bool objOptions = false;
            whilePopupOpen = [&](qvWinUi::Component*) {
                shown = text(component("MESH_LOAD_FORMAT_DETECTION_LABEL")->getLabel());
                auto* combo = static_cast<qvWinUi::ComboBox*>(component("MESH_LOAD_FORMAT_COMBO"));
                // The combo may have no selection, which is recorded as an empty string instead of
                // dereferencing null.
                format = combo->getCurrentSelection() != nullptr ? text(combo->getCurrentSelection()->getLabel()) : "";
                objOptions = component("MESH_LOAD_OBJ_GROUP")->getVisibility();
                // Cancelling closes the window without decoding, which is why the mesh still has
                // no vertices after the four reads.
                click(component("MESH_LOAD_OBJ_CANCEL_BUTTON"));
            };
            queueMeshSourceRead("m", absolute(row.file));
            settleMeshes();
            EXPECT_EQ(shown, row.label);
            if (row.format != nullptr)
                EXPECT_EQ(format, row.format) << row.file;
            EXPECT_EQ(objOptions, row.objOptions) << row.file;
            // Looks at the last line of the log, so cancelling must not log anything after the
            // detection. The full stop in the word matches the end of a line such as "Detected
            // format : Obj.".
            EXPECT_NE(history()[history().size() - 1].find(row.word), std::string::npos) << history().back();
        }
        EXPECT_EQ(engineMesh("m")->getVertexCount(), 0u);
        EXPECT_FALSE(component("MESH_LOAD_UI")->getVisibility());

        // The numbers are written out to pin each label to its enum value: changing the order of
        // the enum or pairing an entry with the wrong value fails here.
        EXPECT_EQ(importEntry(component("MESH_LOAD_FORMAT_COMBO"), "Obj")->getAttachedData(), qvEditor::enumData(1));
        EXPECT_EQ(importEntry(component("MESH_LOAD_FORMAT_COMBO"), "GlTF")->getAttachedData(), qvEditor::enumData(2));
        EXPECT_EQ(importEntry(component("MESH_LOAD_OBJ_SPACE_COMBO"), "UP_Y_FRONT_Z")->getAttachedData(), qvEditor::enumData(0));
        EXPECT_EQ(importEntry(component("MESH_LOAD_OBJ_SPACE_COMBO"), "UP_Y_FRONT_MINUS_Z")->getAttachedData(),
                  qvEditor::enumData(1));
    }

    TEST_F(MeshImport, GltfFilesImportThroughEitherFormatChoice)
    {
        // Two meshes, one for each choice, so that the second import cannot pass on the vertices
        // left by the first.
        createMesh("g");
        createMesh("o");
        folder->write("triangle.glb", importFixtureBytes("triangle.glb"));
        // "GlTF" decodes it as glTF and records no OBJ options.
        whilePopupOpen = [&](qvWinUi::Component*) {
            EXPECT_TRUE(component("MESH_LOAD_GLTF_GROUP")->getVisibility());
            choose(component("MESH_LOAD_FORMAT_COMBO"), "GlTF");
            click(component("MESH_LOAD_OK_BUTTON"));
        };
        queueMeshSourceRead("g", absolute("triangle.glb"));
        settleMeshes();
        EXPECT_EQ(engineMesh("g")->getVertexCount(), 3u);
        EXPECT_EQ(engineRecord("g")->objOptions, nullptr);

        // "Obj" still selected queues an OBJ decoding, which gives nothing: the graphics side reads the file
        // and its composite decoder reads the glTF, which is what is recorded: no OBJ options.
        whilePopupOpen = [&](qvWinUi::Component*) {
            // The file is detected as glTF, so this goes against the detection; the visible option
            // group follows the combo and not the file.
            choose(component("MESH_LOAD_FORMAT_COMBO"), "Obj");
            EXPECT_TRUE(component("MESH_LOAD_OBJ_GROUP")->getVisibility());
            click(component("MESH_LOAD_OK_BUTTON"));
        };
        queueMeshSourceRead("o", absolute("triangle.glb"));
        settleMeshes();
        EXPECT_EQ(engineMesh("o")->getVertexCount(), 3u);
        EXPECT_EQ(engineRecord("o")->objOptions, nullptr);
        // The UI record also gets the count of the decoding that succeeded, not of the one that
        // gave nothing.
        EXPECT_EQ(meshRecord("o")->vertexCount, 3u);
    }

    TEST_F(MeshImport, MalformedSourcesAreReportedAndLeaveTheMeshAsItWas)
    {
        // Positions alone give one vertex buffer and one attribute. With the path set below, these
        // are the known values that a failed import must leave untouched.
        makeMeshData("m", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {});
        announceMesh("m");
        engineMesh("m")->setResourcePath("kept.obj");
        // The second vertex stops after two of its three coordinates.
        folder->write("cut.obj", "v 0 0 0\nv 1 0");
        // The face asks for vertex 9 where the file has three.
        folder->write("past.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n");
        folder->write("text.glb", "not a binary file at all");
        // Each row names the decoder to call and the log line expected. absent.obj is never
        // written to the folder, so it tests a failed read, while the others are read and then
        // refused.
        struct MalformedCase
        {
            const char* file;
            int kind;
            const char* line;
        } cases[] = {{"cut.obj", qvEditor::MESH_SOURCE_OBJ, "[Editor] Mesh data parsing failed."},
                     {"past.obj", qvEditor::MESH_SOURCE_OBJ, "[Editor] Mesh data parsing failed."},
                     {"text.glb", qvEditor::MESH_SOURCE_GLTF,
                      "[Editor] Mesh source file cannot be decoded, please verify path. Aborting."},
                     {"absent.obj", qvEditor::MESH_SOURCE_OBJ,
                      "[Editor] Mesh source file loading error, please verify path. Aborting."}};
        for (const MalformedCase& row : cases)
        {
            SCOPED_TRACE(row.file);
            const std::string path = absolute(row.file);
            // Skips the window and its detection, so that the row alone decides which decoder gets
            // the bytes. Path and kind are copied into the task because it runs on the worker.
            qvEditor::WorkerPool::getInstance()->addTask([path, kind = row.kind] {
                qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(path.c_str(), true);
                if (kind == qvEditor::MESH_SOURCE_OBJ)
                    qvEditor::MeshMessageInternals::decodeObjSource("m", path.c_str(), bytes, qvGraphics::ObjDecodeOptions());
                else
                    qvEditor::MeshMessageInternals::decodeGltfSource("m", path.c_str(), bytes);
            });
            settleMeshes();
            EXPECT_TRUE(meshLogHas(row.line)) << ::testing::PrintToString(history());
            qvGraphics::Mesh* mesh = engineMesh("m");
            // Checked after each file and not once at the end, so that the trace names the file
            // that did the damage.
            EXPECT_EQ(mesh->getVertexCount(), 3u);
            EXPECT_EQ(mesh->getVertexBufferCount(), 1u);
            EXPECT_EQ(mesh->getInputLayout().getAttributeCount(), 1u);
            EXPECT_EQ(text(mesh->getResourcePath()), "kept.obj");
        }
    }

    // The import into an erased mesh, and into a mesh while its panel's record is gone, touch nothing.
    TEST_F(MeshImportThreads, AnImportInFlightWhileTheMeshGoesIsDropped)
    {
        createMesh("m");
        folder->write("tri.obj", IMPORT_TRIANGLE_OBJ);
        const std::string path = absolute("tri.obj");
        // Holding the worker keeps the decoding queued until the erase has been handled. Without
        // it the import could finish first, and the case under test would not occur.
        holdMeshWorker();
        qvEditor::WorkerPool::getInstance()->addTask([path] {
            qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(path.c_str(), true);
            qvEditor::MeshMessageInternals::decodeObjSource("m", path.c_str(), bytes, qvGraphics::ObjDecodeOptions());
        });
        // Handled while the worker is still held, so the decoding starts when its mesh is already
        // gone.
        postMesh(new qvEditor::EraseMeshMessage("m"));
        releaseMeshWorker();
        settleMeshes();
        EXPECT_EQ(engineMesh("m"), nullptr);
        EXPECT_EQ(meshRecord("m"), nullptr);
        // The late import must not bring back an engine record for the erased mesh.
        EXPECT_EQ(qvEditor::MeshEngineDataTracker::getInstance()->getCount(), 0u);

        // The UI side alone lost it (a project renewal): the reply finds nothing to update.
        createMesh("m");
        holdMeshWorker();
        qvEditor::WorkerPool::getInstance()->addTask([path] {
            qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(path.c_str(), true);
            qvEditor::MeshMessageInternals::decodeObjSource("m", path.c_str(), bytes, qvGraphics::ObjDecodeOptions());
        });
        // Clears the UI tracker directly, without a message, so that the engine side keeps its
        // mesh and the two sides differ on purpose.
        qvEditor::MeshUiDataTracker::getInstance()->clear();
        releaseMeshWorker();
        settleMeshes();
        // The engine mesh still exists, so the decoding is applied to it; the reply must not
        // create a UI record for it.
        EXPECT_EQ(engineMesh("m")->getVertexCount(), 3u);
        EXPECT_EQ(meshRecord("m"), nullptr);
    }
}
