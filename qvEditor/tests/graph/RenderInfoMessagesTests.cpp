// The full-mode render-info messages and the ".qvri" files, both sides run on the test's thread: the entity's
// render info, the element's mirror, the announcements to the resource panels and the log lines.

#include "GraphTestSupport.h"

#include <qvEditor/graph/RenderComplexityMessage.h>
#include <qvEditor/graph/RenderInfoFileMessages.h>
#include <qvEditor/graph/RenderInfoMessages.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/shaders/ShaderKind.h>

#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarResources/ResourceManager.h>
#include <testSupport/TemporaryWorkingFolder.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qvEditorTests;
using namespace qvEditor;

namespace
{
    // The tests use this shader without making it first. It also stands for a resource that the
    // shader tracker must not list after a load.
    constexpr const char* HIDDEN_SHADER = "EDITOR_AXIS_SHADER_TRANSLATION";

    // Built from the source folder, so the result does not depend on the directory the tests are
    // started in.
    std::string fixture(const char* name) { return std::string(QV_TEST_SOURCE_DIR) + "/data/renderInfo/" + name; }

    // Binary mode keeps line ends as they were written, which the exact comparison of a saved file
    // needs. A file that cannot be opened gives an empty string, so a failed save shows up as a
    // failed comparison.
    std::string readFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    qvMemory::String str(const std::string& text) { return qvMemory::String(text.c_str()); }

    // Starts each test with one node and one entity in full mode. Requests go through roundTrip(),
    // which runs the engine side and then delivers the replies, so that info() (the engine's data)
    // and mirror() (the UI's copy) can be compared right after.
    class RenderInfoMessagesTest : public GraphEditorTest
    {
    protected:
        // The base set-up comes first because createNode() needs its tracker and listener, and the
        // entity in turn needs the node's id.
        void SetUp() override
        {
            GraphEditorTest::SetUp();
            nodeId = createNode();
            entityId = createEntity(nodeId);
            // The panel sends full-mode edits to elements in full mode only.
            roundTrip(std::make_unique<SetEntityRenderComplexityMessage>(entityId, false));
            // Several tests compare the whole history, so lines from the preparation must not be
            // in it.
            qvEditor::EditorLogger::kill();
        }

        // These trackers are singletons and would outlive the test. A name announced here would
        // then be found by a later test's find().
        void TearDown() override
        {
            qvEditor::MeshUiDataTracker::kill();
            qvEditor::ShaderUiDataTracker::kill();
            GraphEditorTest::TearDown();
        }

        qvGraphics::EntityRenderInfo& info() { return entity(entityId)->getRenderInfo(); }
        // Follows both pointers unchecked, so the element must exist and must hold render groups.
        RenderGroupsUiData& mirror() { return *tracker()->find(entityId)->renderGroups; }
        // Puts no separator between the two, so the working path has to end with one.
        std::string workingFile(const char* name) { return text(working.path()) + name; }

        // Appends a group and gives it the wanted number of LODs. AddRenderLodMessage takes the
        // group before the entity, the reverse of the erase messages. Both are integers, so
        // swapped arguments would still compile.
        void addGroupWithLods(size_t lods)
        {
            // Read before the group is added, since the old count is the new group's index: 0 for
            // the first, 1 for the second.
            const uint32_t group = uint32_t(info().getSlots().size());
            roundTrip(std::make_unique<AddRenderGroupMessage>(entityId));
            for (size_t i = 0; i < lods; ++i)
                roundTrip(std::make_unique<AddRenderLodMessage>(group, entityId));
        }

        // As a member, the folder is made before SetUp() and goes only after TearDown(), so files
        // can be written at any point of a test.
        struct Working : qvTestSupport::TemporaryWorkingFolder
        {
            Working() : TemporaryWorkingFolder("qvEditorRenderInfo") {}
            qvMemory::StringView path() const
            {
                return qvResources::ResourceManager::getInstance()->getWorkingPathAbsolute();
            }
        } working;
        int32_t nodeId = 0;
        int32_t entityId = 0;
    };
}

