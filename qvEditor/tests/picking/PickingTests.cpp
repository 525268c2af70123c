// Picking and the gizmo on the null back-end: the shared resources, a view's picking compositor, the id
// words each entity draws, the pick request's flow, the gizmo's resources and messages, and the drag maths.

#include <qvEditor/tests/graph/GraphTestSupport.h>

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/picking/EngineWindowPickRequestMessage.h>
#include <qvEditor/picking/IdInstanceSlot.h>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <testSupport/nullGraphics/NullTexture.h>

#include <array>
#include <cmath>
#include <cstring>

using namespace qvEditorTests;
using namespace qvEditor;

namespace
{
    qvGraphics::Texture* texture(const char* name) { return qvGraphics::TextureManager::getInstance()->get(name); }
    qvGraphics::Shader* shader(const char* name) { return qvGraphics::ShaderManager::getInstance()->get(name); }
    qvGraphics::Program* program(const char* name) { return qvGraphics::ProgramManager::getInstance()->get(name); }
    qvGraphics::Mesh* mesh(const char* name) { return qvGraphics::MeshManager::getInstance()->get(name); }

    // The view matrix then the projection matrix of the active render camera in buffer 0, the world matrix
    // as the first instance value.
    void expectSceneSlots(const char* name)
    {
        qvGraphics::Shader* made = shader(name);
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(made->getHidden()) << name;
        qvGraphics::ConstantBuffer* constants = made->getConstantBuffer(0, 0);
        ASSERT_NE(constants, nullptr) << name;
        ASSERT_EQ(constants->getPassMemorySlotCount(), 2u) << name;
        EXPECT_EQ(constants->getPassMemorySlotReadOnly(0)->getType(), qvGraphics::ShaderPassMemorySlot::VIEW_MATRIX);
        EXPECT_EQ(constants->getPassMemorySlotReadOnly(1)->getType(), qvGraphics::ShaderPassMemorySlot::PROJECTION_MATRIX);
        // At least one, not exactly one: the two picking shaders carry a second slot for the id,
        // while this helper also serves the gizmo's drawing shaders.
        ASSERT_GE(made->getInstanceMemorySlotCount(), 1u);
        EXPECT_EQ(made->getInstanceMemorySlotReadOnly(0)->getType(), qvGraphics::ShaderInstanceMemorySlot::WORLD_MATRIX);
    }

    std::array<uint32_t, 4> idWords(qvGraphics::Entity* entity)
    {
        IdInstanceSlot slot;
        // Starts at zero, so a word the slot leaves unwritten reads 0.
        std::array<uint32_t, 4> words{};
        slot.fillDataBuffer(entity, words.data());
        return words;
    }

    // Fixture with one node and two entities on it. A test that clicks calls makeView first,
    // writes an id into the pick buffer with drawId and then clicks that pixel; a test that
    // selects from the panel passes the id in the message instead.
    class PickingTest : public GraphEditorTest
    {
    protected:
        void SetUp() override
        {
            GraphEditorTest::SetUp();
            nodeId = createNode();
            // The order matters: the tests expect the ids 4 and 5 in this order, and a node picked
            // by its own id stands for the entity created first.
            first = createEntity(nodeId);
            sibling = createEntity(nodeId);
        }

        // A registered view "V" with its picking record and its pick buffer of 8 x 4 ids.
        void makeView()
        {
            // The name has to be set before the compositor is filled, as the names of the
            // compositor and its targets begin with it, for example "V_EDITOR_PICK".
            picking.viewName = "V";
            ASSERT_TRUE(picking.fillPickingCompositor());
            qvGraphics::Texture* pick = qvGraphics::TextureManager::getInstance()->createOrRetrieve("V_PICK_BUFFER");
            pick->setWidth(8);
            pick->setHeight(4);
            // One unsigned 32-bit value per pixel, so a pixel holds exactly one id.
            pick->setTextureFormat(qvGraphics::R32_UINT);
            pick->setBindFlags(qvGraphics::BIND_RENDER_TARGET);
            ASSERT_TRUE(pick->load());
            qvWinUi::Window* window = makeTestViewWindow("V", 64.f, 64.f);
            ASSERT_NE(window, nullptr);
            // The handle picks begin their drags through the view's own context.
            ASSERT_NE(qvGraphics::RenderContextManager::getInstance()->createRenderContext(
                          qvGraphics::RenderContextDescriptor(window)),
                      nullptr);
            EngineHandler::getInstance()->registerWindow(window);
            EngineHandler::getInstance()->setPickingData(0, &picking);
        }

