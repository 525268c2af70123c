// The node and entity messages, both sides run on the test's thread: the engine objects they change, the
// registry, the mirror and the log lines of their replies.

#include "GraphTestSupport.h"

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/graph/EntityDescriptionMessages.h>
#include <qvEditor/graph/RenderComplexityMessage.h>

#include <QuenvarCalverin/Material.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>

using namespace qvEditorTests;
using namespace qvEditor;

namespace
{
    // shader() asks for these names with get and not with createOrRetrieve, so they have to exist
    // before a test uses them.
    constexpr const char* SCENE_SHADER = "EDITOR_AXIS_SHADER_TRANSLATION";
    constexpr const char* OTHER_SCENE_SHADER = "EDITOR_AXIS_SHADER_ROTATION";

    // Each test starts with one node and one entity under it, made through the same messages as in
    // the editor. The entity has no render slot yet, and its id is 4, because the gizmo's handles
    // hold 1 to 3.
    class GraphMessagesTest : public GraphEditorTest
    {
    protected:
        void SetUp() override
        {
            GraphEditorTest::SetUp();
            nodeId = createNode();
            entityId = createEntity(nodeId);
        }

        qvGraphics::Mesh* mesh(const char* name) { return qvGraphics::MeshManager::getInstance()->createOrRetrieve(name); }
        qvGraphics::Shader* shader(const char* name) { return qvGraphics::ShaderManager::getInstance()->get(name); }
        qvGraphics::EntityRenderLodSlot* firstLod(int32_t id)
        {
            // Null for an entity without slots as well as for a first slot without lods, so tests
            // assert on it before they read a mesh or shader through it.
            qvGraphics::EntityRenderInfoSlot* slot = entity(id)->getRenderInfo().getSlot(0);
            return slot != nullptr ? slot->getLod(0) : nullptr;
        }
        GraphElementUiData* element(int32_t id) { return tracker()->find(id); }

        int32_t nodeId = 0;
        int32_t entityId = 0;
    };
}

TEST_F(GraphMessagesTest, ACreatedEntityIsInTheDefaultQueueUnderItsNodeWithAnEntityElementUnderTheNodesElement)
{
    qvGraphics::Entity* made = entity(entityId);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(text(made->getRenderQueue()->getName()), text(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE));
    EXPECT_EQ(made->getParentNode(), node(nodeId));
    GraphElementUiData* nodeElement = element(nodeId);
    GraphElementUiData* entityElement = element(entityId);
    ASSERT_NE(entityElement, nullptr);
    EXPECT_EQ(entityElement->kind, GraphElementUiData::ENTITY);
    EXPECT_EQ(text(entityElement->name), "Entity");
    ASSERT_NE(entityElement->simpleRender, nullptr);
    EXPECT_EQ(entityElement->parent, nodeElement);
    // Compares the whole list, so a doubled entry would fail as well as a missing one.
    EXPECT_EQ(nodeElement->children, std::vector<GraphElementUiData*>{entityElement});
    EXPECT_EQ(nodeElement->kind, GraphElementUiData::NODE);
    EXPECT_EQ(text(nodeElement->name), text(node(nodeId)->getName()));
    // The registry leads from the engine's entity to the UI's element, which ties the two sides
    // together in the direction the id does not cover.
    EXPECT_EQ(graph()->getElement(made), entityElement);

    // A node under a node: parented on both sides.
    const int32_t child = createNode(nodeId);
    EXPECT_EQ(node(child)->getParentNode(), node(nodeId));
    EXPECT_EQ(element(child)->parent, nodeElement);
    // The entity from the set-up and the new node share one list of children.
    EXPECT_EQ(nodeElement->children.size(), 2u);
}

TEST_F(GraphMessagesTest, TheMeshNoneClearsSlotZeroAndAMeshOnAnEmptyEntityMakesSlotZeroAndLodZero)
{
    // The starting point matters: with no slot at all, the assignment below has to make both slot
    // 0 and its lod 0 before it can set the mesh.
    ASSERT_EQ(entity(entityId)->getRenderInfo().getSlots().size(), 0u);
    // The mesh is made first because the message carries only a name, and a name without a mesh is
    // refused.
    qvGraphics::Mesh* cube = mesh("cube");
    roundTrip(std::make_unique<SetEntityMeshMessage>("cube", entityId));
    ASSERT_NE(firstLod(entityId), nullptr);
    EXPECT_EQ(firstLod(entityId)->getMesh(), cube);
    EXPECT_EQ(text(element(entityId)->simpleRender->meshName), "cube");

    // "-" is the name that stands for no mesh. It clears the mesh but leaves slot and lod in
    // place, which is why firstLod can be read without a check on the next line. The element shows
    // the "-" itself, and the reply logs it like any other assignment.
    roundTrip(std::make_unique<SetEntityMeshMessage>("-", entityId));
    EXPECT_EQ(firstLod(entityId)->getMesh(), nullptr);
    EXPECT_EQ(text(element(entityId)->simpleRender->meshName), "-");
    EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Assigned mesh : cube", "[Editor] Assigned mesh : -"}));
}