TEST_F(RenderInfoMessagesTest, GroupsAndLodsAreAddedAndErasedAlikeInTheEngineAndTheMirror)
{
    addGroupWithLods(2);
    addGroupWithLods(1);
    ASSERT_EQ(info().getSlots().size(), 2u);
    ASSERT_EQ(mirror().size(), 2u);
    EXPECT_EQ(mirror()[0].size(), 2u);
    // Whatever the engine's new LOD holds, the mirror starts at 1.0.
    EXPECT_EQ(info().getSlot(0)->getLod(0)->getQualityMetric(), 0.0f);
    EXPECT_EQ(mirror()[0][1].qualityMetric, 1.0f);

    // Marks the second group (group 1, LOD 0) with 0.5, so that the one left after the erase can
    // be told from the one removed. It moves down to index 0 and brings its value along.
    roundTrip(std::make_unique<SwitchRenderLodQualityMessage>(0.5f, entityId, 1, 0));
    roundTrip(std::make_unique<EraseRenderGroupMessage>(entityId, 0));
    ASSERT_EQ(info().getSlots().size(), 1u);
    ASSERT_EQ(mirror().size(), 1u);
    EXPECT_EQ(info().getSlot(0)->getLods().size(), 1u);
    EXPECT_EQ(info().getSlot(0)->getLod(0)->getQualityMetric(), 0.5f);
    EXPECT_EQ(mirror()[0][0].qualityMetric, 0.5f);

    roundTrip(std::make_unique<EraseRenderLodMessage>(entityId, 0, 0));
    // Erasing the last LOD leaves an empty group in place, and the mirror keeps its empty group
    // too.
    EXPECT_TRUE(info().getSlot(0)->getLods().empty());
    EXPECT_TRUE(mirror()[0].empty());
}

TEST_F(RenderInfoMessagesTest, SwitchesSetTheLodAndTheMirrorAndLogTheirWord)
{
    addGroupWithLods(2);
    qvGraphics::Mesh* cube = qvGraphics::MeshManager::getInstance()->createOrRetrieve("cube");
    qvGraphics::Shader* scene = qvGraphics::ShaderManager::getInstance()->get(HIDDEN_SHADER);
    // Each switch goes to LOD 1 of group 0, a LOD other than the first, so an ignored LOD index
    // would show.
    roundTrip(std::make_unique<SwitchRenderLodMeshMessage>("cube", entityId, 0, 1));
    roundTrip(std::make_unique<SwitchRenderLodRtShaderMessage>(HIDDEN_SHADER, entityId, 0, 1));
    roundTrip(std::make_unique<SwitchRenderLodShaderMessage>("noShaderHasIt", entityId, 0, 1));
    roundTrip(std::make_unique<SwitchRenderLodQualityMessage>(0.5f, entityId, 0, 1));

    qvGraphics::EntityRenderLodSlot* lod = info().getSlot(0)->getLod(1);
    EXPECT_EQ(lod->getMesh(), cube);
    EXPECT_EQ(lod->getRaytracingShader(), scene);
    // No check in full mode: the unknown name sets none, and the mirror shows what was asked.
    EXPECT_EQ(lod->getShader(), nullptr);
    EXPECT_EQ(lod->getQualityMetric(), 0.5f);
    const RenderLodUiData& shown = mirror()[0][1];
    // The mirror holds names where the engine holds pointers, which is why it can show a shader
    // that does not exist.
    EXPECT_EQ(text(shown.meshName), "cube");
    EXPECT_EQ(text(shown.raytracingShaderName), HIDDEN_SHADER);
    EXPECT_EQ(text(shown.shaderName), "noShaderHasIt");
    EXPECT_EQ(shown.qualityMetric, 0.5f);
    // The whole history is compared, so adding the group and its LODs must log nothing. In "0::1"
    // the group comes first, then the LOD, and the quality is printed with six decimals.
    EXPECT_EQ(history(), (std::vector<std::string>{
                             "[Editor] Updated render info's lod 0::1 with mesh 'cube'.",
                             std::string("[Editor] Updated render info's lod 0::1 with raytracing shader '") +
                                 HIDDEN_SHADER + "'.",
                             "[Editor] Updated render info's lod 0::1 with shader 'noShaderHasIt'.",
                             "[Editor] Updated render info's lod 0::1 with quality metric '0.500000'.",
                         }));
}