        // What the view's picking compositor would have drawn at (x, y).
        void drawId(unsigned int x, unsigned int y, uint32_t id)
        {
            // Works on the null back-end only, where the texture's memory can be reached as plain
            // bytes.
            auto* pick = dynamic_cast<qvTestSupport::NullTexture*>(texture("V_PICK_BUFFER"));
            ASSERT_NE(pick, nullptr);
            qvTestSupport::NullGpuMemory::Subresource& level = pick->gpu.subresources[0];
            // A row takes rowPitch bytes and an id takes 4, so pixel (3, 2) lies two row pitches
            // and 12 bytes in. Nothing checks the range here: x has to stay below 8 and y below 4.
            std::memcpy(level.bytes.data() + y * level.rowPitch + x * 4, &id, 4);
        }

        void click(int x, int y)
        {
            // Element id 0 with a view's name makes this a click: the id comes from the view's
            // pick buffer. roundTrip also brings the answer back, so the selection can be checked
            // right after.
            roundTrip(std::make_unique<EngineWindowPickRequestMessage>(x, y, this, "V", 0));
        }

        // The gizmo counts as shown only when its picking node and its drawing node are both
        // active, so that it can be seen and grabbed.
        bool gizmoShown() const { return picking.axisPickingNode->getActive() && picking.commandNode->getActive(); }

        EngineWindowPickingData picking;
        int32_t nodeId = 0;
        int32_t first = 0;
        int32_t sibling = 0;
    };
}

TEST_F(PickingTest, TheSharedResourcesAreHiddenWithTheirSettings)
{
    qvGraphics::Texture* select = texture("selectBuffer");
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->getHidden());
    EXPECT_EQ(select->getRenderFlag(), qvGraphics::RENDER_TARGET);
    EXPECT_EQ(select->getTextureFormat(), qvGraphics::R8G8B8A8_UNORM);

    qvGraphics::Texture* staging = texture("pickingStagingTexture");
    ASSERT_NE(staging, nullptr);
    EXPECT_TRUE(staging->getHidden());
    // One pixel is enough, as a click needs the single id under the cursor. The format matches the
    // pick buffer's, one 32-bit value.
    EXPECT_EQ(staging->getWidth(), 1u);
    EXPECT_EQ(staging->getHeight(), 1u);
    EXPECT_EQ(staging->getTextureFormat(), qvGraphics::R32_UINT);
    EXPECT_EQ(staging->getCpuAccessFlags(), qvGraphics::CPU_ACCESS_READ);
    EXPECT_EQ(staging->getTextureUsage(), qvGraphics::USAGE_STAGING);
    // A staging texture is copied to and read by the CPU, not bound for drawing, hence no bind
    // flags.
    EXPECT_EQ(staging->getBindFlags(), qvGraphics::BIND_NONE);
    EXPECT_FALSE(staging->isGammaCorrected());
    EXPECT_TRUE(staging->isReadyForRendering());

    qvGraphics::BlendState* blend = qvGraphics::BlendStateManager::getInstance()->get("EDITOR_SelectionBlendState");
    ASSERT_NE(blend, nullptr);
    EXPECT_TRUE(blend->getHidden());
    EXPECT_TRUE(blend->getBlendEnabled(0));
    // The destination keeps its full weight, so the blend adds to the picture already there
    // instead of replacing it.
    EXPECT_EQ(blend->getDestBlend(0), qvGraphics::BLEND_ONE);

    expectSceneSlots("EDITOR_PickingShader");
    expectSceneSlots("EDITOR_CommandPickingShader");
    for (const char* name : {"EDITOR_PickingShader", "EDITOR_CommandPickingShader"})
    {
        qvGraphics::Shader* picking = shader(name);
        ASSERT_EQ(picking->getInstanceMemorySlotCount(), 2u);
        const qvGraphics::ShaderInstanceMemorySlot* id = picking->getInstanceMemorySlotReadOnly(1);
        EXPECT_EQ(id->getType(), qvGraphics::ShaderInstanceMemorySlot::CUSTOM);
        ASSERT_NE(id->getCustomSlot(), nullptr);
        EXPECT_EQ(text(id->getCustomSlot()->getTypeName()), "PickingId");
        EXPECT_EQ(text(id->getCustomSlot()->getSemanticName()), "PICKINGID");
        // Four 32-bit words, the same four that idWords reads back.
        EXPECT_EQ(id->getDataSize(), 16u);
    }
    EXPECT_EQ(shader("EDITOR_PickingShader")->getProgram(), program("EDITOR_PickingProgram"));
    // The handles' shader starts with the translation program; switching the mode exchanges it for
    // one of the two others.
    EXPECT_EQ(shader("EDITOR_CommandPickingShader")->getProgram(), program("EDITOR_CommandTranslationPickingProgram"));
    // The entities' picking program has no geometry shader, unlike the three programs for the
    // handles below.
    EXPECT_TRUE(program("EDITOR_PickingProgram")->getMemory()->getGeometryMemory().empty());
    for (const char* name : {"EDITOR_CommandTranslationPickingProgram", "EDITOR_CommandRotationPickingProgram",
                             "EDITOR_CommandScalePickingProgram"})
    {
        ASSERT_NE(program(name), nullptr) << name;
        EXPECT_TRUE(program(name)->getHidden());
        EXPECT_FALSE(program(name)->getMemory()->getGeometryMemory().empty()) << name;
    }
    qvGraphics::Shader* blendShader = shader("EDITOR_SelectionBlendShader");
    ASSERT_NE(blendShader, nullptr);
    EXPECT_EQ(blendShader->getProgram(), program("EDITOR_SelectionBlendProgram"));
    EXPECT_EQ(blendShader->getTexture(0, 0), select);
    ASSERT_NE(blendShader->getSampler(0, 0), nullptr);
    EXPECT_EQ(text(blendShader->getSampler(0, 0)->getResourceName()), "EDITOR_SelectionBlendSampler");
}

