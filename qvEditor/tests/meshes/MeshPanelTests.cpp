/*
 * Drives the mesh editor panel through its own buttons, edits, list and combos, and checks what it
 * shows, posts and writes to disk. A fixture opens the first panel on top of the shared mesh
 * fixture and records the pop-ups it raises. The tests then make or select a mesh, act on a part,
 * and either settle the queues or run them by hand when the number of pending requests matters.
 * Parts are found by name as a root such as EDITOR_MESH_0 plus a suffix, so instance numbering has
 * to restart for each test. The last test holds the worker to close a panel while its import is
 * waiting.
 */
#include "MeshTestSupport.h"
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>

#include <qvEditor/meshes/MeshInterface.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarWinUi/InputEvents.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <fstream>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // One triangle: each face corner i/i pairs position i with texture coordinate i, counted from
    // 1 as OBJ does. The three corners are distinct, so an import gives 3 vertices, the count the
    // import tests expect.
    constexpr const char* PANEL_TRIANGLE_OBJ = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";

    // The mesh panel as a container opens it, over the meshes' fixture with the real worker.
    class MeshPanelTest : public qvEditorTests::MeshDataTest
    {
    protected:
        // The base fixture goes first, because it installs pop-up handlers of its own that the
        // call below replaces. A fatal failure here, such as a panel that does not open, keeps the
        // test body from running.
        void SetUp() override
        {
            MeshDataTest::SetUp();
            // Both kinds of pop-up: the delete confirmation is answered as the resource panels' fixture does.
            qvEditor::EditorPopups::setHandlers(
                [this](const qvWinUi::NotificationPositionDescriptor& position, const qvWinUi::PopupYesNoDescriptor& popup) {
                    // The question is recorded before it is answered, and the answer comes inside
                    // the click that raised it. When that click returns, whatever "yes" posts is
                    // already queued.
                    questions.push_back(text(popup.text));
                    positions.push_back(position);
                    if (popup.onYes)
                        popup.onYes();
                },
                [this](const qvWinUi::NotificationPositionDescriptor& position, const qvWinUi::PopupCustomDescriptor& popup) {
                    // The position and the descriptor are stored together, so entry i of
                    // popupPositions belongs to entry i of customPopups. Both are stored before
                    // the test's action runs.
                    popupPositions.push_back(position);
                    customPopups.push_back(popup);
                    if (whilePopupOpen)
                        whilePopupOpen(popup.component);
                });
            // Restarting the count makes this test's first panel EDITOR_MESH_0, whichever tests
            // ran before. The default root of the helpers below depends on it.
            qvEditor::MeshInterfaceCreator::resetInstanceCounter();
            qvEditor::MeshInterface::registerCreator();
            ASSERT_NE(openMeshPanel(), nullptr);
        }

        // Loaded, as a placed container loads its panel: only loaded parts tell whether they are enabled.
        qvEditor::Interface* openMeshPanel()
        {
            // The panel is opened by its container type, so the creator must be registered before
            // this call, as SetUp does.
            qvEditor::Interface* panel = open(qvEditor::INTERFACE_CONTAINER_TYPE_MESH);
            // The root is touched only when a panel came back. A failed open then reaches the
            // caller's ASSERT_NE as null instead of crashing here.
            if (panel != nullptr)
                panel->getRoot()->loadWithChildren();
            return panel;
        }

        void TearDown() override
        {
            // The panels go while the trackers and the worker pool still exist, since the base
            // TearDown destroys those.
            panels.clear();
            MeshDataTest::TearDown();
        }

        // Gives null when the part does not exist, for example once its panel is closed. Pass
        // another root, such as EDITOR_MESH_1, to reach the second panel.
        qvWinUi::Component* meshPart(const std::string& suffix, const std::string& root = "EDITOR_MESH_0") const
        {
            return component(root + suffix);
        }
        // Reads the label through the part without a null check, so it is meant only for panels
        // that are still open.
        std::string shown(const std::string& suffix, const std::string& root = "EDITOR_MESH_0") const
        {
            return text(meshPart(suffix, root)->getLabel());
        }

        // As the user's completed click on a button that opens a dialog or a pop-up.
        static void release(qvWinUi::Component* button)
        {
            auto* pressed = static_cast<qvWinUi::Button*>(button);
            // An empty callback ends this helper before the call below. The failure is recorded,
            // but the calling test goes on.
            ASSERT_TRUE(pressed->getButtonClickCallback());
            pressed->getButtonClickCallback()(pressed);
        }

        // A mesh of three float3 positions and float2 texture coordinates in one 60-byte buffer, indexed.
        void showTexturedTriangle(const std::string& name, const std::string& root = "EDITOR_MESH_0")
        {
            // The order matters: the announcement describes the engine mesh made here, and the
            // selection needs the list item that the announcement adds. Settling last leaves no
            // request behind, so a test can count from zero afterwards.
            makeMeshData(name, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}, {0, 1, 2});
            announceMesh(name);
            select(meshPart("_LIST", root), name);
            settleMeshes();
        }

        // Each answer serves one file dialog. A dialog that finds no answer left counts as
        // cancelled, which the tests use to check that cancelling does nothing.
        static void answerDialog(const std::string& path) { qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(path); }

        // The suffixes a shown mesh enables.
        static constexpr const char* MESH_CONTROLS[] = {"_DEL",           "_NAME_EDIT", "_NAME_BUTTON",       "_SAVE_BUTTON",
                                                        "_VBUFFER_COMBO", "_LOAD",      "_ATTRIBUTE_COMBO", "_ATTRIBUTE_GENERATE"};
        // Every value of the stats.
        static constexpr const char* MESH_VALUES[] = {
            "_VERTEX_COUNT",   "_INDEX_COUNT",      "_TOPOLOGY",          "_INDEX_FORMAT",      "_MEMORY",
            "_VBUFFER_SIZE",   "_VBUFFER_STRIDE",   "_ATTRIBUTE_NAME",    "_ATTRIBUTE_FORMAT",  "_ATTRIBUTE_VBUFFER",
            "_ATTRIBUTE_OFFSET", "_ATTRIBUTE_SIZE", "_ATTRIBUTE_STEP",    "_ATTRIBUTE_GRANULARITY"};

        // The blank state is disabled controls, a dash in every value and an empty name edit. The
        // add button is not in the list of controls because it stays enabled without a mesh.
        void expectNoMeshShown(const std::string& root = "EDITOR_MESH_0")
        {
            for (const char* suffix : MESH_CONTROLS)
                EXPECT_FALSE(meshPart(suffix, root)->isEnabled()) << suffix;
            for (const char* suffix : MESH_VALUES)
                EXPECT_EQ(shown(suffix, root), "-") << suffix;
            EXPECT_EQ(shown("_NAME_EDIT", root), "");
        }

        // The cast is unchecked, so only a combo box may be passed.
        static uint32_t entryCount(qvWinUi::Component* combo) { return static_cast<qvWinUi::ComboBox*>(combo)->getEntryCount(); }

        std::vector<qvWinUi::PopupCustomDescriptor> customPopups;
    };

    using MeshPanel = MeshPanelTest;

    // The creation window and its two file explorers are shared by all mesh panels. The pointer
    // taken before the second panel opens is compared with the one found after it, to show that
    // the window was not built again.
    TEST_F(MeshPanel, PanelsAreNumberedAndTheFirstBuildsTheCreationWindowAndBothExplorers)
    {
        EXPECT_EQ(text(panels.front()->getTitle()), "Meshes");
        EXPECT_EQ(text(panels.front()->getRoot()->getComponentName()), "EDITOR_MESH_0");
        qvWinUi::Component* creation = component("EDITOR_VALIDATION_MESH_CREATION");
        ASSERT_NE(creation, nullptr);
        EXPECT_EQ(text(creation->getLabel()), "Mesh Creation");
        auto* declarations = as<qvWinUi::FileExplorer>("EDITOR_MESH_DECL_EXPLO");
        auto* sources = as<qvWinUi::FileExplorer>("EDITOR_MESH_SRC_EXPLO");
        ASSERT_NE(declarations, nullptr);
        ASSERT_NE(sources, nullptr);
        ASSERT_NE(openMeshPanel(), nullptr);
        EXPECT_EQ(text(panels.back()->getRoot()->getComponentName()), "EDITOR_MESH_1");
        // Built once: the second panel added nothing to them.
        EXPECT_EQ(component("EDITOR_VALIDATION_MESH_CREATION"), creation);
        // The expected filters are kept in order, because they are compared by index below.
        struct ExplorerFilters
        {
            qvWinUi::FileExplorer* explorer;
            std::vector<std::pair<std::string, std::string>> filters;
        };
        for (const ExplorerFilters& row : {ExplorerFilters{declarations, {{"Mesh Declaration Files", "qvme"}}},
                                           ExplorerFilters{sources, {{"Obj files", "obj"}, {"Glb files", "glb"}}}})
        {
            SCOPED_TRACE(text(row.explorer->getComponentName()));
            EXPECT_EQ(row.explorer->getParentComponent(), creation);
            EXPECT_TRUE(row.explorer->getFollowSelfDir());
            // A wrong count stops the test here, so the loop never asks the explorer for a filter
            // it does not have.
            ASSERT_EQ(row.explorer->getFilterCount(), row.filters.size());
            for (uint32_t i = 0; i < row.filters.size(); ++i)
            {
                EXPECT_EQ(text(row.explorer->getFilter(i).label), row.filters[i].first);
                EXPECT_EQ(text(row.explorer->getFilter(i).extension), row.filters[i].second);
            }
        }
    }

    // Compares the untouched panel with its full expected layout. Adding, moving or renaming a
    // part in the panel means changing the tables here as well.
    TEST_F(MeshPanel, TheTemplatesPlaceEveryPartAndStartWithNoMeshShown)
    {
        using qvWinUi::BUTTON;
        using qvWinUi::COMBO_BOX;
        using qvWinUi::GROUP_BOX;
        using qvWinUi::STATIC;
        const std::string root = "EDITOR_MESH_0";
        // Each row gives suffix, type, label, parent suffix, then column, row, column span and row
        // span. An empty parent means the panel's root. For example, _ATTRIBUTE_GENERATE starts at
        // column 9, row 4 of the stats group and spans 2 columns, which ends exactly at its 11th
        // and last column.
        qvEditorTests::checkTemplateComponents(root, {
            {"_LIST_GROUP", GROUP_BOX, "Existing Resources", "", 0, 0, 1, 3},
            {"_NAME_GROUP", GROUP_BOX, "Naming", "", 1, 0, 2, 1},
            {"_SAVE_GROUP", GROUP_BOX, "Saving", "", 3, 0, 1, 1},
            {"_STATS_GROUP", GROUP_BOX, "Stats", "", 1, 1, 3, 1},
            {"_PREVIEW", qvWinUi::WINDOW, "", "", 1, 2, 3, 1},
            {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
            {"_ADD", BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
            {"_DEL", BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
            {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
            {"_NAME_BUTTON", BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
            {"_SAVE_BUTTON", BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
            {"_VBUFFER_COMBO", COMBO_BOX, "", "_STATS_GROUP", 3, 0, 2, 1},
            {"_LOAD", BUTTON, "Load", "_STATS_GROUP", 3, 4, 2, 1},
            {"_ATTRIBUTE_COMBO", COMBO_BOX, "", "_STATS_GROUP", 6, 0, 5, 1},
            {"_ATTRIBUTE_GENERATE", BUTTON, "Generate Attribute", "_STATS_GROUP", 9, 4, 2, 1},
            {"_VERTEX_COUNT_LABEL", STATIC, "Vertex Count :", "_STATS_GROUP", 0, 0, 1, 1},
            {"_VERTEX_COUNT", STATIC, "-", "_STATS_GROUP", 1, 0, 1, 1},
            {"_INDEX_COUNT_LABEL", STATIC, "Index Count :", "_STATS_GROUP", 0, 1, 1, 1},
            {"_INDEX_COUNT", STATIC, "-", "_STATS_GROUP", 1, 1, 1, 1},
            {"_TOPOLOGY_LABEL", STATIC, "Topology :", "_STATS_GROUP", 0, 2, 1, 1},
            {"_TOPOLOGY", STATIC, "-", "_STATS_GROUP", 1, 2, 1, 1},
            {"_INDEX_FORMAT_LABEL", STATIC, "Index format :", "_STATS_GROUP", 0, 3, 1, 1},
            {"_INDEX_FORMAT", STATIC, "-", "_STATS_GROUP", 1, 3, 1, 1},
            {"_MEMORY_LABEL", STATIC, "Memory taken :", "_STATS_GROUP", 0, 4, 1, 1},
            {"_MEMORY", STATIC, "-", "_STATS_GROUP", 1, 4, 1, 1},
            {"_VBUFFER_SIZE_LABEL", STATIC, "Buffer Size :", "_STATS_GROUP", 3, 1, 1, 1},
            {"_VBUFFER_SIZE", STATIC, "-", "_STATS_GROUP", 4, 1, 1, 1},
            {"_VBUFFER_STRIDE_LABEL", STATIC, "Buffer Stride :", "_STATS_GROUP", 3, 2, 1, 1},
            {"_VBUFFER_STRIDE", STATIC, "-", "_STATS_GROUP", 4, 2, 1, 1},
            {"_ATTRIBUTE_NAME_LABEL", STATIC, "Name :", "_STATS_GROUP", 6, 1, 1, 1},
            {"_ATTRIBUTE_NAME", STATIC, "-", "_STATS_GROUP", 7, 1, 1, 1},
            {"_ATTRIBUTE_FORMAT_LABEL", STATIC, "Format :", "_STATS_GROUP", 6, 2, 1, 1},
            {"_ATTRIBUTE_FORMAT", STATIC, "-", "_STATS_GROUP", 7, 2, 1, 1},
            {"_ATTRIBUTE_VBUFFER_LABEL", STATIC, "Buffer Slot :", "_STATS_GROUP", 6, 3, 1, 1},
            {"_ATTRIBUTE_VBUFFER", STATIC, "-", "_STATS_GROUP", 7, 3, 1, 1},
            {"_ATTRIBUTE_OFFSET_LABEL", STATIC, "Byte Offset :", "_STATS_GROUP", 6, 4, 1, 1},
            {"_ATTRIBUTE_OFFSET", STATIC, "-", "_STATS_GROUP", 7, 4, 1, 1},
            {"_ATTRIBUTE_SIZE_LABEL", STATIC, "Array Size :", "_STATS_GROUP", 9, 1, 1, 1},
            {"_ATTRIBUTE_SIZE", STATIC, "-", "_STATS_GROUP", 10, 1, 1, 1},
            {"_ATTRIBUTE_STEP_LABEL", STATIC, "Instance Step :", "_STATS_GROUP", 9, 2, 1, 1},
            {"_ATTRIBUTE_STEP", STATIC, "-", "_STATS_GROUP", 10, 2, 1, 1},
            {"_ATTRIBUTE_GRANULARITY_LABEL", STATIC, "Granularity :", "_STATS_GROUP", 9, 3, 1, 1},
            {"_ATTRIBUTE_GRANULARITY", STATIC, "-", "_STATS_GROUP", 10, 3, 1, 1},
        });
        // Each row gives the grid's column and row counts and, at the end, the columns and rows
        // that have a size of their own. In the root grid column 2 and row 2 have none. In the
        // stats grid no part sits in columns 2 and 5, and only the attribute combo crosses column
        // 8, so these narrow columns separate the three blocks.
        qvEditorTests::checkTemplateGrids(root, {
            {"", 4, 3, 2.f, 2.f, {{0, 200.f}, {1, 150.f}, {3, 100.f}}, {{0, 65.f}, {1, 180.f}}},
            {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
            {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
            {"_SAVE_GROUP", 1, 1, 2.f, 2.f, {}, {}},
            {"_STATS_GROUP", 11, 5, 2.f, 0.f,
             {{0, 87.f}, {1, 115.f}, {2, 12.f}, {3, 75.f}, {4, 70.f}, {5, 12.f}, {6, 70.f}, {7, 105.f}, {8, 8.f}, {9, 80.f}, {10, 95.f}},
             {{0, 30.f}, {1, 30.f}, {2, 30.f}, {3, 30.f}, {4, 30.f}}},
        });
        // Captions to the left, values to the right.
        EXPECT_EQ(as<qvWinUi::Static>(root + "_MEMORY_LABEL")->getAlignHorizontal(), qvWinUi::ALIGNMENT::TOP_LEFT);
        EXPECT_EQ(as<qvWinUi::Static>(root + "_MEMORY")->getAlignHorizontal(), qvWinUi::ALIGNMENT::BOTTOM_RIGHT);
        expectNoMeshShown();
        EXPECT_TRUE(meshPart("_ADD")->isEnabled());
        // The list carries the panel's root as its data, which ties a list to its own panel when
        // several are open.
        EXPECT_EQ(as<qvWinUi::ListBox>(root + "_LIST")->getData(), panels.front()->getRoot());
        // Nothing asked of the graphics thread before a mesh is selected.
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // Follows one mesh through three states: as made by the fixture, after its UI record is
    // changed by hand, and then replaced by a mesh that has no buffers at all.
    TEST_F(MeshPanel, ASelectedMeshShowsItsCountsBuffersAndAttributes)
    {
        showTexturedTriangle("m");
        for (const char* suffix : MESH_CONTROLS)
            EXPECT_TRUE(meshPart(suffix)->isEnabled()) << suffix;
        EXPECT_EQ(shown("_NAME_EDIT"), "m");
        EXPECT_EQ(shown("_VERTEX_COUNT"), "3");
        EXPECT_EQ(shown("_INDEX_COUNT"), "3");
        EXPECT_EQ(shown("_TOPOLOGY"), "TRIANGLELIST");
        EXPECT_EQ(shown("_INDEX_FORMAT"), "UINT32");
        // Three vertices of 5 floats take 3 * 20 = 60 bytes. The 12 bytes of the three 32-bit
        // indices are not part of this figure.
        EXPECT_EQ(shown("_MEMORY"), "60 B");
        EXPECT_EQ(entryCount(meshPart("_VBUFFER_COMBO")), 1u);
        EXPECT_EQ(shownEntry(meshPart("_VBUFFER_COMBO")), "Buffer 0");
        EXPECT_EQ(shown("_VBUFFER_SIZE"), "60");
        // 12 bytes of position plus 8 bytes of texture coordinates per vertex.
        EXPECT_EQ(shown("_VBUFFER_STRIDE"), "20");
        EXPECT_EQ(entryCount(meshPart("_ATTRIBUTE_COMBO")), 2u);
        EXPECT_EQ(shownEntry(meshPart("_ATTRIBUTE_COMBO")), "0 : POSITION");
        // The offset reads "Auto" because the fixture never sets one on its attributes. The same
        // field shows a plain number once an offset is given, as checked further down.
        const std::pair<const char*, const char*> position[] = {
            {"_ATTRIBUTE_NAME", "POSITION"}, {"_ATTRIBUTE_FORMAT", "R32G32B32_FLOAT"}, {"_ATTRIBUTE_VBUFFER", "0"},
            {"_ATTRIBUTE_OFFSET", "Auto"},   {"_ATTRIBUTE_SIZE", "1"},                 {"_ATTRIBUTE_STEP", "1"},
            {"_ATTRIBUTE_GRANULARITY", "PER_VERTEX"}};
        for (const auto& [suffix, expected] : position)
            EXPECT_EQ(shown(suffix), expected) << suffix;

        // The other attribute, its offset placed by hand, the record changed as a reply changes it.
        qvEditor::MeshUiData* record = meshRecord("m");
        record->attributes[1].offset = 12;
        record->attributes[1].bufferIndex = 1;
        // Size first, then stride. The size is one byte above 1024 * 1024, so together with the
        // first buffer the total is 1 048 637 bytes, which the memory value shows as "1 MB". The
        // buffer's own size is shown exactly, with its digits grouped.
        record->vertexBuffers.push_back({1048577u, 8u});
        // Changing the record alone does not refresh the panel; this notification does. It takes
        // effect within the call, so the values are read without settling first.
        qvEditor::MeshUiDataTracker::getInstance()->notifyUpdated("m");
        EXPECT_EQ(shown("_MEMORY"), "1 MB");
        choose(meshPart("_ATTRIBUTE_COMBO"), "1 : TEXCOORD");
        EXPECT_EQ(shown("_ATTRIBUTE_NAME"), "TEXCOORD");
        EXPECT_EQ(shown("_ATTRIBUTE_FORMAT"), "R32G32_FLOAT");
        EXPECT_EQ(shown("_ATTRIBUTE_VBUFFER"), "1");
        EXPECT_EQ(shown("_ATTRIBUTE_OFFSET"), "12");
        // The two combos are independent: picking an attribute stored in buffer 1 does not replace
        // choosing that buffer here.
        choose(meshPart("_VBUFFER_COMBO"), "Buffer 1");
        EXPECT_EQ(shown("_VBUFFER_SIZE"), "1 048 577");
        EXPECT_EQ(shown("_VBUFFER_STRIDE"), "8");

        // A mesh without buffers or attributes: empty combos, "-" values, 0 B, and generation still offered.
        createMesh("empty");
        select(meshPart("_LIST"), "empty");
        EXPECT_FALSE(meshPart("_VBUFFER_COMBO")->isEnabled());
        EXPECT_EQ(entryCount(meshPart("_VBUFFER_COMBO")), 0u);
        EXPECT_FALSE(meshPart("_ATTRIBUTE_COMBO")->isEnabled());
        EXPECT_EQ(entryCount(meshPart("_ATTRIBUTE_COMBO")), 0u);
        for (const char* suffix : {"_VBUFFER_SIZE", "_VBUFFER_STRIDE", "_ATTRIBUTE_NAME", "_ATTRIBUTE_FORMAT", "_ATTRIBUTE_VBUFFER",
                                   "_ATTRIBUTE_OFFSET", "_ATTRIBUTE_SIZE", "_ATTRIBUTE_STEP", "_ATTRIBUTE_GRANULARITY"})
            EXPECT_EQ(shown(suffix), "-") << suffix;
        EXPECT_EQ(shown("_MEMORY"), "0 B");
        EXPECT_EQ(shown("_VERTEX_COUNT"), "0");
        EXPECT_TRUE(meshPart("_ATTRIBUTE_GENERATE")->isEnabled());
        EXPECT_TRUE(meshPart("_LOAD")->isEnabled());
    }

    // The panel must tell its own mesh from the others when the tracker notifies it, and must drop
    // everything it shows when the tracker is emptied.
    TEST_F(MeshPanel, AnUpdateOfAnotherMeshChangesNothingAndAClearedTrackerEmptiesTheDisplay)
    {
        showTexturedTriangle("m");
        makeMeshData("other", {0, 0, 0}, {}, {});
        announceMesh("other");
        // The other mesh really has 1 vertex and its record now claims 99. Neither number may
        // appear in place of the 3 of the shown mesh.
        meshRecord("other")->vertexCount = 99;
        qvEditor::MeshUiDataTracker::getInstance()->notifyUpdated("other");
        EXPECT_EQ(shown("_VERTEX_COUNT"), "3");
        EXPECT_EQ(pendingRequests(), 0u);

        // The records go with the tracker: the display lets go of them too, so no combo entry points at
        // a destroyed record.
        qvEditor::MeshUiDataTracker::getInstance()->clear();
        EXPECT_EQ(as<qvWinUi::ListBox>("EDITOR_MESH_0_LIST")->getItemCount(), 0u);
        expectNoMeshShown();
        EXPECT_EQ(entryCount(meshPart("_VBUFFER_COMBO")), 0u);
        EXPECT_EQ(entryCount(meshPart("_ATTRIBUTE_COMBO")), 0u);
        // Runs whatever the clearing left queued before the fixture is torn down.
        settleMeshes();
    }

    // Covers renaming and erasing, both for a mesh that is only listed and for the one on display.
    // After the button clicks the queues are run by hand, because settling would also consume the
    // preview request that is being counted.
    TEST_F(MeshPanel, ErasingTheShownMeshBlanksTheDisplayFirstAndRenamesRelabelItems)
    {
        showTexturedTriangle("m");
        makeMeshData("other", {0, 0, 0}, {}, {});
        announceMesh("other");

        // Renaming another mesh only relabels its item.
        postMesh(new qvEditor::RenameMeshMessage("other", "second"));
        EXPECT_EQ(labels(meshPart("_LIST")), (std::vector<std::string>{"m", "second"}));
        EXPECT_EQ(shown("_NAME_EDIT"), "m");
        EXPECT_EQ(pendingRequests(), 0u);
        // The shown one: relabelled and shown again under its new name, through the panel's button.
        meshPart("_NAME_EDIT")->setLabel("renamed");
        click(meshPart("_NAME_BUTTON"));
        // One engine pass performs the rename and one UI pass delivers the reply. The preview
        // request posted during that reply stays pending, which is the 1 counted below.
        qvEditor::MessageOrchestrator::getInstance()->executeEngineMessages();
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        EXPECT_EQ(labels(meshPart("_LIST")), (std::vector<std::string>{"renamed", "second"}));
        EXPECT_EQ(shown("_NAME_EDIT"), "renamed");
        EXPECT_EQ(shown("_VERTEX_COUNT"), "3");
        EXPECT_EQ(pendingRequests(), 1u) << "the shown mesh's preview is drawn again";
        settleMeshes();

        // The confirmation names the mesh; its yes erases it, and the panel shows none before the item goes.
        click(meshPart("_DEL"));
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Deleting mesh renamed.\nAre you sure ?");
        EXPECT_EQ(positions[0].relativeTo, meshPart("_DEL"));
        EXPECT_EQ(positions[0].popupAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(positions[0].targetAnchor, qvWinUi::TOP_LEFT);
        // Only the engine side runs here: the mesh is gone from the manager while the panel has
        // not yet heard of it. The UI pass that follows removes the item and blanks the display.
        qvEditor::MessageOrchestrator::getInstance()->executeEngineMessages();
        EXPECT_EQ(engineMesh("renamed"), nullptr);
        qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
        EXPECT_EQ(labels(meshPart("_LIST")), (std::vector<std::string>{"second"}));
        expectNoMeshShown();
        EXPECT_EQ(entryCount(meshPart("_VBUFFER_COMBO")), 0u);
        EXPECT_EQ(pendingRequests(), 1u) << "the empty preview request";
        settleMeshes();
    }

    // The extension is added unless the chosen path already ends with it. In "a.qvme.old" it
    // stands in the middle and does not count, so the file becomes "a.qvme.old.qvme".
    TEST_F(MeshPanel, SavingAddsTheDeclarationExtensionUnlessItEndsThePath)
    {
        // Without a selection the dialog does not even open.
        click(meshPart("_SAVE_BUTTON"));
        EXPECT_EQ(pendingRequests(), 0u);

        showTexturedTriangle("m");
        const std::pair<const char*, const char*> paths[] = {
            {"mesh", "mesh.qvme"}, {"model", "model.qvme"}, {"model.qvme", "model.qvme"}, {"a.qvme.old", "a.qvme.old.qvme"}};
        for (const auto& [chosen, written] : paths)
        {
            SCOPED_TRACE(chosen);
            // Queued before the click, because the dialog takes its answer while the click is
            // being handled.
            answerDialog(absolute(chosen));
            click(meshPart("_SAVE_BUTTON"));
            settleMeshes();
            EXPECT_TRUE(std::ifstream(absolute(written)).good());
            EXPECT_TRUE(meshLogHas("[Editor] Saved mesh file at : " + absolute(written))) << history().back();
        }
        // The path as chosen, without the extension, must not have been written next to the
        // completed one.
        EXPECT_FALSE(std::ifstream(absolute("mesh")).good());
        // A cancelled dialog saves nothing.
        click(meshPart("_SAVE_BUTTON"));
        EXPECT_EQ(pendingRequests(), 0u);
    }

    // Goes through the ways out of the creation window: an empty name keeps it open, while
    // creating a mesh or pressing load closes it, even when the path is empty.
    TEST_F(MeshPanel, TheCreationWindowOpensAsAPopUpAndItsLoadAlwaysCloses)
    {
        release(meshPart("_ADD"));
        ASSERT_EQ(popupPositions.size(), 1u);
        EXPECT_EQ(popupPositions[0].relativeTo, meshPart("_ADD"));
        EXPECT_EQ(popupPositions[0].popupAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(popupPositions[0].targetAnchor, qvWinUi::TOP_LEFT);
        ASSERT_EQ(customPopups.size(), 1u);
        EXPECT_EQ(customPopups[0].component, component("EDITOR_VALIDATION_MESH_CREATION"));
        EXPECT_TRUE(customPopups[0].flag);
        // The fixture's handler stores this callback without calling it, so only its presence is
        // checked.
        ASSERT_TRUE(customPopups[0].onShown);

        qvWinUi::Component* name = component("EDITOR_VALIDATION_NAME_EDIT_MESH_CREATION");
        qvWinUi::Component* path = component("EDITOR_VALIDATION_LOAD_EDIT_MESH_CREATION");
        qvWinUi::Component* window = component("EDITOR_VALIDATION_MESH_CREATION");
        // An empty name keeps the window; a name creates the mesh.
        window->setVisibility(true);
        click(component("EDITOR_VALIDATION_CREATE_MESH_CREATION"));
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_TRUE(window->getVisibility());
        name->setLabel("m");
        // Enter in the name edit has to do the same as the create button.
        key(name, 13);
        settleMeshes();
        EXPECT_EQ(labels(meshPart("_LIST")), (std::vector<std::string>{"m"}));
        EXPECT_FALSE(window->getVisibility());

        // An empty path posts nothing but empties both edits and closes the window.
        window->setVisibility(true);
        name->setLabel("typed");
        click(component("EDITOR_VALIDATION_LOAD_MESH_CREATION"));
        // The typed name is discarded too: load acts on the path alone, and nothing is created
        // from the name.
        EXPECT_EQ(pendingRequests(), 0u);
        EXPECT_EQ(text(name->getLabel()), "");
        EXPECT_FALSE(window->getVisibility());

        // The search fills the path, whose Enter loads the declaration.
        answerDialog(fixture("threeMeshes.qvme"));
        click(component("EDITOR_VALIDATION_LOAD_SEARCH_MESH_CREATION"));
        EXPECT_EQ(text(path->getLabel()), absolute("threeMeshes.qvme"));
        window->setVisibility(true);
        key(path, 13);
        // Counted before settling, while the load request is still waiting. The window is closed
        // and the path emptied right away, without waiting for the result.
        EXPECT_EQ(pendingRequests(), 1u);
        EXPECT_FALSE(window->getVisibility());
        EXPECT_EQ(text(path->getLabel()), "");
        settleMeshes();
        // "m" was already listed, so more than one item means that the declaration file added at
        // least one mesh.
        EXPECT_GT(labels(meshPart("_LIST")).size(), 1u);
    }

    // Three cases in turn: no selection opens no dialog, a cancelled dialog starts no import, and
    // a chosen file passes through the import window into the selected mesh.
    TEST_F(MeshPanel, LoadImportsTheChosenFileThroughTheImportWindowBelowTheButton)
    {
        // Counts how often the source explorer was opened, which tells "no dialog" apart from
        // "dialog cancelled". Both leave the queues empty.
        const auto sourceDialogs = [] { return qvTestSupport::UiJournal::instance().count("open dialog EDITOR_MESH_SRC_EXPLO"); };
        // Nothing selected: no dialog, no task.
        release(meshPart("_LOAD"));
        EXPECT_EQ(sourceDialogs(), 0u);
        createMesh("m");
        select(meshPart("_LIST"), "m");
        settleMeshes();
        // A cancelled dialog queues nothing.
        release(meshPart("_LOAD"));
        EXPECT_EQ(sourceDialogs(), 1u);
        settleMeshes();
        EXPECT_TRUE(popupPositions.empty());

        folder->write("tri.obj", PANEL_TRIANGLE_OBJ);
        std::string detection;
        // Runs while the import window counts as open. It reads the detected format first and then
        // presses OK. It refers to local variables of this test, so it must not be called after
        // the test body ends.
        whilePopupOpen = [&](qvWinUi::Component* window) {
            ASSERT_EQ(window, component("MESH_LOAD_UI"));
            detection = text(component("MESH_LOAD_FORMAT_DETECTION_LABEL")->getLabel());
            click(component("MESH_LOAD_OK_BUTTON"));
        };
        answerDialog(absolute("tri.obj"));
        release(meshPart("_LOAD"));
        // The import goes through the worker, so the window's label and position are checked only
        // after settling.
        settleMeshes();
        EXPECT_EQ(detection, "(Detected : obj)");
        ASSERT_EQ(popupPositions.size(), 1u);
        EXPECT_EQ(popupPositions[0].relativeTo, meshPart("_LOAD"));
        EXPECT_EQ(popupPositions[0].popupAnchor, qvWinUi::TOP);
        EXPECT_EQ(popupPositions[0].targetAnchor, qvWinUi::BOTTOM_LEFT);
        EXPECT_EQ(engineMesh("m")->getVertexCount(), 3u);
        // The reply reached the shown record and the display.
        EXPECT_EQ(shown("_VERTEX_COUNT"), "3");
        EXPECT_EQ(shownEntry(meshPart("_VBUFFER_COMBO")), "Buffer 0");
        EXPECT_NE(shownEntry(meshPart("_ATTRIBUTE_COMBO")), "");
    }

    // Without a selection the button does nothing. With one it opens the generation window, whose
    // OK adds a vertex buffer and an attribute to the mesh.
    TEST_F(MeshPanel, GenerateAttributeOpensTheWindowForTheSelectionAndItsOkAddsABuffer)
    {
        release(meshPart("_ATTRIBUTE_GENERATE"));
        EXPECT_TRUE(popupPositions.empty());

        showTexturedTriangle("m");
        whilePopupOpen = [&](qvWinUi::Component* window) {
            ASSERT_EQ(window, component("MESH_ATTRIBUTE_GENERATION_UI"));
            EXPECT_EQ(shownEntry(component("MESH_ATTRIBUTE_POSITION_COMBO")), "0 : POSITION");
            click(component("MESH_ATTRIBUTE_OK_BUTTON"));
        };
        // Unlike the import window, this one opens within the click itself, so its position can be
        // checked before settling.
        release(meshPart("_ATTRIBUTE_GENERATE"));
        ASSERT_EQ(popupPositions.size(), 1u);
        EXPECT_EQ(popupPositions[0].relativeTo, meshPart("_ATTRIBUTE_GENERATE"));
        EXPECT_EQ(popupPositions[0].popupAnchor, qvWinUi::TOP);
        EXPECT_EQ(popupPositions[0].targetAnchor, qvWinUi::BOTTOM_LEFT);
        settleMeshes();
        EXPECT_EQ(engineMesh("m")->getVertexBufferCount(), 2u);
        EXPECT_EQ(entryCount(meshPart("_VBUFFER_COMBO")), 2u);
        EXPECT_EQ(entryCount(meshPart("_ATTRIBUTE_COMBO")), 3u);
        // The generated buffer adds 36 bytes to the first 60, which is 12 bytes for each of the 3
        // vertices.
        EXPECT_EQ(shown("_MEMORY"), "96 B");
    }

    // The preview's callbacks are called directly with made-up events, first with no mesh selected
    // and then with one.
    TEST_F(MeshPanel, TheWheelZoomsAndTheLeftButtonDragsOnlyWithASelection)
    {
        auto* preview = as<qvWinUi::Window>("EDITOR_MESH_0_PREVIEW");
        qvWinUi::WheelEventData wheel;
        wheel.delta = 1.f;
        qvWinUi::ClickEventData press;
        press.button = 1;
        press.pressed = true;
        preview->getWheelCallback()(preview, wheel);
        preview->getClickCallback()(preview, press);
        EXPECT_EQ(pendingRequests(), 0u);

        showTexturedTriangle("m");
        // The preview camera is named after the panel's root, so each panel moves a camera of its
        // own.
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->get("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_CAMERA");
        ASSERT_NE(camera, nullptr);
        const float before = camera->getPositionAbsolute().z;
        preview->getWheelCallback()(preview, wheel);
        // A single wheel step posts two requests. The camera is compared with its earlier position
        // once both have run.
        EXPECT_EQ(pendingRequests(), 2u);
        settleMeshes();
        EXPECT_NE(camera->getPositionAbsolute().z, before);

        // Other buttons must start nothing even with a mesh selected, which is why they are tried
        // before the left one.
        for (int button : {2, 16})
        {
            press.button = button;
            preview->getClickCallback()(preview, press);
        }
        EXPECT_EQ(pendingRequests(), 0u);
        press.button = 1;
        preview->getClickCallback()(preview, press);
        settleMeshes();
        // While the button is held the preview window has an index in the engine handler, and
        // releasing it takes that index away again (-1). The release therefore has to follow a
        // press.
        EXPECT_GE(qvEditor::EngineHandler::getInstance()->getWindowIndex(preview), 0);
        press.pressed = false;
        preview->getClickCallback()(preview, press);
        settleMeshes();
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getWindowIndex(preview), -1);
    }

    using MeshPanelOrderings = MeshPanelTest;

    // Runs on the same fixture under a second suite name. Two panels show the same mesh and the
    // first one starts an import, then closes before the worker gets to it. The import must still
    // finish and reach the panel that stayed open.
    TEST_F(MeshPanelOrderings, APanelClosedDuringAnImportLosesNothing)
    {
        ASSERT_NE(openMeshPanel(), nullptr);
        createMesh("m");
        select(meshPart("_LIST"), "m");
        select(meshPart("_LIST", "EDITOR_MESH_1"), "m");
        settleMeshes();
        folder->write("tri.obj", PANEL_TRIANGLE_OBJ);
        whilePopupOpen = [&](qvWinUi::Component*) { click(component("MESH_LOAD_OK_BUTTON")); };

        // The worker must be held before the click, so that the import task queues behind the gate
        // and cannot finish before the panel is closed.
        holdMeshWorker();
        answerDialog(absolute("tri.obj"));
        release(meshPart("_LOAD"));
        close(panels.front().get());
        EXPECT_EQ(component("EDITOR_MESH_0_LOAD"), nullptr);
        // Settling skips the worker while it is held, so the gate has to open first or the import
        // would never be waited for.
        releaseMeshWorker();
        settleMeshes();

        // Shown on the screen, imported, and the other panel shows the filled mesh.
        ASSERT_EQ(popupPositions.size(), 1u);
        // The button that the window is normally placed against went away with its panel, so the
        // position has no target left.
        EXPECT_EQ(popupPositions[0].relativeTo, nullptr);
        EXPECT_EQ(engineMesh("m")->getVertexCount(), 3u);
        // The dialog returned an absolute path, but the mesh keeps the relative one.
        EXPECT_EQ(text(engineMesh("m")->getResourcePath()), "tri.obj");
        EXPECT_EQ(shown("_VERTEX_COUNT", "EDITOR_MESH_1"), "3");
    }
}