TEST_F(RenderInfoMessagesTest, AMaterialWithoutShaderIsRefusedAndTheMirrorKeepsItsName)
{
    addGroupWithLods(1);
    // No such shader is needed: the name only has to reach the mirror, where a refused material
    // must not replace it.
    roundTrip(std::make_unique<SwitchRenderLodShaderMessage>("before", entityId, 0, 0));
    // This material is known to the manager but has no shader, while "x" is not created at all.
    // Both are refused with the same line.
    qvCalverin::MaterialManager::getInstance()->createOrRetrieve("unloaded", qvCalverin::PBS);
    qvEditor::EditorLogger::kill();

    roundTrip(std::make_unique<SwitchRenderLodMaterialMessage>("x", entityId, 0, 0));
    roundTrip(std::make_unique<SwitchRenderLodMaterialMessage>("unloaded", entityId, 0, 0));
    EXPECT_EQ(text(mirror()[0][0].shaderName), "before");
    EXPECT_EQ(history(), (std::vector<std::string>{
                             "[Editor] Can't assign material because 'x' is not properly loaded. This is a problem "
                             "in the material. Aborting.",
                             "[Editor] Can't assign material because 'unloaded' is not properly loaded. This is a "
                             "problem in the material. Aborting.",
                         }));
}

// Mended: the indexes come from the panel's lists and are checked where the render info is.
TEST_F(RenderInfoMessagesTest, IndexesThatNameNothingAreRefusedWithALineAndNoReply)
{
    // One group with one LOD makes 0 the only valid index for either. The requests below try the
    // first index past the end as well as ones further out.
    addGroupWithLods(1);
    qvEditor::EditorLogger::kill();
    roundTrip(std::make_unique<EraseRenderGroupMessage>(entityId, 1));
    roundTrip(std::make_unique<AddRenderLodMessage>(3, entityId));
    roundTrip(std::make_unique<EraseRenderLodMessage>(entityId, 0, 1));
    roundTrip(std::make_unique<SwitchRenderLodQualityMessage>(0.5f, entityId, 0, 7));
    roundTrip(std::make_unique<SwitchRenderLodMeshMessage>("cube", entityId, 2, 0));

    EXPECT_EQ(info().getSlots().size(), 1u);
    EXPECT_EQ(info().getSlot(0)->getLods().size(), 1u);
    ASSERT_EQ(mirror().size(), 1u);
    EXPECT_EQ(mirror()[0].size(), 1u);
    // 1.0 is the mirror's starting value, so the refused switch to 0.5 did not reach it.
    EXPECT_EQ(mirror()[0][0].qualityMetric, 1.0f);
    // A switch names group and LOD together whichever is at fault: 0::7 has a group but no such
    // LOD, 2::0 has no such group.
    EXPECT_EQ(history(), (std::vector<std::string>{
                             "[Editor] Can't erase the render group because render group 1 does not exist. Ignored.",
                             "[Editor] Can't add a lod because render group 3 does not exist. Ignored.",
                             "[Editor] Can't erase the lod because lod 0::1 does not exist. Ignored.",
                             "[Editor] Can't update the render info's lod because lod 0::7 does not exist. Ignored.",
                             "[Editor] Can't update the render info's lod because lod 2::0 does not exist. Ignored.",
                         }));
}

TEST_F(RenderInfoMessagesTest, AnEntityWithoutSlotSavesNullSlotsAndLoadsBackWithNone)
{
    const std::string path = workingFile("empty.qvri");
    // Adding and erasing a group gives the empty state an entity reaches through edits, with both
    // sides back at no group.
    roundTrip(std::make_unique<AddRenderGroupMessage>(entityId));
    roundTrip(std::make_unique<EraseRenderGroupMessage>(entityId, 0));
    roundTrip(std::make_unique<SaveRenderInfoMessage>(entityId, str(path)));
    // The engine writes its render info: a "slots" member that holds no slot.
    const std::string saved = readFile(path);
    EXPECT_TRUE(saved == "{\n    \"slots\": null\n}" || saved == "{\n    \"slots\": []\n}") << saved;
    // A good save logs the file's name only, while a failed one logs the whole path.
    EXPECT_EQ(history().back(), "[Editor] Saved render info in 'empty.qvri'.");

    // Gives the load something to remove. If it appended instead of replacing, this group would
    // still be there afterwards.
    roundTrip(std::make_unique<AddRenderGroupMessage>(entityId));
    roundTrip(std::make_unique<LoadRenderInfoDeclMessage>(str(path), entityId));
    EXPECT_TRUE(info().getSlots().empty());
    EXPECT_TRUE(mirror().empty());
}