TEST_F(GraphMessagesTest, UnusableNamesLeaveEntityAndElementAsTheyWereWithTheirOwnLine)
{
    mesh("cube");
    roundTrip(std::make_unique<SetEntityMeshMessage>("cube", entityId));
    roundTrip(std::make_unique<SetEntityShaderPipelineMessage>(SCENE_SHADER, entityId));
    // Drops the lines of the two assignments above, so the history compared below holds the
    // refusals alone.
    qvEditor::EditorLogger::kill();
    // Both names exist but cannot be used: a shader without a linked program and a material that
    // was not loaded. "missing" below covers the name that does not exist at all.
    qvGraphics::ShaderManager::getInstance()->createOrRetrieve("noProgram");
    qvCalverin::MaterialManager::getInstance()->createOrRetrieve("unloaded", qvCalverin::PBS);

    roundTrip(std::make_unique<SetEntityMeshMessage>("x", entityId));
    roundTrip(std::make_unique<SetEntityShaderPipelineMessage>("noProgram", entityId));
    roundTrip(std::make_unique<SetEntityMaterialMessage>("unloaded", entityId));
    roundTrip(std::make_unique<SetEntityMaterialMessage>("missing", entityId));
    // The same shader was accepted for the pipeline above. Here it is refused for its role and not
    // for its name.
    roundTrip(std::make_unique<SetEntityShaderRaytracingMessage>(SCENE_SHADER, entityId));

    // Shared by three of the five lines. A material is refused with the shader's wording, whether
    // it is unloaded or unknown.
    const std::string sceneRefusal = "' is not found, or usable as a scene shader. Check linked program. Aborting.";
    EXPECT_EQ(history(), (std::vector<std::string>{
                             "[Editor] Can't assign mesh because 'x' is not found. Aborting.",
                             "[Editor] Can't assign shader because 'noProgram" + sceneRefusal,
                             "[Editor] Can't assign shader because 'unloaded" + sceneRefusal,
                             "[Editor] Can't assign shader because 'missing" + sceneRefusal,
                             std::string("[Editor] Can't assign shader because '") + SCENE_SHADER +
                                 "' is not found, or usable as a raytracing shader. Check linked program. Aborting.",
                         }));
    // From here on the values set before the refusals must still stand, on the engine's entity and
    // on its element alike.
    EXPECT_EQ(text(firstLod(entityId)->getMesh()->getResourceName()), "cube");
    EXPECT_EQ(firstLod(entityId)->getShader(), shader(SCENE_SHADER));
    EXPECT_EQ(firstLod(entityId)->getRaytracingShader(), nullptr);
    EXPECT_EQ(text(element(entityId)->simpleRender->meshName), "cube");
    EXPECT_EQ(text(element(entityId)->simpleRender->shaderName), SCENE_SHADER);
}

// The reply names the material, as the user typed it, where the shader's name would be.
TEST_F(GraphMessagesTest, AMaterialReplyShowsTheMaterialsNameAndAFullModeElementKeepsItsDescription)
{
    // Only the UI half runs, on a message that never went to the engine, so no material called
    // "gold" has to exist.
    SetEntityMaterialMessage reply("gold", entityId);
    reply.executeForUi();
    EXPECT_EQ(text(element(entityId)->simpleRender->shaderName), "gold");
    EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Assigned material : gold"});

    // An element without simpleRender stands for one shown in full mode. The reply must not make a
    // simple description for it, yet it still logs its line.
    element(entityId)->simpleRender.reset();
    SetEntityShaderPipelineMessage pipeline(SCENE_SHADER, entityId);
    pipeline.executeForUi();
    EXPECT_EQ(element(entityId)->simpleRender, nullptr);
    EXPECT_EQ(history().back(), std::string("[Editor] Assigned shader : ") + SCENE_SHADER);
}

