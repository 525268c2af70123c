// File, "New" on the null back-end: what it destroys, what survives, and that nothing the editor keeps
// points at a destroyed object afterwards.

#include "ProjectTestSupport.h"

#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/picking/EngineWindowPickRequestMessage.h>

#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarScripts/ScriptManager.h>

using namespace qvEditorTests;

namespace
{
    // Counts the clearing notices of one kind's tracker.
    template <class Kind>
    class ClearCounter : public qvEditor::UiListener<Kind>
    {
    public:
        void onAdded(typename Kind::Description*) override {}
        void onErased(typename Kind::Description*) override {}
        void onRenamed(const qvMemory::StringView&, typename Kind::Description*) override {}
        void onUpdated(typename Kind::Description*) override {}
        // Each notice adds one, so a tracker that announced its clearing twice, or object by
        // object through this notice, would show as a number other than 1.
        void onCleared() override { ++cleared; }
        int cleared = 0;
    };

    class NewProject : public ProjectTest
    {
    };

    // No project is loaded first, so there is nothing of a project's to destroy. The reply must
    // still come, once, and the view must still end on the basic compositor.
    TEST_F(NewProject, OnAnEmptyEditorItStillRepliesAndLogs)
    {
        newProject();
        EXPECT_EQ(newLines(), std::vector<std::string>{"[Editor] Environment cleared."});
        EXPECT_EQ(viewCompositor(0), qvEditor::BASIC_COMPOSITOR_NAME);
    }

