// Picking on Direct3D 11 under Wine: two registered entities under one node drawn by a view's compositor,
// then by its picking compositor; the ids read back through the staging texture under the cursor, and the
// selection tint over the back buffer (picture under artifacts/). The editor's programs that Wine's HLSL
// compiler refuses report themselves in the editor log.

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/EngineWindowPickRequestMessage.h>
#include <qvEditor/picking/InteractionManager.h>
#include <qvEditor/picking/PickingResources.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarImages/Image.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>
#include <testSupport/ArtifactImages.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace
{
    // Side of the square view in pixels. The render targets, the context and the saved picture all
    // use it, so a cursor position means the same pixel in each.
    constexpr unsigned int VIEW_SIZE = 64;
    // Columns of the two quads seen from the default camera at depth 5 (half width 2.07 there).
    constexpr int LEFT_COLUMN = 18;
    // The middle of the right quad, x = 0.9, lands at 32 + 32 * 0.9 / 2.07 = 45.9; the left one
    // mirrors it at 18.1.
    constexpr int RIGHT_COLUMN = 46;
    // The middle row. The quads reach from y = -1 to y = 1, about rows 17 to 47, so it crosses
    // both well away from their edges.
    constexpr int ROW = 32;

    std::string text(const qvMemory::StringView& view) { return std::string(view.getData(), view.getSize()); }

    // Makes and loads a square target of the view's size, for colour or for depth. A failed load
    // is reported with the target's name but doesn't stop the test, since GoogleTest's fatal
    // checks can't be used in a function that returns a value.
    qvGraphics::Texture* target(const std::string& name, qvGraphics::FORMAT format, bool depth)
    {
        qvGraphics::Texture* made = qvGraphics::TextureManager::getInstance()->createOrRetrieve(name.c_str());
        made->setWidth(VIEW_SIZE);
        made->setHeight(VIEW_SIZE);
        made->setMips(1);
        made->setTextureFormat(format);
        made->setGammaCorrected(false);
        made->setRenderFlag(depth ? qvGraphics::DEPTH_RENDER_TARGET : qvGraphics::RENDER_TARGET);
        // Besides being drawn to, the texture is bound as a shader resource, which the blend
        // shader needs to sample the selection mask.
        made->setBindFlags(static_cast<qvGraphics::BUFFER_BIND_FLAG>(
            (depth ? qvGraphics::BIND_DEPTH_STENCIL : qvGraphics::BIND_RENDER_TARGET) | qvGraphics::BIND_SHADER_RESOURCE));
        EXPECT_TRUE(made->load()) << name;
        return made;
    }

    // What the view's set-up makes for view: its pick and select targets, their depth buffers, and the
    // shader that lays its selection mask over the back buffer.
    void makeViewResources(const std::string& view)
    {
        // An unsigned integer format keeps an entity's id exact, with no scaling or rounding on
        // the way to the read-back.
        target(view + "_PICK_BUFFER", qvGraphics::R32_UINT, false);
        qvGraphics::Texture* select = target(view + "_SELECT_BUFFER", qvGraphics::R8G8B8A8_UNORM, false);
        target(view + "_PICK_DEPTH", qvGraphics::D32_FLOAT, true);
        target(view + "_SELECT_DEPTH", qvGraphics::D32_FLOAT, true);
        qvGraphics::Shader* blend = qvGraphics::ShaderManager::getInstance()->createOrRetrieve((view + "_SELECT_BLEND").c_str());
        blend->setHidden(true);
        // Program and sampler are only looked up here, so createPickingResources has to run first.
        blend->setProgram(qvGraphics::ProgramManager::getInstance()->get(qvEditor::SELECTION_BLEND_PROGRAM));
        blend->addTexture(select, 0, 0);
        blend->addSampler(qvGraphics::SamplerManager::getInstance()->get(qvEditor::SELECTION_BLEND_SAMPLER), 0, 0);
        blend->load();
    }

    // A quad facing the camera at depth 5 between the two x values, both windings.
    qvGraphics::Mesh* quad(const char* name, float left, float right)
    {
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->createOrRetrieve(name);
        qvGraphics::MeshInputLayout layout;
        qvGraphics::MeshInputLayoutAttribute position;
        // The layout holds a position and nothing else, so the shader used with this mesh can't
        // ask for normals or texture coordinates.
        position._name = "POSITION";
        position._format = qvGraphics::R32G32B32_FLOAT;
        layout.addAttribute(position);
        mesh->setInputLayout(layout);
        std::vector<float> vertices = {left, -1.0f, 5.0f, right, -1.0f, 5.0f, right, 1.0f, 5.0f, left, 1.0f, 5.0f};
        // The last six indices are the first two triangles turned round, so a face is drawn
        // whichever winding is culled.
        std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        // The copying calls are needed because both vectors are local and die when the function
        // returns. The stride of 12 bytes is three floats.
        mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(vertices.data()),
                                                                      vertices.size() * sizeof(float)),
                                  12);
        mesh->setVertexCount(4);
        mesh->setIndexFormat(qvGraphics::UINT16);
        mesh->setIndexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(indices.data()),
                                                                     indices.size() * sizeof(uint16_t)));
        mesh->setIndexCount(static_cast<unsigned int>(indices.size()));
        EXPECT_TRUE(mesh->load());
        return mesh;
    }

    // The view's own drawing: it clears the back buffer to opaque black, clears the depth and
    // draws the scene. The black is what the checks of empty pixels at the end rely on. Picking
    // has no pass here, as it runs in a compositor of its own.
    constexpr const char* VIEW_COMPOSITOR = R"({
    "name": "V_COMPOSITOR",
    "nodes": [
        {"name": "V_SCENE", "operations": [
            {"colorTargets": "QUENVAR_BACK_BUFFER", "depthTarget": "QUENVAR_DEPTH_BUFFER", "passes": [
                {"type": "clearTargets", "shouldClearColor": true, "shouldClearDepth": true, "clearColor": "0 0 0 1"},
                {"type": "renderScene"}]}]}]
})";

    // Starts Direct3D 11 for a test and kills the editor's singletons before the graphics system
    // whose objects they refer to.
    class PickingWineTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The result is kept for the test to assert on first, so nothing is drawn after a
            // failed start.
            started = qvTestSupport::startGraphics(qvGraphics::D3D11, qvWinUi::winApi::createWinApiWindowingSystem, log);
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        }

        void TearDown() override
        {
            qvEditor::GraphManager::kill();
            qvEditor::InteractionManager::kill();
            qvEditor::MessageOrchestrator::kill();
            qvEditor::EditorLogger::kill();
            qvGraphics::MainSystem::kill();
        }

        // The frame as the graphics thread draws a view: its own compositor, then its picking compositor.
        void drawFrame(qvGraphics::RenderContext* context, qvGraphics::Compositor* pickingCompositor)
        {
            qvGraphics::MainSystem* graphics = qvGraphics::MainSystem::getInstance();
            // The tick is given the context first, and the active compositor is asked for only
            // afterwards.
            graphics->tickForNewFrame(context);
            graphics->getRenderer()->preRenderRoutine();
            qvGraphics::CompositorManager::getInstance()->getActiveCompositor()->renderChain();
            // Second because the selection tint goes over the back buffer: in the other order, the
            // clear in the view's own compositor would wipe it out.
            pickingCompositor->renderChain();
            graphics->getRenderer()->postRenderRoutine();
            graphics->getRenderer()->flushRendering();
        }

        qvTestSupport::GraphicsLogCapture log;
        bool started = false;
    };
}