TEST_F(PickingTest, AViewsPickingCompositorHasTheFourNodesOverItsOwnResources)
{
    picking.viewName = "V";
    ASSERT_TRUE(picking.fillPickingCompositor());
    qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstance()->get("V_EDITOR_PICK");
    ASSERT_NE(compositor, nullptr);
    EXPECT_EQ(picking.pickingCompositor, compositor);
    EXPECT_TRUE(compositor->getHidden());
    ASSERT_EQ(compositor->getNodeCount(), 4u);
    const char* names[] = {"EDITOR_PICKING_NODE", "EDITOR_AXIS_PICKING_NODE", "EDITOR_PICKING_BLEND_NODE",
                           "EDITOR_COMMAND_NODE"};
    // The second and fourth nodes belong to the gizmo. They start inactive because nothing is
    // selected yet, and a selection activates them.
    const bool active[] = {true, false, true, false};
    for (unsigned int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(text(compositor->getNode(i)->getName()), names[i]);
        EXPECT_EQ(compositor->getNode(i)->getActive(), active[i]) << names[i];
        ASSERT_EQ(compositor->getNode(i)->getOperationsCount(), 1u);
    }
    // The picking record keeps these two nodes at hand, since they are the ones switched on and
    // off as the selection changes.
    EXPECT_EQ(picking.axisPickingNode, compositor->getNode(1));
    EXPECT_EQ(picking.commandNode, compositor->getNode(3));

    qvGraphics::TargetOperations* ids = compositor->getNode(0)->getOperations(0);
    // One drawing fills two targets: the ids that clicks read and the selection buffer that the
    // blend node uses.
    ASSERT_EQ(ids->getColorTargetCount(), 2u);
    EXPECT_EQ(text(ids->getColorTarget(0)->getResourceName()), "V_PICK_BUFFER");
    EXPECT_EQ(text(ids->getColorTarget(1)->getResourceName()), "V_SELECT_BUFFER");
    EXPECT_EQ(text(ids->getDepthTarget()->getResourceName()), "V_PICK_DEPTH");
    ASSERT_EQ(ids->getPassCount(), 3u);
    auto* clearIds = static_cast<qvGraphics::ClearTargetsPass*>(ids->getPass(0));
    auto* clearMask = static_cast<qvGraphics::ClearTargetsPass*>(ids->getPass(1));
    // The casts above are unchecked, so the types are asserted before either pass is used.
    ASSERT_EQ(clearIds->getType(), qvGraphics::PASS_CLEAR_TARGETS);
    ASSERT_EQ(clearMask->getType(), qvGraphics::PASS_CLEAR_TARGETS);
    // Both colour targets share one depth buffer, so only the first of the two clears touches the
    // depth.
    EXPECT_TRUE(clearIds->getShouldClearDepth());
    // Red is 0, so a pixel where no entity is drawn holds id 0, which selects nothing.
    EXPECT_EQ(clearIds->getClearColor(), qvMaths::Vector(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(clearIds->getColorTargetIndex(), 0u);
    EXPECT_FALSE(clearMask->getShouldClearDepth());
    EXPECT_EQ(clearMask->getClearColor(), qvMaths::Vector(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(clearMask->getColorTargetIndex(), 1u);
    ASSERT_EQ(ids->getPass(2)->getType(), qvGraphics::PASS_MONO_MATERIAL);
    EXPECT_EQ(static_cast<qvGraphics::MonoMaterialPass*>(ids->getPass(2))->getShader(), shader("EDITOR_PickingShader"));

    qvGraphics::TargetOperations* axis = compositor->getNode(1)->getOperations(0);
    // The handles have a depth buffer apart from the entities' "V_PICK_DEPTH", so an entity in
    // front of the gizmo does not hide them from a click.
    EXPECT_EQ(text(axis->getDepthTarget()->getResourceName()), "V_SELECT_DEPTH");
    ASSERT_EQ(axis->getPassCount(), 2u);
    // Colour is left alone here: what the target already holds stays wherever no handle covers it.
    EXPECT_FALSE(static_cast<qvGraphics::ClearTargetsPass*>(axis->getPass(0))->getShouldClearColor());
    auto* axisIds = static_cast<qvGraphics::MonoMaterialPass*>(axis->getPass(1));
    EXPECT_EQ(axisIds->getShader(), shader("EDITOR_CommandPickingShader"));
    // The same queue as the command node draws below, so the handles that can be picked are the
    // ones that are shown.
    EXPECT_EQ(text(axisIds->getRenderQueue()->getName()), "EDITOR_AXIS_CONTROL");

    qvGraphics::TargetOperations* blend = compositor->getNode(2)->getOperations(0);
    EXPECT_TRUE(blend->isToBackBuffer());
    EXPECT_EQ(text(blend->getDepthTarget()->getResourceName()), "V_PICK_DEPTH");
    ASSERT_EQ(blend->getPassCount(), 1u);
    auto* post = static_cast<qvGraphics::PostProcessPass*>(blend->getPass(0));
    ASSERT_EQ(post->getType(), qvGraphics::PASS_POST_PROCESS);
    // The shader carries the view's name, as each view has a selection buffer of its own to read,
    // whereas the blend state is shared.
    EXPECT_EQ(text(post->getShader()->getResourceName()), "V_SELECT_BLEND");
    EXPECT_EQ(text(post->getBlendState()->getResourceName()), "EDITOR_SelectionBlendState");

    qvGraphics::TargetOperations* command = compositor->getNode(3)->getOperations(0);
    EXPECT_TRUE(command->isToBackBuffer());
    EXPECT_EQ(text(command->getDepthTarget()->getResourceName()), "V_SELECT_DEPTH");
    ASSERT_EQ(command->getPassCount(), 2u);
    // The visible gizmo is drawn as an ordinary scene pass with the shaders of its entities, not
    // with the single shader of the id passes.
    ASSERT_EQ(command->getPass(1)->getType(), qvGraphics::PASS_RENDER_SCENE);
    EXPECT_EQ(text(static_cast<qvGraphics::RenderScenePass*>(command->getPass(1))->getRenderQueue()->getName()),
              "EDITOR_AXIS_CONTROL");
}

TEST_F(PickingTest, TheIdWordsNameTheEntityItsSelectionAndItsNodesSelection)
{
    qvGraphics::RenderQueue* queue =
        qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
    // Two special cases: this entity has no id at all, while the orphan has an id but no parent
    // node.
    qvGraphics::Entity* unregistered = queue->addEntity();
    qvGraphics::Entity* orphan = queue->addEntity();
    graph()->registerEntity(graph()->takeEntityId(), orphan);

    // Nothing selected: nothing tinted, not even an entity without node.
    EXPECT_EQ(idWords(entity(first)), (std::array<uint32_t, 4>{4, 0, 0, 0}));
    // The orphan's node and the selected node are both null at this point; two nulls must not
    // count as a match. Its id is 6, the next after 4 and 5.
    EXPECT_EQ(idWords(orphan), (std::array<uint32_t, 4>{6, 0, 0, 0}));

    graph()->selectById(uint32_t(first));
    // The words are the entity's id, whether it is selected itself, whether its node is selected,
    // and a 0.
    EXPECT_EQ(idWords(entity(first)), (std::array<uint32_t, 4>{4, 1, 1, 0}));
    // The sibling is not selected itself, but it shares the selected entity's node, so only its
    // third word is set.
    EXPECT_EQ(idWords(entity(sibling)), (std::array<uint32_t, 4>{5, 0, 1, 0}));
    // Without a registration the id is 0, the same value as empty space.
    EXPECT_EQ(idWords(unregistered), (std::array<uint32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(idWords(orphan), (std::array<uint32_t, 4>{6, 0, 0, 0}));
}

TEST_F(PickingTest, AClickReadsTheIdUnderTheCursorAndSelectsMovesAndShowsTheGizmo)
{
    makeView();
    qvGraphics::Node* placed = node(nodeId);
    // Away from the origin, so that the gizmo's move to the node can be seen.
    placed->setPositionAbsolute(qvMaths::Vector(2.0f, 1.0f, 0.0f, 1.0f));
    // No id gets into the buffer by drawing in this test, so it has to be written before the
    // click.
    drawId(3, 2, uint32_t(first));
    // Drops what the preparation reported, so the list compared below holds this click's event
    // alone.
    listener.events.clear();

    click(3, 2);
    EXPECT_EQ(graph()->selectedEntity, entity(first));
    EXPECT_EQ(graph()->selectedNode, placed);
    InteractionManager* interaction = InteractionManager::getInstance();
    EXPECT_EQ(interaction->elementId, uint32_t(first));
    // An entity is no handle, so a click on one leaves no drag active.
    EXPECT_EQ(interaction->activeAxis, 0);
    ASSERT_NE(interaction->gizmoNode, nullptr);
    EXPECT_EQ(text(interaction->gizmoNode->getName()), "EDITOR_AXIS_CONTROL");
    EXPECT_NEAR(interaction->gizmoNode->getPositionAbsolute().x, 2.0f, 1e-5f);
    EXPECT_TRUE(gizmoShown());
    EXPECT_EQ(listener.events, std::vector<std::string>{"selected " + std::to_string(first)});

    // A handle: a drag begins, the selection stays, nothing comes back.
    drawId(4, 2, 2);
    click(4, 2);
    EXPECT_EQ(interaction->activeAxis, 2);
    EXPECT_EQ(graph()->selectedEntity, entity(first));
    EXPECT_EQ(listener.events.size(), 1u);

    // Empty space: nothing selected, the gizmo hidden, the listeners told.
    click(0, 0);
    EXPECT_EQ(graph()->selectedEntity, nullptr);
    EXPECT_FALSE(picking.axisPickingNode->getActive());
    EXPECT_FALSE(picking.commandNode->getActive());
    EXPECT_EQ(listener.events.back(), "selected null");

    // Outside the pick buffer: no copy box leaves the texture, and the answer is nothing.
    drawId(0, 0, uint32_t(first));
    // The buffer covers x from 0 to 7 and y from 0 to 3, so 8 and 4 are the first values past its
    // edges.
    for (const auto& point : {std::pair<int, int>{8, 0}, {0, 4}, {-1, 0}, {0, -1}})
    {
        click(point.first, point.second);
        EXPECT_EQ(graph()->selectedEntity, nullptr) << point.first << "," << point.second;
    }
    // An id nobody registered selects nothing, and its element is not found.
    drawId(1, 1, 999);
    click(1, 1);
    EXPECT_EQ(graph()->selectedEntity, nullptr);
    EXPECT_EQ(listener.events.back(), "selected null");
}

TEST_F(PickingTest, ASelectionFromThePanelMovesTheGizmoAsAClickWouldAndANodeStandsForItsFirstEntity)
{
    makeView();
    node(nodeId)->setPositionAbsolute(qvMaths::Vector(0.0f, 3.0f, 0.0f, 1.0f));
    listener.events.clear();
    // A request from the panel names no view and carries the element's id itself; the pixel (0, 0)
    // plays no part.
    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(sibling)));
    EXPECT_EQ(graph()->selectedEntity, entity(sibling));
    EXPECT_TRUE(gizmoShown());
    EXPECT_NEAR(InteractionManager::getInstance()->gizmoNode->getPositionAbsolute().y, 3.0f, 1e-5f);
    EXPECT_EQ(listener.events, std::vector<std::string>{"selected " + std::to_string(sibling)});

    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(nodeId)));
    // The id sent was the node's, and the answer names the entity: listeners are told what was
    // selected, not what was asked for.
    EXPECT_EQ(graph()->selectedEntity, entity(first));
    EXPECT_EQ(listener.events.back(), "selected " + std::to_string(first));

    // A node without entity: nothing happens at all.
    const int32_t empty = createNode();
    listener.events.clear();
    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(empty)));
    // The previous selection survives, unlike after a click on empty space or an id of 0.
    EXPECT_EQ(graph()->selectedEntity, entity(first));
    EXPECT_TRUE(listener.events.empty());

    // Id 0 from the panel clears.
    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", 0u));
    EXPECT_EQ(graph()->selectedEntity, nullptr);
    EXPECT_FALSE(gizmoShown());
    EXPECT_EQ(listener.events.back(), "selected null");
}