    TEST_F(NewProject, EmptiesEveryTrackerAndEngineKindAndPutsTheViewBackOnTheBasicCompositor)
    {
        copyFixtureProject();
        loadProject("fixture.qvs");
        ASSERT_EQ(viewCompositor(0), "fixtureCompositor");
        ASSERT_NE(qvEditor::EngineHandler::getInstance()->getRenderingScript(), nullptr);
        // Guards the zero expected after "New": had the fixture loaded little or nothing, an empty
        // tracker would prove nothing.
        ASSERT_GT(trackedTotal(), 8u);
        ClearCounter<qvEditor::TextureKind> textures;
        ClearCounter<qvEditor::CompositorKind> compositorNotices;
        qvEditor::TextureUiDataTracker::getInstance()->addListener(&textures);
        qvEditor::CompositorUiDataTracker::getInstance()->addListener(&compositorNotices);
        // The pointer is taken before "New" and read again after it. The default queue itself must
        // therefore survive as the same object; what goes is its content.
        qvGraphics::RenderQueue* defaultQueue =
            qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
        ASSERT_NE(defaultQueue, nullptr);
        // Makes sure the default queue holds something, so that the count of 0 read later shows
        // that the queue was emptied and not that it had been empty from the start.
        defaultQueue->addEntity();
        // Reading the log consumes it. The loading lines are dropped here, so that the comparison
        // after "New" sees its single line alone.
        newLines();

        newProject();
        EXPECT_EQ(newLines(), std::vector<std::string>{"[Editor] Environment cleared."});
        EXPECT_EQ(trackedTotal(), 0u);
        EXPECT_EQ(textures.cleared, 1);
        EXPECT_EQ(compositorNotices.cleared, 1);
        // The counters are locals of this test while the trackers are singletons that outlive it,
        // so both must be taken off before the test returns or the trackers would keep pointers to
        // dead objects.
        qvEditor::TextureUiDataTracker::getInstance()->removeListener(&textures);
        qvEditor::CompositorUiDataTracker::getInstance()->removeListener(&compositorNotices);

        EXPECT_EQ(viewCompositor(0), qvEditor::BASIC_COMPOSITOR_NAME);
        EXPECT_EQ(viewUiCompositor(0), qvEditor::BASIC_COMPOSITOR_NAME);
        // Compositors are looked up by name because the basic one stays. The same goes for the
        // render queues, where the default one stays. Nodes, materials and scripts are checked by
        // index instead: nothing at index 0 means that the manager lists none.
        EXPECT_EQ(compositors()->get("fixtureCompositor"), nullptr);
        EXPECT_NE(compositors()->get(qvEditor::BASIC_COMPOSITOR_NAME), nullptr);
        EXPECT_EQ(qvGraphics::TextureManager::getInstance()->get("fixtureTarget"), nullptr);
        EXPECT_EQ(qvGraphics::NodeManager::getInstance()->getByIndex(0), nullptr);
        EXPECT_EQ(qvGraphics::RenderQueueManager::getInstance()->get("fixtureQueue"), nullptr);
        EXPECT_EQ(defaultQueue->getEntityCount(), 0u);
        EXPECT_EQ(qvCalverin::MaterialManager::getInstance()->getByIndex(0), nullptr);
        EXPECT_EQ(qvScripts::ScriptManager::getInstance()->getByIndex(0), nullptr);
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getRenderingScript(), nullptr);
        EXPECT_EQ(text(component("RENDERING_SCRIPT_LABEL")->getLabel()), "-");
        // These trackers are keyed by the engine objects themselves, as the texture one's lookup
        // by texture pointer shows, so an entry left behind would refer to a destroyed object.
        EXPECT_EQ(qvEditor::TextureEngineDataTracker::getInstance()->getCount(), 0u);
        EXPECT_EQ(qvEditor::MeshEngineDataTracker::getInstance()->getCount(), 0u);
        EXPECT_TRUE(qvEditor::CompositorEngineDataTracker::getInstance()->getCompositors().empty());
    }

    // The gizmo's handles keep their ids; the project's entity id names nothing, and a pick of it selects
    // nothing (AddressSanitizer would see a read of the destroyed entity).
    TEST_F(NewProject, KeepsTheGizmoAndHiddenObjectsAndForgetsTheScenesIds)
    {
        copyFixtureProject();
        loadProject("fixture.qvs");
        qvEditor::GraphManager* graph = qvEditor::GraphManager::getInstance();
        ASSERT_NE(graph->getEntity(4), nullptr);
        // Selecting an entity by id also sets the selected node. Both selections are thus in use
        // when "New" runs, and both have to be null afterwards.
        graph->selectById(4);
        ASSERT_NE(graph->selectedNode, nullptr);
        // Ids 1 to 3 belong to the gizmo's handles, which is why the project's first entity gets
        // 4. The pointers are kept to tell a handle that survived from one made again under the
        // same id.
        qvGraphics::Entity* handles[3] = {graph->getEntity(1), graph->getEntity(2), graph->getEntity(3)};

        newProject();
        for (uint32_t id = 1; id <= 3; ++id)
        {
            EXPECT_NE(graph->getEntity(id), nullptr) << id;
            EXPECT_EQ(graph->getEntity(id), handles[id - 1]) << id;
        }
        EXPECT_EQ(graph->getEntity(4), nullptr);
        EXPECT_EQ(graph->getNode(qvEditor::GraphManager::NODE_ID_BASE + 1), nullptr);
        EXPECT_EQ(graph->selectedEntity, nullptr);
        EXPECT_EQ(graph->selectedNode, nullptr);
        // Picks the id of the destroyed entity, then a handle's id. The first must leave the
        // selection empty; the second shows that selecting still works, with id 2 giving
        // handles[1].
        graph->selectById(4);
        EXPECT_EQ(graph->selectedEntity, nullptr);
        graph->selectById(2);
        EXPECT_EQ(graph->selectedEntity, handles[1]);
        // Hidden objects of the editor: the picking resources and the axis control's queue.
        EXPECT_NE(qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_AXIS_CONTROL"), nullptr);

        // Ids keep counting: the next load's node and entity get new ones.
        loadProject("fixture.qvs");
        // The first load used NODE_ID_BASE + 1 and entity id 4. Although "New" freed both, the
        // second load gets NODE_ID_BASE + 2 and 5, so an old id cannot come to name a new object.
        EXPECT_NE(qvEditor::GraphElementUiDataTracker::getInstance()->find(int32_t(qvEditor::GraphManager::NODE_ID_BASE + 2)),
                  nullptr);
        EXPECT_NE(graph->getEntity(5), nullptr);
    }

    // A manager that keeps an object whatever is asked: the erase over the listed names still ends.
    struct RefusingManager
    {
        struct Object
        {
            std::string name;
            qvMemory::StringView getName() const { return qvMemory::StringView(name.data(), name.size()); }
        };
        // Null past the end is what tells a caller walking by index that the list is finished;
        // there is no count to ask for.
        Object* getByIndex(unsigned int index) { return index < objects.size() ? &objects[index] : nullptr; }
        void erase(const qvMemory::StringView& name)
        {
            // The name is noted before the refusal is decided, so refused requests are recorded
            // too.
            asked.push_back(text(name));
            if (text(name) != "kept")
                objects.erase(std::remove_if(objects.begin(), objects.end(),
                                             [&name](const Object& o) { return o.getName() == name; }),
                              objects.end());
        }
        // The refused object comes first, so the erasing has to get past it to reach "gone".
        std::vector<Object> objects{{"kept"}, {"gone"}};
        std::vector<std::string> asked;
    };

    TEST_F(NewProject, AnEraseTheManagerRefusesEndsTheErasing)
    {
        RefusingManager manager;
        qvEditor::ProjectNewInternals::eraseListed(&manager);
        // Each name is asked for once, in list order: the refusal neither stops the walk before
        // "gone" nor makes it ask for "kept" again, which would go on without end.
        EXPECT_EQ(manager.asked, (std::vector<std::string>{"kept", "gone"}));
        ASSERT_EQ(manager.objects.size(), 1u);
        EXPECT_EQ(manager.objects[0].name, "kept");
    }
}
