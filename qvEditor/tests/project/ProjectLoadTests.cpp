// Loading a project on the null back-end: the replies and their order, the hooks' records, the scene
// graph, the editor-specs file, and projects that cannot be read.

#include "ProjectTestSupport.h"

#include <qvEditor/project/ProjectPaths.h>
#include <qvEditor/resourcePanels/EditorTextureSizeSlot.h>
#include <qvEditor/viewport/EngineWindowFinalizeMessage.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ProjectLoader.h>
#include <testSupport/nullGraphics/NullProgram.h>

using namespace qvEditorTests;

namespace
{
    // Node ids are counted from a base of their own, apart from the entities' ids, which continue
    // after the gizmo's 1 to 3. In a fresh editor the fixture's node is therefore this id and its
    // entity is 4.
    constexpr uint32_t FIRST_NODE_ID = qvEditor::GraphManager::NODE_ID_BASE + 1;

    class ProjectLoad : public ProjectTest
    {
    protected:
        // The tracker is keyed by signed ids while the graph hands out unsigned ones, hence the
        // cast. The result is null when no element has the id.
        static qvEditor::GraphElementUiData* element(uint32_t id)
        {
            return qvEditor::GraphElementUiDataTracker::getInstance()->find(int32_t(id));
        }
        static qvGraphics::Texture* texture(const char* name) { return qvGraphics::TextureManager::getInstance()->get(name); }
    };

    // Checks the order of the replies first, then the rebuilt scene from both sides: the panel's
    // elements by id, and the engine objects that the same ids reach.
    TEST_F(ProjectLoad, RepliesKindAfterKindAndRebuildsTheSceneNodeBeforeEntity)
    {
        copyFixtureProject();
        loadProject("fixture.qvs");
        const std::vector<std::string> lines = newLines();
        const char* const inOrder[] = {"[Editor] Material created : fixtureMaterial.",
                                       "[Editor] Texture loaded : fixtureEnvironment.",
                                       "[Editor] Mesh created : fixtureSquare.",
                                       "[Editor] Shader created : fixtureShader.",
                                       "[Editor] Render queue created : fixtureQueue.",
                                       "[Editor] Compositor created : fixtureCompositor."};
        // Starts below the first index, so that the first reply may stand at 0. Each later one
        // must stand strictly further on: with the material's line at 2, the texture's must be at
        // 3 or beyond. Other lines may lie between them.
        int previous = -1;
        for (const char* line : inOrder)
        {
            const auto found = std::find(lines.begin(), lines.end(), line);
            ASSERT_NE(found, lines.end()) << line << "\n" << testing::PrintToString(lines);
            EXPECT_GT(int(found - lines.begin()), previous) << line;
            previous = int(found - lines.begin());
        }

        qvEditor::GraphElementUiData* node = element(FIRST_NODE_ID);
        qvEditor::GraphElementUiData* entity = element(4);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(node->kind, qvEditor::GraphElementUiData::NODE);
        EXPECT_EQ(text(node->name), "fixtureNode");
        EXPECT_EQ(node->parent, nullptr);
        EXPECT_EQ(entity->kind, qvEditor::GraphElementUiData::ENTITY);
        // Parent and child are checked in both directions. The entity can only be hung under its
        // node if the node's element is there first.
        EXPECT_EQ(entity->parent, node);
        EXPECT_EQ(node->children, std::vector<qvEditor::GraphElementUiData*>{entity});
        // One slot of two levels: the full description.
        ASSERT_NE(entity->renderGroups, nullptr);
        // An entity's element describes its rendering in one of two forms, and here the simple one
        // must stay null. The single slot gives one render group, and its two levels give that
        // group two entries.
        EXPECT_EQ(entity->simpleRender, nullptr);
        ASSERT_EQ(entity->renderGroups->size(), 1u);
        EXPECT_EQ((*entity->renderGroups)[0].size(), 2u);
        // The ids reach the engine objects.
        qvEditor::GraphManager* graph = qvEditor::GraphManager::getInstance();
        ASSERT_NE(graph->getEntity(4), nullptr);
        // Ties the two maps together: the node found by its id must be the very parent of the
        // entity found by id 4, and the entity's pointer must lead back to the same element.
        EXPECT_EQ(graph->getNode(FIRST_NODE_ID), graph->getEntity(4)->getParentNode());
        EXPECT_EQ(graph->getElement(graph->getEntity(4)), entity);
    }

