/*
 * Follows an entity's render information to the places that must agree with it: the queue, its
 * render strategy, the mesh tracker and the parent node. An entity owns slots, a slot owns levels
 * of detail, and a level pairs a mesh with a shader. Changing any of these on an entity in a queue
 * has to reach the strategy and the tracker at once, because both hold pointers to slots or
 * levels. Render information that belongs to no entity reaches neither.
 */
#include "SceneFixture.h"

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>

#include <string>

using qvGraphics::Entity;
using qvGraphics::EntityRenderInfo;
using qvGraphics::EntityRenderInfoSlot;
using qvGraphics::EntityRenderLodSlot;
using qvGraphics::MeshDataLinkTracker;
using qvMaths::Vector;

namespace
{
    class EntityTest : public SceneFixture
    {
    protected:
        // A null result means that the tracker has no entry for the mesh, which counts as not
        // tracked. The level pointer serves only as a lookup key and is not dereferenced.
        bool tracked(qvGraphics::Mesh* mesh, EntityRenderLodSlot* level)
        {
            const MeshDataLinkTracker::Levels* levels = MeshDataLinkTracker::getInstance()->getLevels(mesh);
            return levels != nullptr && levels->count(level) != 0;
        }

        const qvGraphics::DefaultRenderStrategy* strategyOf(qvGraphics::RenderQueue* q)
        {
            // The cast is unchecked and holds only while the queue uses the default strategy.
            return static_cast<const qvGraphics::DefaultRenderStrategy*>(q->getRenderStrategy());
        }
    };
}

TEST_F(EntityTest, LayoutDefaultShaders)
{
    struct Case
    {
        std::initializer_list<const char*> attributes;
        const char* expected;
    };
    // POSITION is required, and NORMAL and TEXCOORD then pick the variant; a layout without
    // POSITION gets the empty shader. TEXCOORD0 counts as TEXCOORD.
    const Case cases[] = {
        {{"POSITION", "NORMAL", "TEXCOORD"}, "QUENVAR_UV_NORMAL_SHADER"},
        {{"POSITION", "NORMAL"}, "QUENVAR_NORMAL_SHADER"},
        {{"POSITION", "TEXCOORD0"}, "QUENVAR_UV_SHADER"},
        {{"POSITION"}, "QUENVAR_POSITION_SHADER"},
        {{"COLOR"}, "QUENVAR_EMPTY_SHADER"},
    };
    int i = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(i);
        qvGraphics::Mesh* drawn = mesh(("m" + std::to_string(i++)).c_str(), c.attributes);
        qvGraphics::Shader* expected = qvGraphics::ShaderManager::getInstance()->get(c.expected);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(EntityRenderLodSlot::getLayoutDefaultShader(drawn), expected);
        // Without a shader the level takes the layout's default both as the one asked for and as
        // the active one.
        const EntityRenderInfo info(drawn, nullptr);
        ASSERT_EQ(info.getSlots().size(), 1u);
        const EntityRenderLodSlot* level = info.getSlot(0)->getLod(0);
        EXPECT_EQ(level->getShader(), expected);
        EXPECT_EQ(level->getActiveShader(), expected);
        EXPECT_EQ(level->getQualityMetric(), 0.0f);
    }
    EXPECT_EQ(EntityRenderLodSlot::getLayoutDefaultShader(nullptr), m_empty);
}

TEST_F(EntityTest, CompatibilityAndLayoutChanges)
{
    qvTestSupport::NullShader* textured = shader("textured", {"POSITION", "TEXCOORD"});
    qvTestSupport::NullMesh* plain = mesh("plain", {"POSITION", "NORMAL"});
    TestQueue* q = queue();
    Entity* entity = place(q, plain, textured, Vector(0, 0, 0));
    EntityRenderLodSlot* level = entity->getRenderInfo().getSlot(0)->getLod(0);
    // A level remembers the shader asked for apart from the one it draws with. The mesh has no
    // TEXCOORD, so the default for its layout is active until the mesh can feed the requested
    // shader.
    EXPECT_EQ(level->getShader(), textured);
    EXPECT_EQ(level->getActiveShader(), m_normal);

    // The mesh reloads with texture coordinates: the shader asked for becomes active and the queue hears.
    plain->setAttributes({"POSITION", "TEXCOORD"});
    // Cleared after the setup, so that the single call counted below comes from the reload.
    q->shaderCalls.clear();
    plain->load();
    EXPECT_EQ(level->getActiveShader(), textured);
    ASSERT_EQ(q->shaderCalls.size(), 1u);
    EXPECT_EQ(q->shaderCalls[0].first, m_normal);
    EXPECT_EQ(q->shaderCalls[0].second, textured);

    // An instance slot with the missing semantic satisfies the input.
    plain->setAttributes({"POSITION"});
    EXPECT_FALSE(level->isCompatibleWith(textured));
    auto* perInstance = new qvGraphics::ShaderInstanceCustomDummySlot();
    perInstance->setSemanticName("TEXCOORD");
    textured->addInstanceMemorySlot()->setAsCustom(perInstance);
    EXPECT_TRUE(level->isCompatibleWith(textured));
    EXPECT_FALSE(level->isCompatibleWith(nullptr));
    EXPECT_FALSE(level->isCompatibleWith(qvGraphics::ShaderManager::getInstance()->createOrRetrieve("bare")));

    // A null shader keeps a compatible user shader and makes it the one asked for.
    level->setShader(nullptr);
    EXPECT_EQ(level->getActiveShader(), textured);
    EXPECT_EQ(level->getShader(), textured);
}