TEST_F(GraphMessagesTest, SwitchingComplexityKeepsOnlySlotZeroLodZeroEitherWay)
{
    qvGraphics::Mesh* cube = mesh("cube");
    qvGraphics::Mesh* sphere = mesh("sphere");
    // Two slots, the first with two lods. Only the cube with the first shader, at slot 0 and lod
    // 0, may survive the switch; the sphere and the other shader mark whatever should have gone.
    qvGraphics::EntityRenderInfo info(cube, shader(SCENE_SHADER));
    info.addSlot(qvGraphics::EntityRenderInfoSlot(sphere, shader(OTHER_SCENE_SHADER)));
    info.getSlot(0)->addLod(qvGraphics::EntityRenderLodSlot(sphere, shader(OTHER_SCENE_SHADER)));
    entity(entityId)->setRenderInfo(info);

    roundTrip(std::make_unique<SetEntityRenderComplexityMessage>(entityId, true));
    const qvGraphics::EntityRenderInfo& simple = entity(entityId)->getRenderInfo();
    ASSERT_EQ(simple.getSlots().size(), 1u);
    ASSERT_EQ(simple.getSlot(0)->getLods().size(), 1u);
    EXPECT_EQ(firstLod(entityId)->getMesh(), cube);
    EXPECT_EQ(firstLod(entityId)->getShader(), shader(SCENE_SHADER));
    // The element is changed in place by both switches, so this pointer stays good for the second
    // half of the test.
    GraphElementUiData* shown = element(entityId);
    ASSERT_NE(shown->simpleRender, nullptr);
    EXPECT_EQ(shown->renderGroups, nullptr);
    EXPECT_EQ(text(shown->simpleRender->meshName), "cube");
    EXPECT_EQ(text(shown->simpleRender->shaderName), SCENE_SHADER);

    roundTrip(std::make_unique<SetEntityRenderComplexityMessage>(entityId, false));
    EXPECT_EQ(shown->simpleRender, nullptr);
    ASSERT_NE(shown->renderGroups, nullptr);
    // Switching back does not bring the dropped slots and lods back: one group with one lod is
    // what the simple form had left.
    ASSERT_EQ(shown->renderGroups->size(), 1u);
    ASSERT_EQ(shown->renderGroups->front().size(), 1u);
    EXPECT_EQ(text(shown->renderGroups->front().front().meshName), "cube");
    EXPECT_EQ(history(), (std::vector<std::string>{"[Editor] Switched entity's render complexity to simple.",
                                                   "[Editor] Switched entity's render complexity to complex."}));
}

TEST_F(GraphMessagesTest, AnEntityWithoutLodKeepsItsRenderInfoAndGetsAnEmptyDescription)
{
    // A slot without lods has nothing at lod 0 that a switch could keep, so the entity's own
    // render info has to stay as it is.
    qvGraphics::EntityRenderInfo info;
    info.addSlot(qvGraphics::EntityRenderInfoSlot());
    entity(entityId)->setRenderInfo(info);
    roundTrip(std::make_unique<SetEntityRenderComplexityMessage>(entityId, true));
    EXPECT_EQ(entity(entityId)->getRenderInfo().getSlots().size(), 1u);
    // The description is still made, with empty names, because its presence is what marks the
    // element as simple.
    ASSERT_NE(element(entityId)->simpleRender, nullptr);
    EXPECT_EQ(text(element(entityId)->simpleRender->meshName), "");
    roundTrip(std::make_unique<SetEntityRenderComplexityMessage>(entityId, false));
    ASSERT_NE(element(entityId)->renderGroups, nullptr);
    // The engine still has its slot, but without a lod it adds no group. The list is present and
    // empty rather than null.
    EXPECT_TRUE(element(entityId)->renderGroups->empty());
}