TEST_F(PickingWineTest, IdsReadBackUnderTheCursorAndTheSelectionTintsTheBackBuffer)
{
    ASSERT_TRUE(started);
    qvEditor::createPickingResources();
    qvEditor::createAxisControl();
    // Runs what the set-up posted to the UI before the log is searched for refused programs.
    qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();

    // Every editor program: compiled here, or refused with its name and the compiler's text in the log.
    const std::vector<qvMemory::String>& lines = qvEditor::EditorLogger::getInstance()->getHistory();
    // Names of the programs that did not compile, so that the two this test draws with can be
    // insisted on while the others may be missing.
    std::set<std::string> refused;
    for (const char* name : {"EDITOR_PickingProgram", "EDITOR_CommandTranslationPickingProgram",
                             "EDITOR_CommandRotationPickingProgram", "EDITOR_CommandScalePickingProgram",
                             "EDITOR_SelectionBlendProgram", "EDITOR_AXIS_PROGRAM_TRANSLATION",
                             "EDITOR_AXIS_PROGRAM_ROTATION", "EDITOR_AXIS_PROGRAM_SCALING"})
    {
        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstance()->get(name);
        ASSERT_NE(program, nullptr) << name;
        const bool compiled = program->isReadyForRendering();
        // A refusal counts as logged only if the line naming the program is followed by one that
        // isn't empty, the compiler's text. The index is checked first, in case the naming line is
        // the last in the log.
        bool logged = false;
        for (size_t i = 0; i < lines.size(); ++i)
            if (text(lines[i]) == std::string("[Editor] Editor program '") + name + "' did not compile :")
                logged = i + 1 < lines.size() && !lines[i + 1].empty();
        // Exactly one of the two must hold: a program that compiles leaves no refusal in the log,
        // and one that doesn't must have left it.
        EXPECT_NE(compiled, logged) << name;
        if (!compiled)
            refused.insert(name);
        std::cout << name << (compiled ? " compiles" : " is refused") << std::endl;
    }
    for (const qvMemory::String& line : lines)
        std::cout << text(line) << std::endl;
    // What the frame below needs.
    ASSERT_EQ(refused.count("EDITOR_PickingProgram"), 0u);
    // Without these two programs no id could be drawn and no tint laid, so the test stops here
    // instead of failing on pixels.
    ASSERT_EQ(refused.count("EDITOR_SelectionBlendProgram"), 0u);

    makeViewResources("V");
    qvEditor::EngineWindowPickingData picking;
    // Must equal the prefix given to makeViewResources, which runs first so that the view's
    // targets and blend shader exist when the compositor is filled.
    picking.viewName = "V";
    ASSERT_TRUE(picking.fillPickingCompositor());

    qvGraphics::RenderQueue* queue =
        qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
    qvGraphics::Shader* grey = qvGraphics::ShaderManager::getInstance()->get(qvGraphics::ShaderManager::DEFAULT_POSITION_SHADER);
    ASSERT_NE(grey, nullptr);
    qvGraphics::Node* node = qvGraphics::NodeManager::getInstance()->create();
    qvEditor::GraphManager* graph = qvEditor::GraphManager::getInstance();
    // The quads leave a gap from x = -0.3 to 0.3, about columns 28 to 36, so the centre column 32
    // shows the background between them.
    const float spans[2][2] = {{-1.5f, -0.3f}, {0.3f, 1.5f}};
    const char* meshes[2] = {"pickLeft", "pickRight"};
    for (unsigned int i = 0; i < 2; ++i)
    {
        qvGraphics::Entity* entity = queue->addEntity();
        // Both entities hang under one node, which makes the second a sibling of the selected one
        // and gives it the other tint.
        entity->setParentNode(node);
        entity->setRenderInfo(qvGraphics::EntityRenderInfo(quad(meshes[i], spans[i][0], spans[i][1]), grey));
        // Registering ties the id to the entity; the picking pass can then write an id that
        // selectById also understands.
        graph->registerEntity(graph->takeEntityId(), entity);
    }
    // The new entities are expected to have the ids 4 and 5, so this selects one of them. The
    // checks below find out which side it is on from the ids they read.
    graph->selectById(4);

    qvGraphics::ContentLoadResult<qvGraphics::Compositor> own = qvGraphics::ContentLoader::processCompositorSources(VIEW_COMPOSITOR);
    ASSERT_EQ(own._objects.size(), 1u);
    qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstance()->createRenderContext(
        qvGraphics::RenderContextDescriptor(VIEW_SIZE, VIEW_SIZE, true, false));
    ASSERT_NE(context, nullptr);
    context->setCompositor(own._objects.front());
    drawFrame(context, picking.pickingCompositor);

    // The request is built and read on the spot instead of being posted, so the id comes back as a
    // return value. It reads what the last frame left, so drawFrame must have run.
    auto pickedAt = [](int x, int y) {
        return qvEditor::EngineWindowPickRequestMessage(x, y, nullptr, "V", 0).readPickedId();
    };
    const uint32_t left = pickedAt(LEFT_COLUMN, ROW);
    const uint32_t right = pickedAt(RIGHT_COLUMN, ROW);
    // Compared as sets, so either side may have either id. The same id on both sides would make a
    // set of one and fail.
    EXPECT_EQ((std::set<uint32_t>{left, right}), (std::set<uint32_t>{4, 5}));
    // An id of 0 means that no entity is there. The three places are the gap between the quads, a
    // corner, and row 60, where y is about -1.8 and so below the quads' lower edge at -1.
    EXPECT_EQ(pickedAt(VIEW_SIZE / 2, ROW), 0u);
    EXPECT_EQ(pickedAt(2, 2), 0u);
    EXPECT_EQ(pickedAt(VIEW_SIZE / 2, 60), 0u);

    const qvImages::Image image = context->getBackBuffer()->convertToImage(0, 0);
    ASSERT_NE(image.getDataByteSize(), 0u);
    std::vector<unsigned char> pixels(VIEW_SIZE * VIEW_SIZE * 4);
    // Rows are copied one at a time because the image may pad them: the source moves on by its own
    // row size, the target by exactly 256 bytes.
    for (unsigned int row = 0; row < VIEW_SIZE; ++row)
        std::memcpy(&pixels[row * VIEW_SIZE * 4], image.getDataPtr() + size_t(row) * image.getRowByteSize(0), VIEW_SIZE * 4);
    qvTestSupport::saveArtifact("d3d11_editor_picking", pixels.data(), VIEW_SIZE, VIEW_SIZE);
    // Four bytes a pixel, row by row: column 18 of row 32 starts at (32 * 64 + 18) * 4 = 8264. The
    // pointer leads into pixels, which must not be resized while it is in use.
    auto pixel = [&](int x, int y) { return &pixels[(size_t(y) * VIEW_SIZE + x) * 4]; };

    // Grey entities: red added over the selected one, green over the other of its node, nothing elsewhere.
    const unsigned char* selected = pixel(left == 4 ? LEFT_COLUMN : RIGHT_COLUMN, ROW);
    // The column the selected entity is not in: with id 4 on the left, this is column 46.
    const unsigned char* sibling = pixel(left == 4 ? RIGHT_COLUMN : LEFT_COLUMN, ROW);
    // The grey is 0.5 as the back buffer encodes it (sRGB here: 187).
    EXPECT_GE(selected[0], 250);
    // The tint is added, so red rises to the top of its range while green and blue keep the grey;
    // a mask that replaced the colour would lose them.
    EXPECT_NEAR(selected[1], 187, 8);
    EXPECT_EQ(selected[2], selected[1]);
    EXPECT_NEAR(sibling[0], 187, 8);
    // For the sibling the roles change: green is full, and red and blue stay at the grey.
    EXPECT_GE(sibling[1], 250);
    EXPECT_EQ(sibling[2], sibling[0]);
    // Where no entity is drawn the black clear colour must remain, which shows that the tint keeps
    // to the entities. The tolerance of 2 allows for rounding.
    for (const unsigned char* empty : {pixel(VIEW_SIZE / 2, ROW), pixel(2, 2)})
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(empty[c], 2) << c;
}