TEST_F(EntityTest, NodesAndEntitiesStayConsistent)
{
    TestQueue* q = queue();
    Entity* entity = q->addEntity();
    qvGraphics::Node* a = node("a");
    qvGraphics::Node* b = node("b");
    entity->setParentNode(a);
    // An entity has one parent at most, so taking a new one has to remove it from the old node's
    // list, and the queue is told the previous node.
    entity->setParentNode(b);
    EXPECT_EQ(entity->getParentNode(), b);
    EXPECT_EQ(a->getTrackedEntityCount(), 0u);
    EXPECT_EQ(b->getTrackedEntityCount(), 1u);
    EXPECT_EQ(q->nodeCalls.back().previous, a);
    entity->setParentNode(b);
    EXPECT_EQ(b->getTrackedEntityCount(), 1u);

    // The same link made and broken from the node's side; the entity's parent and both counts have
    // to follow.
    a->addEntityToTrack(entity);
    EXPECT_EQ(entity->getParentNode(), a);
    EXPECT_EQ(b->getTrackedEntityCount(), 0u);
    a->stopEntityTracking(entity);
    EXPECT_EQ(entity->getParentNode(), nullptr);
    EXPECT_EQ(a->getTrackedEntityCount(), 0u);

    // Moving a node marks its entities' levels dirty; a detached entity hears nothing.
    entity->setRenderInfo(EntityRenderInfo(mesh("m", {"POSITION"}), nullptr));
    EntityRenderLodSlot* level = entity->getRenderInfo().getSlot(0)->getLod(0);
    entity->setParentNode(a);
    // Reading the transform and the bounds first clears what the attachment left dirty, so the
    // flag seen below can only come from the move.
    a->getAbsoluteTransform();
    level->getBounds();
    a->setPositionRelative(Vector(10, 0, 0));
    EXPECT_TRUE(level->getDirtyNodeTransform());
    // Reading the bounds applies the pending transform and clears the flag, which is why the flag
    // is checked before and after.
    EXPECT_FLOAT_EQ(level->getBounds().getTransformedCenter().x, 10.0f);
    EXPECT_FALSE(level->getDirtyNodeTransform());
    entity->setParentNode(nullptr);
    a->getAbsoluteTransform();
    a->setPositionRelative(Vector(20, 0, 0));
    EXPECT_FALSE(level->getDirtyNodeTransform());

    // Destroying a node leaves its entity detached and in its queue.
    entity->setParentNode(b);
    qvGraphics::NodeManager::getInstance()->erase("b");
    EXPECT_EQ(entity->getParentNode(), nullptr);
    EXPECT_EQ(q->getEntity(0), entity);
}

TEST_F(EntityTest, RenderInfoReplacementTellsQueueAndStrategy)
{
    TestQueue* q = queue();
    qvGraphics::Mesh* m = mesh("m", {"POSITION"});
    Entity* entity = q->addEntity();
    entity->setRenderInfo(EntityRenderInfo(m, nullptr));
    EXPECT_EQ(strategyOf(q)->getSlots().size(), 1u);

    EntityRenderInfo two(m, nullptr);
    two.addSlot(EntityRenderInfoSlot(m, m_position));
    entity->setRenderInfo(two);
    ASSERT_EQ(q->infoSlotCounts.size(), 2u);
    // Each pair holds the slot counts before and after the replacement: from one slot to two.
    EXPECT_EQ(q->infoSlotCounts[1], (std::pair<size_t, size_t>(1, 2)));
    ASSERT_EQ(strategyOf(q)->getSlots().size(), 2u);
    // The argument is left as it was and linked to nothing.
    EXPECT_EQ(two.getSlots().size(), 2u);
    EXPECT_EQ(two.getSlot(0)->getParentEntity(), nullptr);

    // Assigning into the entity's information takes the same road, by copy and by move.
    entity->getRenderInfo() = EntityRenderInfo(m, nullptr);
    EXPECT_EQ(strategyOf(q)->getSlots().size(), 1u);
    // The strategy has to point at the entity's own slot; one belonging to the temporary on the
    // right-hand side would dangle after the statement.
    EXPECT_EQ(strategyOf(q)->getSlots()[0].slot, entity->getRenderInfo().getSlot(0));
    entity->getRenderInfo() = two;
    EXPECT_EQ(strategyOf(q)->getSlots().size(), 2u);
    EXPECT_EQ(strategyOf(q)->getSlots()[1].slot, entity->getRenderInfo().getSlot(1));

    // An index past the end is ignored, so both slots stay.
    entity->getRenderInfo().eraseSlot(5);
    EXPECT_EQ(entity->getRenderInfo().getSlots().size(), 2u);
    entity->getRenderInfo().eraseSlot(0);
    EXPECT_EQ(strategyOf(q)->getSlots().size(), 1u);

    // Free information tells no strategy.
    EntityRenderInfo free;
    free.addSlot(EntityRenderInfoSlot(m, nullptr));
    EXPECT_EQ(strategyOf(q)->getSlots().size(), 1u);
}

