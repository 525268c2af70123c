/*
 * Checks render queues: the order of their entities, who owns the render strategy, the JSON form,
 * and the manager's handling of names and hidden queues. A queue reports the render slots of its
 * entities to its current strategy, so the tests use the length of the strategy's slot list to see
 * what it was told.
 */
#include "SceneFixture.h"

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <string>

using qvGraphics::DefaultRenderStrategy;
using qvGraphics::EntityRenderInfo;
using qvMaths::Vector;

namespace
{
    using RenderQueueTest = SceneFixture;
}

TEST_F(RenderQueueTest, EntitiesKeepTheirOrder)
{
    TestQueue* q = queue();
    TestQueue* other = queue();
    qvGraphics::Entity* e0 = q->addEntity();
    qvGraphics::Entity* e1 = q->addEntity();
    qvGraphics::Entity* e2 = q->addEntity();
    qvGraphics::Entity* foreign = other->addEntity();
    // The entity belongs to another queue, so the call changes neither of them.
    q->eraseEntity(foreign);
    EXPECT_EQ(q->getEntityCount(), 3u);
    EXPECT_EQ(other->getEntityCount(), 1u);
    // The later entity moves down, e2 from index 2 to 1, so the order of the rest is kept.
    q->eraseEntity(e1);
    ASSERT_EQ(q->getEntityCount(), 2u);
    EXPECT_EQ(q->getEntity(0), e0);
    EXPECT_EQ(q->getEntity(1), e2);
    EXPECT_EQ(q->getEntity(2), nullptr);
    q->clearQueue();
    EXPECT_EQ(q->getEntityCount(), 0u);
}

TEST_F(RenderQueueTest, StrategyOwnership)
{
    TestQueue* q = queue();
    qvGraphics::Mesh* m = mesh("m", {"POSITION"});
    place(q, m, nullptr, Vector(0, 0, 1));
    place(q, m, nullptr, Vector(0, 0, 2));
    qvGraphics::RenderStrategy* owned = q->getRenderStrategy();
    // With its own strategy already in place, null changes nothing: the same object stays.
    q->setRenderStrategy(nullptr);
    EXPECT_EQ(q->getRenderStrategy(), owned);

    DefaultRenderStrategy host;
    // A strategy that joins late is told of the slots already in the queue, one for each of the
    // two entities.
    q->setRenderStrategy(&host);
    EXPECT_EQ(q->getRenderStrategy(), &host);
    EXPECT_EQ(host.getSlots().size(), 2u);

    // Replacing a host strategy neither deletes it nor tells it anything.
    q->setRenderStrategy(nullptr);
    ASSERT_NE(q->getRenderStrategy(), &host);
    EXPECT_EQ(static_cast<DefaultRenderStrategy*>(q->getRenderStrategy())->getSlots().size(), 2u);
    EXPECT_EQ(host.getSlots().size(), 2u);
    q->setRenderStrategy(&host);
    // The host still listed its first 2 slots and is told of the same 2 again, which makes 4.
    EXPECT_EQ(host.getSlots().size(), 4u);
    // Destroying entities under a host strategy tells it of every slot.
    q->clearQueue();
    // One entry goes for each destroyed slot: 4 - 2 = 2.
    EXPECT_EQ(host.getSlots().size(), 2u);
    // The host is a local variable and dies with this test, so the queue has to let go of it
    // first.
    q->setRenderStrategy(nullptr);
}

TEST_F(RenderQueueTest, DeclarationsRoundTrip)
{
    TestQueue* q = queue();
    q->setName("q");
    // A false raytraced flag and an empty entity list are left out of the text.
    EXPECT_EQ(exportText(q), "{\n    \"name\": \"q\"\n}");

    mesh("m", {"POSITION"});
    import(q, R"({ "name": "ignored", "raytraced": true, "entities": [
                   { "node": "n", "renderInfo": { "slots": [ { "lods": [ { "mesh": "m" } ] } ] } }, {} ] })");
    // Unlike a node, a queue does not take its name from the declaration.
    EXPECT_EQ(q->getName(), "q");
    EXPECT_TRUE(q->getRaytraced());
    // The empty declaration still makes an entity, but one without a slot, which is why the
    // strategy lists 1 slot for 2 entities.
    ASSERT_EQ(q->getEntityCount(), 2u);
    EXPECT_EQ(q->getEntity(0)->getParentNode(), qvGraphics::NodeManager::getInstance()->get("n"));
    EXPECT_EQ(static_cast<DefaultRenderStrategy*>(q->getRenderStrategy())->getSlots().size(), 1u);

    const std::string text = exportText(q);
    EXPECT_NE(text.find("\"raytraced\": true"), std::string::npos);
    TestQueue* copy = queue();
    // Set by hand because the import will not do it, and the texts compared below include the
    // name.
    copy->setName("q");
    import(copy, text);
    EXPECT_EQ(exportText(copy), text);

    // A raytraced flag that is not a bool is skipped; imported entities are appended.
    import(copy, R"({ "raytraced": 0, "entities": [ {} ] })");
    // The 0 leaves the flag as it was, true from the import before, and the one new entity makes 2
    // + 1 = 3.
    EXPECT_TRUE(copy->getRaytraced());
    EXPECT_EQ(copy->getEntityCount(), 3u);
}

TEST_F(RenderQueueTest, ManagerListsVisibleQueues)
{
    qvGraphics::RenderQueueManager* manager = qvGraphics::RenderQueueManager::getInstance();
    qvGraphics::RenderQueue* fallback = manager->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
    ASSERT_NE(fallback, nullptr);
    // The default queue is found by name, but being hidden it takes up no index, so index 0 is
    // empty until a visible queue exists.
    EXPECT_TRUE(fallback->getHidden());
    EXPECT_EQ(fallback->getName(), "QUENVAR_DEFAULT_RENDER_QUEUE");
    EXPECT_EQ(manager->getByIndex(0), nullptr);

    qvGraphics::RenderQueue* visible = manager->createOrRetrieve("visible");
    EXPECT_EQ(manager->createOrRetrieve("visible"), visible);
    EXPECT_EQ(manager->getByIndex(0), visible);
    EXPECT_EQ(manager->getByIndex(1), nullptr);

    // Renaming a queue that does not exist creates nothing under the new name.
    manager->rename("missing", "other");
    EXPECT_EQ(manager->get("other"), nullptr);
    manager->rename("visible", "seen");
    EXPECT_EQ(manager->get("visible"), nullptr);
    EXPECT_EQ(manager->get("seen"), visible);
    EXPECT_EQ(visible->getName(), "seen");
    manager->erase("seen");
    EXPECT_EQ(manager->get("seen"), nullptr);
}