    TEST_F(ProjectLoad, TheHooksRestoreTheEditorsRecordsAndTheSpecsGiveTheViewAndScript)
    {
        copyFixtureProject();
        loadProject("fixture.qvs");
        qvEditor::TextureEngineDataTracker* entries = qvEditor::TextureEngineDataTracker::getInstance();
        // The lookup returns a pointer to the stored flag, null when the texture has no entry.
        // Presence and value are thus checked apart, and a texture that is no target must have no
        // entry at all, not a false one.
        ASSERT_NE(entries->find(texture("fixtureTarget")), nullptr);
        EXPECT_TRUE(*entries->find(texture("fixtureTarget")));
        EXPECT_EQ(entries->find(texture("fixtureNotTarget")), nullptr);
        EXPECT_TRUE(qvEditor::TextureUiDataTracker::getInstance()->find("fixtureTarget")->followsBackBufferSize);

        // The environment maps are made anew from the declared source.
        qvGraphics::Texture* prefiltered = texture("fixtureEnvironment_PREFILTERED");
        ASSERT_NE(prefiltered, nullptr);
        EXPECT_NE(texture("fixtureEnvironment_IRRADIANCE"), nullptr);
        // Made by the editor from the environment texture and not declared by the project, so it
        // is kept hidden.
        EXPECT_TRUE(prefiltered->getHidden());

        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->get("fixtureShader");
        ASSERT_NE(shader, nullptr);
        // Follows the chain the hook sits on: the shader's constant buffer at index 0, then that
        // buffer's pass slot 0, then the editor's hook on the slot. Each link may be null, so each
        // is asserted before the next is read.
        const auto* binding = shader->getConstantBufferPerIndex(0);
        ASSERT_NE(binding, nullptr);
        const qvGraphics::ShaderPassMemorySlot* slot = binding->_resource->getPassMemorySlotReadOnly(0);
        ASSERT_NE(slot, nullptr);
        const qvEditor::EditorTextureSizeSlot* hook = qvEditor::EditorTextureSizeSlot::of(slot);
        ASSERT_NE(hook, nullptr);
        // Compares pointers: the hook must refer to the loaded texture itself, not merely remember
        // its name.
        EXPECT_EQ(hook->getTexture(), texture("fixtureTarget"));

        EXPECT_EQ(viewCompositor(0), "fixtureCompositor");
        EXPECT_EQ(viewUiCompositor(0), "fixtureCompositor");
        // Two nulls would compare equal here as well; the label's text checked next rules that
        // out.
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(),
                  qvScripts::ScriptManager::getInstance()->get("fixtureScript"));
        EXPECT_EQ(text(component("RENDERING_SCRIPT_LABEL")->getLabel()), "fixtureScript");
        EXPECT_NE(qvEditor::ScriptUiDataTracker::getInstance()->find("fixtureScript"), nullptr);
    }

    TEST_F(ProjectLoad, ASecondLoadAddsTheSceneAgainWithNewIdsAndDropsAnEntryOfANonTarget)
    {
        copyFixtureProject();
        loadProject("fixture.qvs");
        // Plants an entry by hand for a texture that is no render target, so that the second load
        // has something to drop.
        qvEditor::TextureEngineDataTracker::getInstance()->insert(texture("fixtureNotTarget"), true);
        loadProject("fixture.qvs");
        EXPECT_EQ(qvEditor::TextureEngineDataTracker::getInstance()->find(texture("fixtureNotTarget")), nullptr);
        EXPECT_NE(element(FIRST_NODE_ID), nullptr);
        EXPECT_NE(element(FIRST_NODE_ID + 1), nullptr);
        EXPECT_NE(element(4), nullptr);
        EXPECT_NE(element(5), nullptr);
        // Both nodes bear the same name, so a parent looked up by name could be the wrong one. The
        // second entity, 5, must hang under the second node and not under the first.
        EXPECT_EQ(element(5)->parent, element(FIRST_NODE_ID + 1));
    }

    // The project the end-to-end frame row loads after making "S" in the shader panel: its square reaches a
    // new engine view's frame drawn with "S". The view's camera stands at the origin looking along +z, so
    // a square on that plane lies behind its near plane and is culled whole, whatever its vertex stage.
    TEST_F(ProjectLoad, TheShaderFrameSquareIsDrawnWithTheShaderMadeBeforeFromANewViewsCamera)
    {
        for (const char* file : {"shaderFrame.qvs", "shaderFrame_meshes.json", "shaderFrame_nodes.json",
                                 "shaderFrame_renderQueues.json", "shaderFrameSquare.obj"})
            copyFixture(file, file, "shaderFrame");
        // The cast relies on the null back-end, whose programs are of this type; it is needed
        // because the inputs are set by hand here.
        auto* program = static_cast<qvTestSupport::NullProgram*>(qvGraphics::ProgramManager::getInstance()->createOrRetrieve("prog"));
        program->setInputs({"POSITION"});
        // The shader has to exist before the project is loaded, since the project's files do not
        // declare it and the square refers to it by name.
        qvGraphics::Shader* made = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("S");
        made->setProgram(program);
        qvWinUi::Window* window = makeTestViewWindow("ENGINE_WINDOW_1", 64.f, 48.f);
        qvEditor::EngineWindowFinalizeMessage::request(
            std::make_unique<qvEditor::EngineWindowFinalizeMessage>(window, "ENGINE_WINDOW_1", false));
        // The view is only requested above. Settling carries the request out, so that the view's
        // context and camera exist before the project is loaded and the queue is baked.
        settle();
        loadProject("shaderFrame.qvs");

        qvGraphics::RenderQueue* queue =
            qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
        ASSERT_NE(queue, nullptr);
        ASSERT_EQ(queue->getEntityCount(), 1u);
        qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstanceRef().getRenderContextOf(window);
        ASSERT_NE(context, nullptr);
        // Culling uses the active culling camera, so it must be this view's own before the queue
        // is baked. The check that follows makes sure of that; with another camera the result
        // would say nothing about the new view.
        qvGraphics::CameraManager::getInstanceRef().prepareForContext(context);
        ASSERT_EQ(qvGraphics::CameraManager::getInstanceRef().getActiveCullingCam(),
                  qvGraphics::CameraManager::getInstanceRef().get("ENGINE_WINDOW_1_CAMERA"));
        const qvGraphics::RenderCommandQueue commands = queue->bakeRenderCommandQueue(nullptr, false);
        std::vector<std::string> baked;
        // Keeps the mesh, shader and draw commands and passes over other kinds, so that the
        // comparison does not depend on what else the queue emits.
        for (const qvGraphics::RenderCommand& command : commands.getCommands())
        {
            if (command.type == qvGraphics::COMMAND_CHANGE_MESH)
                baked.push_back("mesh " + text(command.mesh->getResourceName()));
            else if (command.type == qvGraphics::COMMAND_CHANGE_SHADER)
                baked.push_back("shader " + text(command.shader->getResourceName()));
            else if (command.type == qvGraphics::COMMAND_DRAW)
                baked.push_back("draw");
        }
        // The match is exact: one mesh, one shader, one draw, in that order. A square culled by
        // the camera would leave its draw out.
        EXPECT_EQ(baked, (std::vector<std::string>{"mesh shaderFrameSquare", "shader S", "draw"}));
    }

    // Nothing changes: no reply, no compositor, no rendering script; one line names the project.
    // An object whose load failed is still listed, so that its declaration can be mended and saved, but the
    // line says what happened instead of "created" or "loaded".
    TEST_F(ProjectLoad, AnObjectWhoseLoadFailedIsToldSoAndNeverCreatedOrLoaded)
    {
        copyFixtureProject();
        // Just the source files go; the declarations that name them stay, so the objects are still
        // made but have nothing to hold.
        folder->remove("fixtureSquare.obj");
        folder->remove("fixtureEnvironment.bmp");
        // A program whose stage files are missing, used by a shader: its load fails as one whose sources do
        // not compile, and the shader's reply about what it uses comes before the program's own.
        folder->write("fixture_programs.json", R"([{"name": "badProgram", "folder": "badProgram"}])");
        folder->write("fixture_shaders.json", R"([{"name": "badShader", "shaderProgram": "badProgram"}])");
        // Replaces the fixture's set by one that also names the two files written above, which
        // brings the failing program and its shader into the load.
        folder->write("fixture.qvs", R"({"textures": ["fixture_textures.json"], "shaderPrograms": ["fixture_programs.json"],
 "shaders": ["fixture_shaders.json"], "compositors": ["fixture_compositors.json"], "meshes": ["fixture_meshes.json"],
 "scenes": ["fixture_nodes.json"], "renderQueues": ["fixture_renderQueues.json"]})");
        loadProject("fixture.qvs");
        const std::vector<std::string> lines = newLines();
        struct Row
        {
            const char* failure;
            const char* success;
        };
        // The last two rows share one failure line, because the program can be reached twice:
        // through the shader that uses it and through its own declaration. Neither success wording
        // may appear, and the failure must be told once, not once for each way.
        const Row rows[] = {
            {"[Editor] Could not load mesh 'fixtureSquare': it is listed but holds no data.", "[Editor] Mesh created : fixtureSquare."},
            {"[Editor] Could not load texture 'fixtureEnvironment': it is listed but holds no data.",
             "[Editor] Texture loaded : fixtureEnvironment."},
            {"[Editor] Could not load shader program 'badProgram': it is listed but holds no data.",
             "[Editor] Shader program created : badProgram."},
            {"[Editor] Could not load shader program 'badProgram': it is listed but holds no data.",
             "[Editor] Shader program already existant : badProgram."},
        };
        for (const Row& row : rows)
        {
            EXPECT_EQ(std::count(lines.begin(), lines.end(), row.failure), 1) << row.failure << "\n" << testing::PrintToString(lines);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), row.success), 0) << row.success;
        }
        // What loaded is told as before.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Editor] Texture loaded : fixtureTarget."), 1);
        // The failed mesh must still be in the panel's tracker, or the user could not mend its
        // declaration there.
        EXPECT_NE(qvEditor::MeshUiDataTracker::getInstance()->find("fixtureSquare"), nullptr);
    }

    TEST_F(ProjectLoad, AProjectThatCannotBeReadChangesNothing)
    {
        folder->write("broken.qvs", "{\"textures\": [");
        // This companion file is well formed and shares the broken project's base name. It must be
        // left unread all the same when the set does not parse, which the empty material manager
        // shows below.
        folder->write("broken_materials.qvm", "{\"materials\": [{\"name\": \"m\", \"type\": \"PBS\"}]}");
        const struct
        {
            const char* path;
            const char* line;
        } cases[] = {
            {"missing.qvs", "[Editor] Could not load project 'missing.qvs': none of its files was found."},
            {"broken.qvs", "[Editor] Could not load project 'broken.qvs': its resource set file 'broken.qvs' does not parse : "},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.path);
            // Drops the lines of the fixture or of the previous case, so that exactly one line is
            // left to find.
            newLines();
            loadProject(c.path);
            const std::vector<std::string> lines = newLines();
            ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
            // A search backwards from position 0 can match only there, so this tests that the line
            // starts with the text. What the parser adds after the colon is left open.
            EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
            EXPECT_EQ(trackedTotal(), 0u);
            EXPECT_EQ(qvCalverin::MaterialManager::getInstance()->getByIndex(0), nullptr);
            EXPECT_EQ(viewCompositor(0), qvEditor::BASIC_COMPOSITOR_NAME);
            EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(), nullptr);
        }
    }

    // The specs file beside the project: its views by name first, then by position; its script by name.
    class EditorSpecsLoad : public ProjectLoad
    {
    protected:
        void SetUp() override
        {
            ProjectLoad::SetUp();
            // Adds a second view beside view 0, so that the tests can tell matching by name from
            // matching by position. Both compositors named in the specs are made next, because a
            // specs file refers to compositors by name and does not create them.
            addView(1);
            copyFixture("fixture_compositors.json", "fixture_compositors.json");
            post(new qvEditor::LoadCompositorDeclMessage(absolute("fixture_compositors.json").c_str()));
            compositors()->createOrRetrieve("other");
            newLines();
        }

        // Writes the specs under the project's base name, "p.qvs" giving "p_editorSpecs.qved", and
        // runs that step of the load alone. No project file is needed, and settling lets the
        // posted changes take effect before the views are read.
        void applySpecs(const std::string& specs, const std::string& project = "p.qvs")
        {
            folder->write(text(qvScripts::ProjectLoader::getProjectBase(project.c_str())) + "_editorSpecs.qved", specs);
            qvEditor::ProjectLoadInternals::loadEditorSpecs(project.c_str());
            settle();
        }
    };

    // Names win over order: in the first case the members stand in reverse, yet each view gets its
    // own. In the third, view 1 takes "fixtureCompositor" by name; "gone" names no view, so its
    // "other" goes to the one still without a member, view 0. An unknown compositor, or an array
    // in place of the object, changes nothing.
    TEST_F(EditorSpecsLoad, ViewsTakeTheirOwnMembersThenTheUnnamedOnesInOrder)
    {
        const struct
        {
            const char* specs;
            std::string view0;
            std::string view1;
        } cases[] = {
            {R"({"compositors": {"ENGINE_WINDOW_1": "other", "ENGINE_WINDOW_0": "fixtureCompositor"}})", "fixtureCompositor", "other"},
            // A number passes with its view, which keeps its compositor.
            {R"({"compositors": {"ENGINE_WINDOW_0": 3, "ENGINE_WINDOW_1": "other"}})", "EDITOR_BASIC_COMPOSITOR", "other"},
            {R"({"compositors": {"ENGINE_WINDOW_1": "fixtureCompositor", "gone": "other"}})", "other", "fixtureCompositor"},
            {R"({"compositors": {}})", "EDITOR_BASIC_COMPOSITOR", "EDITOR_BASIC_COMPOSITOR"},
            {R"({"compositors": {"ENGINE_WINDOW_0": "nosuch"}})", "EDITOR_BASIC_COMPOSITOR", "EDITOR_BASIC_COMPOSITOR"},
            {R"({"compositors": ["fixtureCompositor"]})", "EDITOR_BASIC_COMPOSITOR", "EDITOR_BASIC_COMPOSITOR"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.specs);
            applySpecs(c.specs);
            EXPECT_EQ(viewCompositor(0), c.view0);
            EXPECT_EQ(viewCompositor(1), c.view1);
            EXPECT_EQ(viewUiCompositor(0), c.view0);
            EXPECT_EQ(viewUiCompositor(1), c.view1);
            // A view that gets no usable value keeps its compositor, so both must be back on the
            // basic one before the next case. The fourth expects the basic one in both views right
            // after the third has changed them.
            newProject();
        }
    }

    // With no view named, the first member goes to the first view the tracker lists.
    TEST_F(EditorSpecsLoad, AFirstValueThatIsNoStringLeavesTheFirstViewAsItWas)
    {
        // Which view comes first is decided by the tracker's records, so the test reads their
        // order instead of assuming it. Two records are sure to exist, since the set-up adds a
        // second view.
        const qvEditor::EngineWindowEngineDataTracker::Records& records =
            qvEditor::EngineWindowEngineDataTracker::getInstance()->getRecords();
        const std::string first = text(records.begin()->second->windowName);
        const std::string second = text(std::next(records.begin())->second->windowName);
        applySpecs(R"({"compositors": {"a": 1, "b": "other"}})");
        // The last character of the window name gives the view's number, "ENGINE_WINDOW_1" giving
        // 1, which holds for one digit. The number under "a" uses up the first view without
        // changing it, so "b" goes to the second.
        EXPECT_EQ(viewCompositor(first.back() - '0'), qvEditor::BASIC_COMPOSITOR_NAME);
        EXPECT_EQ(viewCompositor(second.back() - '0'), "other");
    }

    TEST_F(EditorSpecsLoad, TheRenderingScriptIsSetByNameAndAnUnknownOneSetsNone)
    {
        post(new qvEditor::CreateScriptMessage("logic"));
        applySpecs(R"({"renderingScript": "logic"})");
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(), qvScripts::ScriptManager::getInstance()->get("logic"));
        EXPECT_EQ(text(component("RENDERING_SCRIPT_LABEL")->getLabel()), "logic");
        newLines();

        // Applied while "logic" is still set: an unknown name must clear the rendering script and
        // put the label back to "-", not leave the earlier script running.
        applySpecs(R"({"renderingScript": "ghost"})");
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(), nullptr);
        EXPECT_EQ(text(component("RENDERING_SCRIPT_LABEL")->getLabel()), "-");
        EXPECT_EQ(newLines(), std::vector<std::string>{
                                  "[Editor] The project's rendering script 'ghost' is not a loaded script: no rendering script is set."});
    }

    TEST_F(EditorSpecsLoad, AnUnreadableFileIsReportedAndChangesNothing)
    {
        // The text breaks off after a member that is complete in itself and would put view 0 on
        // "other". Nothing of it may be applied, as the view's compositor shows at the end.
        applySpecs(R"({"compositors": {"ENGINE_WINDOW_0": "other"},)");
        const std::vector<std::string> lines = newLines();
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_EQ(lines[0].rfind("[Editor] Found an editor specific data file to load as p_editorSpecs.qved but a parsing "
                                 "error occurred. See below :\n",
                                 0),
                  0u)
            << lines[0];
        EXPECT_EQ(viewCompositor(0), qvEditor::BASIC_COMPOSITOR_NAME);
    }

    // The project's files share one base: a path without "." is its own, a dotted folder stays whole.
    TEST_F(EditorSpecsLoad, TheFileSharesTheProjectsBase)
    {
        // In "v1.2/scene" the last dot belongs to the folder; cutting there would give the base
        // "v1". Without a dot, as in "plain", the whole path is the base.
        const struct
        {
            const char* project;
            const char* file;
        } cases[] = {{"plain", "plain_editorSpecs.qved"},
                     {"v1.2/scene.qvs", "v1.2/scene_editorSpecs.qved"},
                     {"v1.2/scene", "v1.2/scene_editorSpecs.qved"}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.project);
            EXPECT_EQ(text(qvEditor::ProjectPaths::editorSpecsFile(c.project)), c.file);
            // The file is written under the literal name expected, not the computed one, so the
            // loader has to arrive at that name by itself to find it.
            folder->write(c.file, R"({"compositors": {"ENGINE_WINDOW_0": "other"}})");
            qvEditor::ProjectLoadInternals::loadEditorSpecs(c.project);
            settle();
            EXPECT_EQ(viewCompositor(0), "other");
            // Puts the view back on the basic compositor, so that "other" in the next case can
            // only come from that case's own file.
            newProject();
        }
    }
}