TEST_F(EntityTest, MeshTrackerFollowsLevels)
{
    TestQueue* q = queue();
    qvGraphics::Mesh* m = mesh("m", {"POSITION"});
    qvGraphics::Mesh* other = mesh("other", {"POSITION"});
    Entity* entity = q->addEntity();
    EntityRenderInfo info(m, nullptr);
    // Zero bounds until the information belongs to an entity.
    EXPECT_EQ(info.getSlot(0)->getLod(0)->getBounds().getAxisAlignedSides(), Vector());
    entity->setRenderInfo(info);
    EntityRenderLodSlot* level = entity->getRenderInfo().getSlot(0)->getLod(0);
    EXPECT_TRUE(tracked(m, level));
    // setRenderInfo copies, so the entity's level is tracked while the one in the local
    // information is not.
    EXPECT_FALSE(tracked(m, info.getSlot(0)->getLod(0)));
    EXPECT_EQ(level->getBounds().getAxisAlignedSides(), Vector(2, 2, 2, 0));

    level->setMesh(other);
    EXPECT_FALSE(tracked(m, level));
    EXPECT_TRUE(tracked(other, level));

    // A mesh going away leaves no level pointing at it.
    MeshDataLinkTracker::getInstance()->meshErased(other);
    EXPECT_EQ(level->getMesh(), nullptr);
    EXPECT_EQ(MeshDataLinkTracker::getInstance()->getLevels(other), nullptr);

    level->setMesh(m);
    // The level goes with its entity, so from here on its pointer is good only as a key for the
    // tracker lookup.
    q->eraseEntity(entity);
    EXPECT_FALSE(tracked(m, level));
    EXPECT_EQ(q->getEntityCount(), 0u);
}

TEST_F(EntityTest, DeclarationsRoundTrip)
{
    TestQueue* q = queue();
    q->setName("queue");
    Entity* entity = q->addEntity();
    EXPECT_EQ(exportText(entity), "{\n    \"renderQueue\": \"queue\",\n    \"renderInfo\": {\n        \"slots\": []\n    }\n}");

    import(entity, R"({ "node": "n", "renderInfo": { "slots": [ { "lods": [ { "mesh": "m", "qualityMetric": 2 } ] } ] } })");
    // The test made neither a node "n" nor a mesh "m"; the import creates them from the names in
    // the text.
    ASSERT_NE(qvGraphics::NodeManager::getInstance()->get("n"), nullptr);
    EXPECT_EQ(entity->getParentNode(), qvGraphics::NodeManager::getInstance()->get("n"));
    qvGraphics::Mesh* m = qvGraphics::MeshManager::getInstance()->get("m");
    ASSERT_NE(m, nullptr);
    EntityRenderLodSlot* level = entity->getRenderInfo().getSlot(0)->getLod(0);
    EXPECT_EQ(level->getMesh(), m);
    // The text holds the integer 2, which is accepted for this float value.
    EXPECT_FLOAT_EQ(level->getQualityMetric(), 2.0f);
    EXPECT_TRUE(tracked(m, level));
    EXPECT_EQ(strategyOf(q)->getSlots().size(), 1u);

    const std::string text = exportText(entity);
    TestQueue* copyQueue = queue();
    // The queue's name is part of the exported text, so the second queue needs the same name for
    // the two texts to match.
    copyQueue->setName("queue");
    Entity* copy = copyQueue->addEntity();
    import(copy, text.c_str());
    EXPECT_EQ(exportText(copy), text);

    // A level without a mesh leaves the "mesh" entry out and names the position shader.
    EntityRenderLodSlot bare;
    EXPECT_EQ(exportText(&bare), "{\n    \"shader\": \"QUENVAR_POSITION_SHADER\",\n    \"qualityMetric\": 0.0\n}");
}