TEST_F(PickingTest, AnAnswerToAClickTheUserHasSinceReplacedMovesNoSelection)
{
    makeView();
    const int32_t empty = createNode();
    listener.events.clear();
    // A node with an entity clicked, then one without before the first is answered: the first answer comes
    // after the second click and must not take the selection back.
    auto withEntity = std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(nodeId));
    auto withoutEntity = std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(empty));
    // Both requests run on the engine's side before drainUi hands over an answer. Two calls of
    // roundTrip would answer the first before the second had started.
    withEntity->executeForEngine();
    withoutEntity->executeForEngine();
    drainUi();
    // The first answer is out of date and the second request finds no entity, so no event is left
    // to tell.
    EXPECT_TRUE(listener.events.empty());

    // Two clicks both answered: the newest one's answer alone is told.
    auto first = std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(nodeId));
    auto second = std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(sibling));
    first->executeForEngine();
    second->executeForEngine();
    drainUi();
    // The older request would have selected the node's first entity; its event must not appear,
    // not even ahead of the newer one.
    EXPECT_EQ(listener.events, std::vector<std::string>{"selected " + std::to_string(sibling)});
}

TEST_F(PickingTest, TheGizmoHasItsMeshesProgramsShadersNodeQueueAndHandles)
{
    const char* translations[] = {"EDITOR_X_TRANSLATION", "EDITOR_Y_TRANSLATION", "EDITOR_Z_TRANSLATION"};
    const char* rotations[] = {"EDITOR_X_ROTATION", "EDITOR_Y_ROTATION", "EDITOR_Z_ROTATION"};
    // One colour per axis, in the order x, y, z, used for the line and the circle alike.
    const float colors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0.5f, 1, 1}};
    for (unsigned int axis = 0; axis < 3; ++axis)
    {
        for (const char* name : {translations[axis], rotations[axis]})
        {
            qvGraphics::Mesh* made = mesh(name);
            ASSERT_NE(made, nullptr) << name;
            EXPECT_TRUE(made->getHidden());
            EXPECT_EQ(made->getTopology(), qvGraphics::PRIMITIVE_TOPOLOGY_LINELIST);
            // Eight floats of 4 bytes: four for the position, four for the colour.
            EXPECT_EQ(made->getVertexBufferStride(0), 32u);
            ASSERT_EQ(made->getInputLayout().getAttributeCount(), 2u);
            EXPECT_EQ(text(made->getInputLayout().getAttribute(0u)->_name), "POSITION");
            EXPECT_EQ(text(made->getInputLayout().getAttribute(1u)->_name), "COLOR");
            EXPECT_EQ(made->getInputLayout().getAttribute(1u)->_format, qvGraphics::R32G32B32A32_FLOAT);
        }
        qvGraphics::Mesh* line = mesh(translations[axis]);
        ASSERT_EQ(line->getVertexCount(), 2u);
        // Read as plain floats: the first vertex has its position at 0 and its colour at 4, the
        // second at 8 and 12.
        const float* vertices = reinterpret_cast<const float*>(line->getVertexBuffer(0).getData());
        // The line runs from the origin to 1 on its own axis; for y it ends at (0, 1, 0, 1).
        const float end[4] = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f, 1.0f};
        for (unsigned int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(vertices[c], c == 3 ? 1.0f : 0.0f);
            EXPECT_EQ(vertices[8 + c], end[c]);
            EXPECT_EQ(vertices[4 + c], colors[axis][c]);
            EXPECT_EQ(vertices[12 + c], colors[axis][c]);
        }

        qvGraphics::Mesh* circle = mesh(rotations[axis]);
        // 64 segments with two ends each. A line list shares no vertices, so each inner point is
        // stored twice.
        ASSERT_EQ(circle->getVertexCount(), 128u);
        const float* points = reinterpret_cast<const float*>(circle->getVertexBuffer(0).getData());
        for (unsigned int segment = 0; segment < 64; ++segment)
            for (unsigned int end = 0; end < 2; ++end)
            {
                // The end of a segment has the same angle as the start of the next, and the last
                // one ends at 64 / 64, a full turn, which closes the circle. Segment 16 starts at
                // a quarter turn, where the x circle passes through (0, 0, 1).
                const float angle = 2.0f * 3.14159265f * float(segment + end) / 64.0f;
                // Two vertices per segment and eight floats per vertex: the end of segment 3 is
                // vertex 7 and starts at float 56.
                const float* p = points + (segment * 2 + end) * 8;
                // Each circle lies in the plane perpendicular to its axis, so the coordinate on
                // that axis stays 0.
                const float expected[3][3] = {{0, std::cos(angle), std::sin(angle)},
                                              {std::cos(angle), 0, std::sin(angle)},
                                              {std::cos(angle), std::sin(angle), 0}};
                for (unsigned int c = 0; c < 3; ++c)
                    EXPECT_NEAR(p[c], expected[axis][c], 1e-5f) << rotations[axis] << " " << segment;
                EXPECT_EQ(p[3], 1.0f);
                EXPECT_EQ(p[4 + 2], colors[axis][2]);
            }
    }
    // The shaders that draw the gizmo take the same camera and world matrices as the picking
    // shaders; otherwise the handles would be seen in one place and picked in another.
    for (const char* name : {"EDITOR_AXIS_SHADER_TRANSLATION", "EDITOR_AXIS_SHADER_ROTATION", "EDITOR_AXIS_SHADER_SCALING"})
        expectSceneSlots(name);
    EXPECT_EQ(shader("EDITOR_AXIS_SHADER_ROTATION")->getProgram(), program("EDITOR_AXIS_PROGRAM_ROTATION"));
    EXPECT_FALSE(program("EDITOR_AXIS_PROGRAM_SCALING")->getMemory()->getGeometryMemory().empty());

    qvGraphics::Node* gizmo = qvGraphics::NodeManager::getInstance()->get("EDITOR_AXIS_CONTROL");
    ASSERT_NE(gizmo, nullptr);
    EXPECT_TRUE(gizmo->getHidden());
    qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_AXIS_CONTROL");
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->getHidden());
    ASSERT_EQ(queue->getEntityCount(), 3u);
    for (unsigned int axis = 0; axis < 3; ++axis)
    {
        qvGraphics::Entity* handle = queue->getEntity(axis);
        // The handles are registered like ordinary entities, with the ids 1 to 3. A click that
        // reads one of these starts a drag instead of a selection.
        EXPECT_EQ(graph()->getEntityId(handle), axis + 1);
        // All three hang on the gizmo's node, so moving that one node moves every handle.
        EXPECT_EQ(handle->getParentNode(), gizmo);
        EXPECT_EQ(handle->getRenderInfo().getSlot(0)->getLod(0)->getMesh(), mesh(translations[axis]));
        EXPECT_EQ(handle->getRenderInfo().getSlot(0)->getLod(0)->getShader(), shader("EDITOR_AXIS_SHADER_TRANSLATION"));
    }
}

