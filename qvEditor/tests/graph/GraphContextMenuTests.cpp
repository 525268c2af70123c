// The scene-tree context menu: its entries for what the tree has selected, when it opens, and what the
// entries do through the replies of their messages.

#include "GraphPanelTestSupport.h"

#include <qvEditor/panels/PopupList.h>
#include <qvEditor/renderQueues/RenderQueueInterface.h>

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

using namespace qvEditorTests;
using namespace qvEditor;
using qvTestSupport::UiJournal;

namespace
{
    // Two panels of the same kind are open in each test: the menu is driven on the first, and the
    // second shows whether a change reaches panels the user did not touch.
    class GraphContextMenuTests : public GraphPanelTest
    {
    protected:
        void SetUp() override
        {
            GraphPanelTest::SetUp();
            panel = open(INTERFACE_CONTAINER_TYPE_GRAPH_INTERACTION);
            other = open(INTERFACE_CONTAINER_TYPE_GRAPH_INTERACTION);
            tree = treeOf(panel);
        }

        // The menu the right button's release opens with that element selected (null: none).
        std::vector<std::string> menuOn(GraphElementUiData* selected)
        {
            // Only the highlight is set here. Unlike pickItem, this does not call the selection
            // callback, so what the menu offers has to come from the tree's selected item.
            tree->setSelectedItem(selected != nullptr ? tree->getItemFromData(selected) : nullptr);
            rightClick(tree);
            // No menu component and a menu without entries both give an empty list, so a caller
            // that must tell them apart has to look at sceneMenu() itself.
            return sceneMenu() != nullptr ? sceneMenu()->labels() : std::vector<std::string>{};
        }

        // Returns with the entry's message and its reply already run, so callers can check engine,
        // tracker and panels at once. The assertion needs a void function, and its failure leaves
        // only this helper: the calling test goes on.
        void chooseOn(GraphElementUiData* selected, const std::string& entry)
        {
            menuOn(selected);
            ASSERT_TRUE(sceneMenu()->choose(entry)) << entry;
            runBothSides();
        }

        Interface* panel = nullptr;
        Interface* other = nullptr;
        qvWinUi::TreeView* tree = nullptr;
    };
}

TEST_F(GraphContextMenuTests, TheEntriesFollowTheSelection)
{
    EXPECT_EQ(menuOn(nullptr), std::vector<std::string>{"Add Node"});
    const int32_t node = createNode();
    const int32_t entity = createEntity(node);
    EXPECT_EQ(menuOn(element(node)),
              (std::vector<std::string>{"Add child Node", "Add renderable", "-", "Delete", "-", "Properties"}));
    EXPECT_EQ(menuOn(element(entity)), (std::vector<std::string>{"Edit render info", "-", "Select render queue", "-",
                                                                 "Delete", "-", "Deselect"}));
    // An item that stands for nothing gets no entries.
    tree->insertItem("orphan", nullptr, nullptr);
    // Items are counted flat, so the one just inserted without a parent is taken by the last
    // index.
    tree->setSelectedItem(tree->getItem(tree->getItemCount() - 1));
    rightClick(tree);
    // The menu component is left from the openings above, so empty labels also show that the
    // former entries were dropped.
    EXPECT_TRUE(sceneMenu()->labels().empty());
}

TEST_F(GraphContextMenuTests, OnlyTheRightButtonsReleaseOpensTheMenuAtTheCursorWithItsWidth)
{
    // The three events that must not open it: the right button's press, then the release and the
    // press of button 1. rightClick's defaults stand for the right button's release.
    rightClick(tree, true);
    rightClick(tree, false, 1);
    rightClick(tree, true, 1);
    EXPECT_EQ(UiJournal::instance().count("popup sceneTreeMenu"), 0u);
    rightClick(tree);
    ASSERT_EQ(UiJournal::instance().count("popup sceneTreeMenu"), 1u);
    // The same point that rightClick puts in its event. It is relative to the tree, while the
    // journal holds the pop-up's absolute position.
    const qvMaths::Point at = tree->getCoordAbsoluteFromRelative(qvMaths::Point(12.f, 30.f));
    EXPECT_EQ(UiJournal::instance().calls.back(),
              "popup sceneTreeMenu " + qvTestSupport::num(at.x) + " " + qvTestSupport::num(at.y));
    EXPECT_EQ(sceneMenu()->getWidth(), 180.f);
}

