// The UI-side mirror of the scene (elements, their descriptions and their tracker) and the graphics-side
// registry of ids.

#include "GraphTestSupport.h"

#include <qvEditor/graph/GraphElementUiData.h>

#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <algorithm>

using namespace qvEditorTests;
using qvEditor::GraphElementUiData;
using qvEditor::GraphElementUiDataTracker;
using qvEditor::GraphManager;

namespace
{
    // A bare element with just an id, enough for the tracker, which stores and finds elements by
    // it.
    std::unique_ptr<GraphElementUiData> element(int32_t id)
    {
        auto made = std::make_unique<GraphElementUiData>();
        made->id = id;
        return made;
    }

    // The tracker is shared by the whole program, so it is killed after each test and the next one
    // starts with an empty instance. TearDown runs before the listeners, which are members here,
    // are destroyed, so the tracker does not outlive them.
    class GraphTrackerTest : public ::testing::Test
    {
    protected:
        void TearDown() override { GraphElementUiDataTracker::kill(); }
        GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstance();
        RecordingGraphListener first;
        RecordingGraphListener second;
    };
}

TEST_F(GraphTrackerTest, AnUnknownIdIsFoundAsNullAndItsEraseTellsNobody)
{
    tracker->addListener(&first);
    tracker->add(element(4));
    EXPECT_EQ(tracker->find(5), nullptr);
    // Erasing an id that is not stored must stay silent: the event list still holds only the add.
    tracker->erase(5);
    EXPECT_EQ(first.events, std::vector<std::string>{"added 4"});
    tracker->erase(4);
    EXPECT_EQ(first.events, (std::vector<std::string>{"added 4", "erased 4"}));
    EXPECT_EQ(tracker->find(4), nullptr);
}

TEST_F(GraphTrackerTest, AListenerAddedOverStoredElementsHearsOfEachOnce)
{
    tracker->add(element(4));
    // One id from each range: 4 is an entity's and -65535 the first node's.
    tracker->add(element(-65535));
    tracker->addListener(&first);
    std::vector<std::string> events = first.events;
    // The order in which stored elements are reported is not fixed, so the events are sorted. "-"
    // sorts before the digits, which puts the node first.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"added -65535", "added 4"}));
    tracker->removeListener(&first);
    tracker->add(element(5));
    // Still the two from before: once removed, the listener does not hear of element 5.
    EXPECT_EQ(first.events.size(), 2u);
}

TEST_F(GraphTrackerTest, ClearTellsEveryListenerOnceEvenWhenEmptyAndLaterElementsAreStored)
{
    tracker->addListener(&first);
    tracker->addListener(&second);
    tracker->clear();
    EXPECT_EQ(first.events, std::vector<std::string>{"cleared"});
    EXPECT_EQ(second.events, std::vector<std::string>{"cleared"});
    tracker->add(element(7));
    tracker->clear();
    EXPECT_EQ(tracker->getCount(), 0u);
    EXPECT_EQ(first.events, (std::vector<std::string>{"cleared", "added 7", "cleared"}));
    tracker->add(element(8));
    EXPECT_NE(tracker->find(8), nullptr);
}

// Ids are never reused; a faulty second add keeps the element already there.
TEST_F(GraphTrackerTest, ASecondElementUnderAnIdKeepsTheFirst)
{
    auto kept = element(4);
    // The address is taken before the move, since the tracker owns the element afterwards.
    GraphElementUiData* stored = kept.get();
    tracker->add(std::move(kept));
    tracker->add(element(4));
    EXPECT_EQ(tracker->find(4), stored);
    EXPECT_EQ(tracker->getCount(), 1u);
}

