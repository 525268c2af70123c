#pragma once

#include <qvEditor/tests/EditorGraphTeardown.h>
#include <qvEditor/tests/EditorTestSupport.h>
#include <qvEditor/tests/ViewTestSupport.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/graph/EntityMessages.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/graph/NodeMessages.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/InteractionManager.h>
#include <qvEditor/picking/PickingResources.h>

#include <QuenvarCalverin/MaterialManager.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <memory>
#include <string>
#include <vector>

namespace qvEditorTests
{
    // Writes what the graph tracker tells it; selections name the element's id or "null".
    class RecordingGraphListener : public qvEditor::GraphUiListener
    {
    public:
        void onAdded(qvEditor::GraphElementUiData* element) override { record("added", element); }
        void onErased(qvEditor::GraphElementUiData* element) override { record("erased", element); }
        void onRenamed(const qvMemory::StringView&, qvEditor::GraphElementUiData* element) override
        {
            record("renamed", element);
        }
        void onUpdated(qvEditor::GraphElementUiData* element) override { record("updated", element); }
        void onSelected(qvEditor::GraphElementUiData* element) override { record("selected", element); }
        void onCleared() override { events.push_back("cleared"); }

        std::vector<std::string> events;
        int32_t lastAdded = 0;

    private:
        void record(const char* what, qvEditor::GraphElementUiData* element)
        {
            events.push_back(std::string(what) + " " + (element != nullptr ? std::to_string(element->id) : "null"));
            if (element != nullptr && std::string(what) == "added")
                lastAdded = element->id;
        }
    };

    // The editor's scene side as the start-up leaves it: the renderer on the null back-end, the picking
    // resources and the gizmo made (its handles hold ids 1 to 3), a recording listener on the graph tracker.
    // Both sides of a message run on the test's thread.
    class GraphEditorTest : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        void SetUp() override
        {
            NullGraphicsFixture::SetUp();
            ASSERT_TRUE(start());
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
            qvEditor::createPickingResources();
            qvEditor::createAxisControl();
            tracker()->addListener(&listener);
            drainUi();
            // What the set-up logged is not the test's.
            qvEditor::EditorLogger::kill();
        }

        void TearDown() override
        {
            killEditorGraphSingletons();
            qvCalverin::MaterialManager::kill();
            NullGraphicsFixture::TearDown();
            endTestViewWindows();
        }

        static qvEditor::GraphElementUiDataTracker* tracker() { return qvEditor::GraphElementUiDataTracker::getInstance(); }
        static qvEditor::GraphManager* graph() { return qvEditor::GraphManager::getInstance(); }

        static void drainUi() { qvEditor::MessageOrchestrator::getInstance()->executeUiMessages(); }

        // The request's engine side, then whatever it posted to the UI.
        template <class M>
        static void roundTrip(std::unique_ptr<M> message)
        {
            message->executeForEngine();
            drainUi();
        }

        // A node element at the root, or under the parent element; its id.
        int32_t createNode(int32_t parentId = 0)
        {
            qvEditor::GraphElementUiData* parent = parentId != 0 ? tracker()->find(parentId) : nullptr;
            roundTrip(std::make_unique<qvEditor::CreateNodeMessage>(
                parentId, parent != nullptr ? qvMemory::StringView(parent->name) : qvMemory::StringView()));
            return listener.lastAdded;
        }

        int32_t createEntity(int32_t nodeId)
        {
            roundTrip(std::make_unique<qvEditor::CreateEntityMessage>(nodeId));
            return listener.lastAdded;
        }

        static qvGraphics::Entity* entity(int32_t id) { return graph()->getEntity(uint32_t(id)); }
        static qvGraphics::Node* node(int32_t id) { return graph()->getNode(uint32_t(id)); }

        RecordingGraphListener listener;
    };
}