TEST_F(PickingTest, SwitchingTheModeSwapsPickingProgramMeshesAndShaderWithoutMovingTheGizmo)
{
    makeView();
    node(nodeId)->setPositionAbsolute(qvMaths::Vector(1.0f, 0.0f, 0.0f, 1.0f));
    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(first)));
    qvGraphics::Node* gizmo = InteractionManager::getInstance()->gizmoNode;
    ASSERT_NE(gizmo, nullptr);
    // The node moves on after the gizmo was placed at x = 1. If a change of mode placed the gizmo
    // again, it would show x = 9 below.
    node(nodeId)->setPositionAbsolute(qvMaths::Vector(9.0f, 0.0f, 0.0f, 1.0f));

    // One row of the table: the mode sent, then the picking program, the drawing shader and the
    // kind of mesh expected for it.
    struct Mode
    {
        int32_t value;
        const char* picking;
        const char* shader;
        bool circles;
    };
    // 7 gives the same result as 2, so an unknown mode acts as scaling. The final 0 checks that
    // the way back to translation restores everything.
    const Mode modes[] = {{1, "EDITOR_CommandRotationPickingProgram", "EDITOR_AXIS_SHADER_ROTATION", true},
                          {2, "EDITOR_CommandScalePickingProgram", "EDITOR_AXIS_SHADER_SCALING", false},
                          {7, "EDITOR_CommandScalePickingProgram", "EDITOR_AXIS_SHADER_SCALING", false},
                          {0, "EDITOR_CommandTranslationPickingProgram", "EDITOR_AXIS_SHADER_TRANSLATION", false}};
    const char* circles[] = {"EDITOR_X_ROTATION", "EDITOR_Y_ROTATION", "EDITOR_Z_ROTATION"};
    const char* lines[] = {"EDITOR_X_TRANSLATION", "EDITOR_Y_TRANSLATION", "EDITOR_Z_TRANSLATION"};
    qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_AXIS_CONTROL");
    for (const Mode& mode : modes)
    {
        SwitchAxisControlsMessage(mode.value).executeForEngine();
        // The value is kept as sent, even 7, although its resources are those of scaling.
        EXPECT_EQ(InteractionManager::getInstance()->mode, uint32_t(mode.value));
        EXPECT_EQ(shader("EDITOR_CommandPickingShader")->getProgram(), program(mode.picking)) << mode.value;
        for (unsigned int axis = 0; axis < 3; ++axis)
        {
            const qvGraphics::EntityRenderLodSlot* lod = queue->getEntity(axis)->getRenderInfo().getSlot(0)->getLod(0);
            // Rotation alone uses the circles; scaling shares the lines with translation and
            // differs by its shader and picking program.
            EXPECT_EQ(lod->getMesh(), mesh(mode.circles ? circles[axis] : lines[axis])) << mode.value;
            EXPECT_EQ(lod->getShader(), shader(mode.shader)) << mode.value;
            // The handles keep their ids through the swap, as a click finds the axis by its id.
            EXPECT_EQ(graph()->getEntityId(queue->getEntity(axis)), axis + 1);
        }
        EXPECT_NEAR(gizmo->getPositionAbsolute().x, 1.0f, 1e-5f) << mode.value;
    }
}