TEST_F(GraphMessagesTest, ANodeUpdateSetsTheNodeOfItsIdAndTheRightElementsSnapshot)
{
    const qvMaths::Vector position(1.0f, 2.0f, 3.0f, 1.0f);
    // The check below compares with this quaternion's own y, so it does not depend on how the
    // constructor turns the vector and number into components.
    const qvMaths::Quaternion orientation(qvMaths::Vector(0.0f, 1.0f, 0.0f, 0.0f), 0.5f);
    const qvMaths::Vector scale(2.0f, 3.0f, 4.0f, 0.0f);

    // An id the graph manager does not know: nothing moves, nothing comes back.
    listener.events.clear();
    roundTrip(std::make_unique<UpdateNodeMessage>(12345, position, orientation, scale));
    EXPECT_NEAR(node(nodeId)->getPositionAbsolute().x, 0.0f, 1e-6f);
    EXPECT_TRUE(listener.events.empty());

    // Whatever the engine has selected (here nothing), the node of the id is the one moved.
    graph()->selectById(0);
    // Sent for the entity element: the snapshot is its parent node element's.
    roundTrip(std::make_unique<UpdateNodeMessage>(entityId, position, orientation, scale));
    qvGraphics::Node* moved = node(nodeId);
    EXPECT_NEAR(moved->getPositionAbsolute().x, 1.0f, 1e-5f);
    EXPECT_NEAR(moved->getPositionAbsolute().z, 3.0f, 1e-5f);
    EXPECT_NEAR(moved->getScaleAbsolute().y, 3.0f, 1e-5f);
    EXPECT_NEAR(moved->getOrientationAbsolute().y, orientation.y, 1e-5f);
    // The snapshot belongs to the node's element although the message was sent with the entity's
    // id, since an entity takes its placement from its parent node.
    ASSERT_NE(element(nodeId)->transform, nullptr);
    EXPECT_NEAR(element(nodeId)->transform->positionAbsolute.y, 2.0f, 1e-5f);
    EXPECT_NEAR(element(nodeId)->transform->scaleRelative.z, 4.0f, 1e-5f);
    // The listeners hear the id the message was sent for, the entity's, and not that of the node
    // whose snapshot changed.
    EXPECT_EQ(listener.events, std::vector<std::string>{"updated " + std::to_string(entityId)});

    // For a node element, its own; an id without element tells nobody.
    roundTrip(std::make_unique<UpdateNodeMessage>(nodeId, qvMaths::Vector(5.0f, 0.0f, 0.0f, 1.0f), orientation, scale));
    EXPECT_NEAR(element(nodeId)->transform->positionAbsolute.x, 5.0f, 1e-5f);
    // Builds the reply straight from the node and runs only its UI half. The two events counted
    // next are the updates for the entity and for the node; this reply adds none.
    UpdateNodeMessage::replyFor(12345, *moved)->executeForUi();
    EXPECT_EQ(listener.events.size(), 2u);
}

TEST_F(GraphMessagesTest, ErasingTheSelectedEntityClearsSelectionAndGizmoInEveryViewAndItsElement)
{
    EngineWindowPickingData picking;
    picking.viewName = "V";
    // Has to come before axisPickingNode and commandNode are used, as both are read through this
    // object below.
    ASSERT_TRUE(picking.fillPickingCompositor());
    auto* window = static_cast<qvWinUi::Window*>(
        qvGraphics::MainSystem::getInstance()->getUiSystem()->getComponentManager()->createOrRetrieve("V_ENGINE", qvWinUi::WINDOW));
    EngineHandler::getInstance()->registerWindow(window);
    EngineHandler::getInstance()->setPickingData(0, &picking);
    // Both nodes are switched on by hand, so finding them inactive afterwards shows that the erase
    // turned them off.
    picking.axisPickingNode->setActive(true);
    picking.commandNode->setActive(true);
    // Selecting an entity also selects its parent node, so the erase has two selections to clear.
    graph()->selectById(uint32_t(entityId));

    // Taken before the erase, because afterwards there is no entity left to ask for its queue.
    qvGraphics::RenderQueue* queue = entity(entityId)->getRenderQueue();
    const unsigned int before = queue->getEntityCount();
    roundTrip(std::make_unique<EraseEntityMessage>(entityId));
    EXPECT_EQ(graph()->selectedEntity, nullptr);
    EXPECT_EQ(graph()->selectedNode, nullptr);
    EXPECT_FALSE(picking.axisPickingNode->getActive());
    EXPECT_FALSE(picking.commandNode->getActive());
    EXPECT_EQ(queue->getEntityCount(), before - 1);
    EXPECT_EQ(entity(entityId), nullptr);
    EXPECT_EQ(element(entityId), nullptr);
    EXPECT_TRUE(element(nodeId)->children.empty());

    // A second erase and a late edit of the same id reach nothing.
    qvEditor::EditorLogger::kill();
    roundTrip(std::make_unique<EraseEntityMessage>(entityId));
    roundTrip(std::make_unique<SetEntityMeshMessage>("-", entityId));
    // The printed 4 is entityId, the first id after the gizmo's three handles. Adding another
    // handle would shift it and break these two lines.
    EXPECT_EQ(history(), (std::vector<std::string>{
                             "[Editor] Can't erase the entity because entity 4 no longer exists. Ignored.",
                             "[Editor] Can't change the entity's description because entity 4 no longer exists. Ignored."}));
    // An id that names nothing any more selects nothing, so an old id held by the UI cannot bring
    // the entity back.
    graph()->selectById(uint32_t(entityId));
    EXPECT_EQ(graph()->selectedEntity, nullptr);
}