TEST_F(GraphContextMenuTests, AddingAndDeletingReachEveryPanel)
{
    chooseOn(nullptr, "Add Node");
    ASSERT_EQ(tracker()->getCount(), 1u);
    const int32_t node = newest();
    EXPECT_EQ(element(node)->parent, nullptr);
    chooseOn(element(node), "Add child Node");
    const int32_t child = newest();
    EXPECT_EQ(element(child)->parent, element(node));
    chooseOn(element(child), "Add renderable");
    const int32_t entity = newest();
    EXPECT_EQ(text(element(entity)->name), "Entity");
    EXPECT_EQ(element(entity)->parent, element(child));
    // With a node N and its child C, both trees must read "N(C(Entity))".
    for (Interface* shown : {panel, other})
        EXPECT_EQ(shape(treeOf(shown)), text(element(node)->name) + "(" + text(element(child)->name) + "(Entity))");

    chooseOn(element(entity), "Delete");
    EXPECT_EQ(graph()->getEntity(uint32_t(entity)), nullptr);
    // Only the top node is deleted by hand. The child has to go with it for the count to reach
    // zero.
    chooseOn(element(node), "Delete");
    EXPECT_EQ(tracker()->getCount(), 0u);
    for (Interface* shown : {panel, other})
        EXPECT_EQ(treeOf(shown)->getItemCount(), 0u);
}

TEST_F(GraphContextMenuTests, DeselectClearsTheHighlightOnlyAndPropertiesShowTheNode)
{
    const int32_t node = createNode();
    const int32_t entity = createEntity(node);
    pickItem(tree, element(entity));
    runBothSides();
    const std::string field = root(panel) + "_NODE_SCA_X";
    ASSERT_EQ(text(component(field)->getLabel()), "1");

    chooseOn(element(entity), "Deselect");
    EXPECT_EQ(tree->getSelectedItem(), nullptr);
    // The engine keeps its selection: Deselect empties the tree's highlight and nothing else, so
    // the field below keeps its value too.
    EXPECT_EQ(graph()->selectedEntity, graph()->getEntity(uint32_t(entity)));
    EXPECT_EQ(text(component(field)->getLabel()), "1");
    EXPECT_EQ(pendingRequests(), 0u);

    // The label is blanked first, so the "1" that follows can only have been written by Properties
    // and not be left over from the pick above.
    component(field)->setLabel("");
    chooseOn(element(node), "Properties");
    EXPECT_EQ(text(component(field)->getLabel()), "1");
}

TEST_F(GraphContextMenuTests, ARenderQueuePickedInTheChooserMovesTheEntity)
{
    const int32_t entity = createEntity(createNode());
    qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve("other");
    chooseOn(element(entity), "Select render queue");
    qvWinUi::Component* window = component(RenderQueueInterfaceCallbacks::CHOOSER);
    ASSERT_NE(window, nullptr);
    auto* chooser = static_cast<PopupListManipulator*>(window->getData());
    EXPECT_EQ(chooser->target, element(entity));
    ASSERT_TRUE(chooser->onChoice);
    // Calls the choice callback directly, as a pick in the list would. The message it leads to
    // takes effect in the runBothSides that follows.
    chooser->onChoice("other");
    runBothSides();
    // Looked up again by id, because a change of queue replaces the Entity object and keeps only
    // the id.
    EXPECT_EQ(text(graph()->getEntity(uint32_t(entity))->getRenderQueue()->getName()), "other");
}