TEST_F(RenderInfoMessagesTest, SaveThenLoadRoundTripsNamesAndQualityAndWritesNoMeshForALodWithout)
{
    // Three LODs in all: 0::0 gets a mesh and a raytracing shader, 0::1 only a quality, 1::0 only
    // a shader. Each value can thus be traced to its place after loading.
    addGroupWithLods(2);
    addGroupWithLods(1);
    qvGraphics::MeshManager::getInstance()->createOrRetrieve("cube");
    roundTrip(std::make_unique<SwitchRenderLodMeshMessage>("cube", entityId, 0, 0));
    roundTrip(std::make_unique<SwitchRenderLodRtShaderMessage>(HIDDEN_SHADER, entityId, 0, 0));
    roundTrip(std::make_unique<SwitchRenderLodShaderMessage>(HIDDEN_SHADER, entityId, 1, 0));
    roundTrip(std::make_unique<SwitchRenderLodQualityMessage>(0.25f, entityId, 0, 1));
    const std::string path = workingFile("saved.qvri");
    roundTrip(std::make_unique<SaveRenderInfoMessage>(entityId, str(path)));

    const std::string saved = readFile(path);
    // The first and the last match are the same, so "mesh" is written no more than once. That it
    // is there at all follows from the loaded LOD 0::0 below.
    EXPECT_EQ(saved.find("\"mesh\""), saved.rfind("\"mesh\"")) << saved;

    // Loading into a second entity makes sure that what is found there comes from the file and not
    // from the earlier edits.
    const int32_t other = createEntity(nodeId);
    roundTrip(std::make_unique<SetEntityRenderComplexityMessage>(other, false));
    roundTrip(std::make_unique<LoadRenderInfoDeclMessage>(str(path), other));
    const qvGraphics::EntityRenderInfo& loaded = entity(other)->getRenderInfo();
    ASSERT_EQ(loaded.getSlots().size(), 2u);
    ASSERT_EQ(loaded.getSlot(0)->getLods().size(), 2u);
    EXPECT_EQ(text(loaded.getSlot(0)->getLod(0)->getMesh()->getResourceName()), "cube");
    EXPECT_EQ(text(loaded.getSlot(0)->getLod(0)->getRaytracingShader()->getResourceName()), HIDDEN_SHADER);
    EXPECT_EQ(loaded.getSlot(0)->getLod(1)->getMesh(), nullptr);
    // 0.25 is exact as a float, so it can survive the way through text and be compared for
    // equality.
    EXPECT_EQ(loaded.getSlot(0)->getLod(1)->getQualityMetric(), 0.25f);
    EXPECT_EQ(text(loaded.getSlot(1)->getLod(0)->getShader()->getResourceName()), HIDDEN_SHADER);

    const RenderGroupsUiData& shown = *tracker()->find(other)->renderGroups;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(text(shown[0][0].meshName), "cube");
    EXPECT_EQ(shown[0][1].qualityMetric, 0.25f);
    EXPECT_EQ(text(shown[1][0].shaderName), HIDDEN_SHADER);
}