TEST_F(PickingTest, WithTheAbsoluteReferenceTheGizmoKeepsWorldAxesExceptInScaling)
{
    makeView();
    // A turn of 0.7 about z has a quaternion with z = sin(0.35), about 0.34. That is far enough
    // from 0 to tell the node's axes from the world's.
    const qvMaths::Quaternion turned(qvMaths::Vector(0.0f, 0.0f, 1.0f, 0.0f), 0.7f);
    node(nodeId)->setOrientationAbsolute(turned);
    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(first)));
    qvGraphics::Node* gizmo = InteractionManager::getInstance()->gizmoNode;
    EXPECT_NEAR(gizmo->getOrientationAbsolute().z, turned.z, 1e-5f);

    // The change of reference acts on the gizmo at once, without another pick: it goes back to the
    // unturned quaternion with z = 0 and w = 1.
    ChangeInteractionRefMessage(1).executeForEngine();
    EXPECT_NEAR(gizmo->getOrientationAbsolute().z, 0.0f, 1e-5f);
    EXPECT_NEAR(gizmo->getOrientationAbsolute().w, 1.0f, 1e-5f);
    SwitchAxisControlsMessage(1).executeForEngine();
    // Switching the mode does not place the gizmo again, so each check after a switch needs a new
    // pick to see the orientation the mode gives.
    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(first)));
    EXPECT_NEAR(gizmo->getOrientationAbsolute().w, 1.0f, 1e-5f);
    SwitchAxisControlsMessage(2).executeForEngine();
    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(first)));
    // Scaling follows the node's own axes although the absolute reference is still set.
    EXPECT_NEAR(gizmo->getOrientationAbsolute().z, turned.z, 1e-5f);
    // Back to reference 0 and translation: the next pick has to give the node's axes again, which
    // shows that the absolute setting does not linger.
    ChangeInteractionRefMessage(0).executeForEngine();
    SwitchAxisControlsMessage(0).executeForEngine();
    roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(first)));
    EXPECT_NEAR(gizmo->getOrientationAbsolute().z, turned.z, 1e-5f);
}