TEST(GraphElementDescriptions, NoLodGivesEmptyNamesAndQualityOneAndAnEmptySlotListGivesAnEmptyGroupList)
{
    qvEditor::RenderLodUiData lod;
    // Values that are plainly wrong are put in first, so the empty name and the 1.0 show that the
    // fill overwrote them and did not just leave defaults.
    lod.meshName = "stale";
    lod.qualityMetric = 0.25f;
    lod.fillFromEngine(nullptr);
    EXPECT_EQ(text(lod.meshName), "");
    EXPECT_EQ(lod.qualityMetric, 1.0f);

    qvEditor::SimpleRenderUiData simple;
    simple.meshName = "stale";
    simple.fillFromEngine(qvGraphics::EntityRenderLodSlot());
    EXPECT_EQ(text(simple.meshName), "");
    EXPECT_EQ(text(simple.shaderName), "");
    EXPECT_EQ(text(simple.raytracingShaderName), "");

    GraphElementUiData entity;
    entity.simpleRender = std::make_unique<qvEditor::SimpleRenderUiData>();
    entity.setComplexRenderInfo(qvGraphics::EntityRenderInfo());
    // An element holds one of the two descriptions at a time, so setting the full one drops the
    // simple one. The group list must exist even when it is empty, as null would mean there is no
    // full description.
    EXPECT_EQ(entity.simpleRender, nullptr);
    ASSERT_NE(entity.renderGroups, nullptr);
    EXPECT_TRUE(entity.renderGroups->empty());
}

namespace
{
    class GraphIdsTest : public GraphEditorTest
    {
    };
}

TEST_F(GraphIdsTest, SceneEntitiesStartAfterTheHandlesAndNodeIdsCountFromTheNodeBase)
{
    for (uint32_t handle = 1; handle <= 3; ++handle)
    {
        ASSERT_NE(graph()->getEntity(handle), nullptr);
        EXPECT_EQ(text(graph()->getEntity(handle)->getRenderQueue()->getName()), "EDITOR_AXIS_CONTROL");
    }
    const int32_t first = createNode();
    const int32_t second = createNode();
    // As a signed 32-bit number, 0xFFFF0000 + 1 = 4294901761 becomes 4294901761 - 4294967296 =
    // -65535. Node ids are therefore negative and cannot meet the entity ids that count up from 1.
    EXPECT_EQ(first, -65535);
    EXPECT_EQ(uint32_t(first), 0xFFFF0000u + 1);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(createEntity(first), 4);
    EXPECT_EQ(createEntity(second), 5);

    graph()->selectById(4);
    EXPECT_EQ(graph()->selectedEntity, entity(4));
    // Selecting an entity selects its parent node along with it.
    EXPECT_EQ(graph()->selectedNode, node(first));
    // 0 is the id of nothing: it clears both selections and names no entity.
    graph()->selectById(0);
    EXPECT_EQ(graph()->selectedEntity, nullptr);
    EXPECT_EQ(graph()->selectedNode, nullptr);
    EXPECT_EQ(graph()->getEntity(0), nullptr);
}

TEST_F(GraphIdsTest, EachMapStaysTheReverseOfItsPartner)
{
    qvGraphics::RenderQueue* queue =
        qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
    // Taken from the queue directly and not through messages, so that the registry holds only what
    // this test enters.
    qvGraphics::Entity* a = queue->addEntity();
    qvGraphics::Entity* b = queue->addEntity();
    graph()->registerEntity(10, a);
    // The same id for another entity: the first one loses it.
    graph()->registerEntity(10, b);
    EXPECT_EQ(graph()->getEntityId(a), 0u);
    EXPECT_EQ(graph()->getEntityId(b), 10u);
    // Another id for the same entity: the former id names nothing.
    graph()->registerEntity(11, b);
    EXPECT_EQ(graph()->getEntity(10), nullptr);
    EXPECT_EQ(graph()->getEntity(11), b);

    GraphElementUiData element;
    graph()->registerElement(&element, b);
    graph()->selectById(11);
    // The first entity lost its id above. Erasing it must not touch id 11, which belongs to the
    // other one.
    graph()->eraseEntity(a);
    EXPECT_EQ(graph()->getEntity(11), b);
    // One call has to clear the id both ways, the element and the selection, or a later lookup
    // would reach an entity that is no longer registered.
    graph()->eraseEntity(b);
    EXPECT_EQ(graph()->getEntity(11), nullptr);
    EXPECT_EQ(graph()->getEntityId(b), 0u);
    EXPECT_EQ(graph()->getElement(b), nullptr);
    EXPECT_EQ(graph()->selectedEntity, nullptr);
}
