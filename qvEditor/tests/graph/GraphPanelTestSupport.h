/*
 * Runs the scene-graph panels against a real engine side, with messages and replies worked through
 * on the test's own thread. A helper posts a message and calls runBothSides; the reply changes the
 * tracker, which tells the recording listener, and from there the helper takes the new id. User
 * input is fed straight into the tree's callbacks, and pop-ups go to handlers that record them and
 * answer as the test asks. Most of the state lives in singletons, so set-up builds it in a fixed
 * order and tear-down kills it before the next test.
 */
#pragma once

#include <qvEditor/tests/EditorRecordingBackEnd.h>
#include "GraphTestSupport.h"
#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/graph/EntityMessages.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/graph/NodeMessages.h>
#include <qvEditor/graphPanels/GraphInterface.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/InteractionManager.h>
#include <qvEditor/picking/PickingResources.h>
#include <qvEditor/materials/MaterialKind.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/shaders/ShaderKind.h>

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarWinUi/controls/TreeView.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qvEditorTests
{
    // Scene-graph panels as the program has them: the resource panels' set-up on the editor's back-end (its
    // menus keep their entries), the picking resources and the gizmo made, the scene-graph kind registered.
    // Custom pop-ups run the test's script while they are "open", as the modal loop runs the UI's turns.
    class GraphPanelTest : public ResourcePanelTest
    {
    protected:
        void SetUp() override
        {
            ResourcePanelTest::SetUp();
            qvEditor::createPickingResources();
            qvEditor::createAxisControl();
            qvEditor::GraphInterface::registerCreator();
            // Added before any node or entity is made, so that newest() can rely on having heard
            // of every one.
            tracker()->addListener(&listener);
            qvEditor::EditorPopups::setHandlers(
                [this](const qvWinUi::NotificationPositionDescriptor&, const qvWinUi::PopupYesNoDescriptor& popup) {
                    // The question is recorded whatever the answer; its action runs only when the
                    // test has chosen yes.
                    questions.push_back(text(popup.text));
                    if (answerYes && popup.onYes)
                        popup.onYes();
                },
                [this](const qvWinUi::NotificationPositionDescriptor& position,
                       const qvWinUi::PopupCustomDescriptor& popup) {
                    // A pop-up without a component is recorded as an empty name, which keeps this
                    // list and customPositions in step index by index.
                    shownPopups.push_back(popup.component != nullptr ? qvTestSupport::nameOf(popup.component) : "");
                    customPositions.push_back(position);
                    // As the notificator shows it: loaded for the time it is open.
                    if (popup.component != nullptr)
                        popup.component->loadWithChildren();
                    // Runs between loading and unloading, so the script sees the pop-up's
                    // components as they are while it is open.
                    if (whilePopupOpen)
                        whilePopupOpen();
                    if (popup.component != nullptr)
                        popup.component->unloadWithChildren();
                });
            // First lets through whatever the set-up has posted, then drops the log it left
            // behind. The logger is attached afresh after the kill, so a test's history starts
            // empty.
            runBothSides();
            qvEditor::EditorLogger::kill();
            qvEditor::EditorLogger::getInstance()->attachLoggers();
        }

        void TearDown() override
        {
            // The base takes down panels and UI first, while the trackers and managers they use
            // still exist. Only then are the singletons killed.
            ResourcePanelTest::TearDown();
            qvEditor::GraphElementUiDataTracker::kill();
            qvEditor::GraphManager::kill();
            qvEditor::InteractionManager::kill();
            qvEditor::MaterialUiDataTracker::kill();
            qvEditor::MeshUiDataTracker::kill();
            qvEditor::ShaderUiDataTracker::kill();
            qvCalverin::MaterialManager::kill();
        }

        qvWinUi::MainSystem::BackEndFactory uiBackEnd() override { return &EditorBackEnd::create; }

        static qvEditor::GraphElementUiDataTracker* tracker()
        {
            return qvEditor::GraphElementUiDataTracker::getInstance();
        }
        static qvEditor::GraphManager* graph() { return qvEditor::GraphManager::getInstance(); }

        // The id of the element the tracker heard of last.
        int32_t roundTripForId(qvEditor::Message* message)
        {
            // The message must add exactly one element. The check is not fatal, because the
            // function returns a value: if nothing was added, the id returned is that of an
            // earlier element.
            const size_t before = tracker()->getCount();
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(message);
            runBothSides();
            EXPECT_EQ(tracker()->getCount(), before + 1);
            return newest();
        }

        int32_t createNode(int32_t parentId = 0)
        {
            // Parent id 0 asks for a root node. The message then carries an empty parent name, and
            // so it does for an id the tracker does not know.
            qvEditor::GraphElementUiData* parent = parentId != 0 ? tracker()->find(parentId) : nullptr;
            return roundTripForId(new qvEditor::CreateNodeMessage(
                parentId, parent != nullptr ? qvMemory::StringView(parent->name) : qvMemory::StringView()));
        }

        int32_t createEntity(int32_t nodeId) { return roundTripForId(new qvEditor::CreateEntityMessage(nodeId)); }

        // Valid only once the reply has run, since it comes from the listener and not from the
        // message.
        int32_t newest() const { return listener.lastAdded; }

        qvEditor::GraphElementUiData* element(int32_t id) { return tracker()->find(id); }

        qvWinUi::TreeView* treeOf(qvEditor::Interface* panel)
        {
            return as<qvWinUi::TreeView>(root(panel) + "_TREE_TREE");
        }

        static std::string root(qvEditor::Interface* panel) { return text(panel->getRoot()->getComponentName()); }

        // The tree as "label(children...)" per root item, children in insertion order, roots by label: the
        // roots of a panel opened late come in the tracker's order.
        static std::string shape(qvWinUi::TreeView* tree)
        {
            // A std::function, so that the lambda can call itself for the children. A node A
            // holding B and an entity E gives "A(B E)", and an item without children just its
            // label.
            std::function<std::string(qvWinUi::TreeView::Item*)> write = [&](qvWinUi::TreeView::Item* item) {
                std::string out = text(item->getText());
                if (item->getChildCount() == 0)
                    return out;
                out += "(";
                for (uint32_t i = 0; i < item->getChildCount(); ++i)
                    out += (i > 0 ? " " : "") + write(item->getChild(i));
                return out + ")";
            };
            std::vector<std::string> roots;
            // The tree lists its items flat, so only those without a parent start a string; the
            // rest are reached through them. Sorting the roots means their order is not tested,
            // while that of the children is.
            for (uint32_t i = 0; i < tree->getItemCount(); ++i)
                if (tree->getItem(i)->getParentItem() == nullptr)
                    roots.push_back(write(tree->getItem(i)));
            std::sort(roots.begin(), roots.end());
            std::string out;
            for (const std::string& root : roots)
                out += (out.empty() ? "" : " ") + root;
            return out;
        }

        // As the user's click on an item: the tree selects it, then its selection callback runs.
        static void pickItem(qvWinUi::TreeView* tree, qvEditor::GraphElementUiData* element)
        {
            // A null element clears the selection, and the callback still runs, as for a click
            // that leaves nothing selected.
            tree->setSelectedItem(element != nullptr ? tree->getItemFromData(element) : nullptr);
            tree->getSelectionCallback()(tree);
        }

        EntryContextMenu* sceneMenu() { return as<EntryContextMenu>("sceneTreeMenu"); }

        // Right button released on the tree at the point.
        static void rightClick(qvWinUi::TreeView* tree, bool pressed = false, int32_t button = 2)
        {
            qvWinUi::ClickEventData click;
            click.button = button;
            click.pressed = pressed;
            click.position = qvMaths::Point(12.f, 30.f);
            tree->getClickCallback()(tree, click);
        }

        // Set by a test to act while a custom pop-up is open; left empty, the pop-up opens and
        // closes at once.
        std::function<void()> whilePopupOpen;
        std::vector<std::string> shownPopups;
        std::vector<qvWinUi::NotificationPositionDescriptor> customPositions;
        RecordingGraphListener listener;
    };
}