TEST_F(GraphMessagesTest, ErasingANodeErasesItsWholeSubtreeEntitiesFirst)
{
    // Under nodeId there are now two entities and a child node with an entity of its own. The
    // second root node with its entity is the control that must survive.
    const int32_t second = createEntity(nodeId);
    const int32_t child = createNode(nodeId);
    const int32_t grandChildEntity = createEntity(child);
    const int32_t other = createNode();
    const int32_t otherEntity = createEntity(other);
    qvGraphics::RenderQueue* queue = entity(entityId)->getRenderQueue();
    const unsigned int before = queue->getEntityCount();
    // A copy is needed: the node that owns the name is gone by the time the name is looked up
    // again.
    const qvMemory::String childName(node(child)->getName());
    listener.events.clear();

    roundTrip(std::make_unique<EraseNodeMessage>(nodeId));
    // Three entities leave the queue: the two directly under the node and the one under its child.
    EXPECT_EQ(queue->getEntityCount(), before - 3);
    for (int32_t gone : {entityId, second, grandChildEntity})
    {
        EXPECT_EQ(entity(gone), nullptr) << gone;
        EXPECT_EQ(element(gone), nullptr) << gone;
    }
    for (int32_t gone : {nodeId, child})
    {
        EXPECT_EQ(node(gone), nullptr) << gone;
        EXPECT_EQ(element(gone), nullptr) << gone;
    }
    // The engine's own node manager must have let go of the node too, and not just the editor's
    // registry of ids.
    EXPECT_EQ(qvGraphics::NodeManager::getInstance()->get(childName), nullptr);
    // The order is part of the contract: the entities of the whole subtree first, then the nodes
    // from the inside out, so an element is reported before the parent that holds it.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"erased " + std::to_string(entityId),
                                                         "erased " + std::to_string(second),
                                                         "erased " + std::to_string(grandChildEntity),
                                                         "erased " + std::to_string(child),
                                                         "erased " + std::to_string(nodeId)}));
    EXPECT_NE(entity(otherEntity), nullptr);
    EXPECT_EQ(element(otherEntity)->parent, element(other));
}

TEST_F(GraphMessagesTest, ChangingTheRenderQueueMovesTheEntityWithItsIdElementAndSelection)
{
    qvGraphics::RenderQueue* target = qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve("overlay");
    qvGraphics::RenderQueue* source = entity(entityId)->getRenderQueue();
    qvGraphics::Mesh* cube = mesh("cube");
    entity(entityId)->setRenderInfo(qvGraphics::EntityRenderInfo(cube, shader(SCENE_SHADER)));
    // Kept only to compare addresses. The move makes a new Entity for the target queue, so this
    // one must not be read through afterwards.
    qvGraphics::Entity* former = entity(entityId);
    const unsigned int sourceCount = source->getEntityCount();
    graph()->selectById(uint32_t(entityId));

    roundTrip(std::make_unique<ChangeEntityRenderQueueMessage>("overlay", entityId));
    // Fetched again by id, the one handle on the entity that lasts through the move.
    qvGraphics::Entity* moved = entity(entityId);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, former);
    EXPECT_EQ(moved->getRenderQueue(), target);
    // The target queue was made for this test, so a count of 1 is the moved entity and nothing
    // else.
    EXPECT_EQ(target->getEntityCount(), 1u);
    EXPECT_EQ(source->getEntityCount(), sourceCount - 1);
    EXPECT_EQ(moved->getParentNode(), node(nodeId));
    EXPECT_EQ(firstLod(entityId)->getMesh(), cube);
    // Element and selection were tied to the former object, so both have to be moved over to the
    // new one.
    EXPECT_EQ(graph()->getElement(moved), element(entityId));
    EXPECT_EQ(graph()->selectedEntity, moved);
    EXPECT_EQ(history(), std::vector<std::string>{"[Editor] Assigned render queue : overlay"});
}