TEST_F(RenderInfoMessagesTest, LoadingCreatesUnknownResourcesAndAnnouncesThoseThePanelsList)
{
    roundTrip(std::make_unique<LoadRenderInfoDeclMessage>(str(fixture("twoGroups.qvri")), entityId));

    // get() is used because createOrRetrieve() would make the mesh itself, and the check would
    // pass without the load.
    qvGraphics::Mesh* made = qvGraphics::MeshManager::getInstance()->get("renderInfoFixtureMesh");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(info().getSlot(0)->getLod(0)->getMesh(), made);
    EXPECT_NE(qvEditor::MeshUiDataTracker::getInstance()->find("renderInfoFixtureMesh"), nullptr);
    EXPECT_NE(qvEditor::ShaderUiDataTracker::getInstance()->find("renderInfoFixtureShader"), nullptr);
    // The editor's own shader is hidden: no panel hears of it.
    EXPECT_EQ(qvEditor::ShaderUiDataTracker::getInstance()->find(HIDDEN_SHADER), nullptr);
    EXPECT_EQ(info().getSlot(0)->getLod(0)->getQualityMetric(), 0.75f);
    ASSERT_EQ(mirror().size(), 2u);
    EXPECT_EQ(mirror()[0].size(), 2u);
    // A group without LODs in the file stays as an empty group and is not dropped, so the indexes
    // of groups after it would still match.
    EXPECT_TRUE(mirror()[1].empty());
    EXPECT_EQ(mirror()[0][1].qualityMetric, 0.25f);
}

TEST_F(RenderInfoMessagesTest, AFileOfAnotherShapeLoadsAsFarAsItFitsAndASimpleElementKeepsItsDescription)
{
    // Takes the entity back to simple mode, which the fixture had switched off.
    roundTrip(std::make_unique<SetEntityRenderComplexityMessage>(entityId, true));
    roundTrip(std::make_unique<LoadRenderInfoDeclMessage>(str(fixture("otherShape.qvri")), entityId));
    EXPECT_TRUE(info().getSlots().empty());
    GraphElementUiData* element = tracker()->find(entityId);
    // After the load the element holds both: the simple description it had and a new, empty list
    // of groups. The list is asserted before it is followed.
    EXPECT_NE(element->simpleRender, nullptr);
    ASSERT_NE(element->renderGroups, nullptr);
    EXPECT_TRUE(element->renderGroups->empty());
}

TEST_F(RenderInfoMessagesTest, AFileThatCannotBeReadOrParsedChangesNothingAndIsReported)
{
    // Something for a failed load to lose: both files must leave this group alone in the engine
    // and in the mirror.
    addGroupWithLods(1);
    // Cut off inside the array, so neither the bracket nor the brace is closed.
    working.write("broken.qvri", "{\"slots\": [");
    qvEditor::EditorLogger::kill();
    roundTrip(std::make_unique<LoadRenderInfoDeclMessage>(str(workingFile("broken.qvri")), entityId));
    roundTrip(std::make_unique<LoadRenderInfoDeclMessage>(str(workingFile("missing.qvri")), entityId));

    EXPECT_EQ(info().getSlots().size(), 1u);
    EXPECT_EQ(mirror().size(), 1u);
    const std::vector<std::string> lines = history();
    const std::string start = "[Editor] Could not load render info file '" + workingFile("broken.qvri") +
                              "'. Aborting. Error is :\nParsing error\n";
    ASSERT_FALSE(lines.empty());
    // Only the beginning is compared, as the parser's own words may follow it.
    EXPECT_EQ(lines.front().substr(0, start.size()), start);
    // The missing file is asked for second, so its report is the last line. It is told as an empty
    // source, not as a parsing error.
    EXPECT_NE(lines.back().find("Could not load render info file '" + workingFile("missing.qvri") +
                                "'. Aborting. Error is :\nEmpty tree sources"),
              std::string::npos)
        << lines.back();
}

// Mended: the line that tells where the file went follows a good write only.
TEST_F(RenderInfoMessagesTest, ASaveThatCannotBeWrittenIsReportedInsteadOfSaved)
{
    // A folder already has this name, so a file cannot be opened there for writing.
    const std::string folder = workingFile("aFolder");
    std::filesystem::create_directories(folder);
    roundTrip(std::make_unique<SaveRenderInfoMessage>(entityId, str(folder)));
    // Comparing the whole history also shows that no "Saved" line was logged next to the error.
    EXPECT_EQ(history(),
              std::vector<std::string>{"[Editor] Could not save render info in '" + folder + "'. Aborting."});
}
