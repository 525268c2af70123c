// The scene-graph panel on the recording back-end: its components and layouts, the tree that mirrors the
// graph tracker, selection and the transform fields, and the gizmo's buttons. Both threads' sides run on
// the test's thread.

#include "GraphPanelTestSupport.h"

#include <qvEditor/graph/NodeMessages.h>
#include <qvEditor/graphPanels/GraphInterfaceCreator.h>

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/layouts/RelativeLayout.h>

#include <cmath>

using namespace qvEditorTests;
using namespace qvEditor;

namespace
{
    // Adds to the shared panel fixture the means to open a graph panel and to read and fill its
    // nine transform fields by component name. The tests act on the panel first, then call
    // runBothSides() so that requests reach the engine and replies come back, and check only after
    // that.
    class GraphPanelTests : public GraphPanelTest
    {
    protected:
        Interface* openGraph() { return open(INTERFACE_CONTAINER_TYPE_GRAPH_INTERACTION); }

        // The order is fixed as position, rotation, scale, each x, y, z, and the tests index by
        // it: entry 4 is the rotation about y, and the scale starts at entry 6.
        std::vector<std::string> fields(Interface* panel)
        {
            std::vector<std::string> shown;
            for (const char* suffix :
                 {"_POS_X", "_POS_Y", "_POS_Z", "_ROT_X", "_ROT_Y", "_ROT_Z", "_SCA_X", "_SCA_Y", "_SCA_Z"})
                shown.push_back(text(component(root(panel) + "_NODE" + suffix)->getLabel()));
            return shown;
        }

        // Fills the fields from the first one on and leaves those past the end of values as they
        // are: {"-3", "5"} changes position x and y only. It only sets labels, so nothing moves
        // until "_NODE_OK" is clicked.
        void type(Interface* panel, const std::vector<std::string>& values)
        {
            const char* suffixes[] = {"_POS_X", "_POS_Y", "_POS_Z", "_ROT_X", "_ROT_Y",
                                      "_ROT_Z", "_SCA_X", "_SCA_Y", "_SCA_Z"};
            // The bound is the caller's list, not the suffix table, so values may hold nine
            // entries at most.
            for (size_t i = 0; i < values.size(); ++i)
                component(root(panel) + "_NODE" + suffixes[i])->setLabel(qvMemory::String(values[i].c_str()));
        }
    };

    // "GRAPH_12" gives 12. The name must start with the prefix and a digit must follow it, since
    // std::stoi throws when it finds no number.
    int32_t panelNumber(const std::string& rootName)
    {
        return std::stoi(rootName.substr(std::string("GRAPH_").size()));
    }
}

TEST_F(GraphPanelTests, PanelsAreNumberedOnceAndBuiltAsTabled)
{
    Interface* first = openGraph();
    ASSERT_NE(first, nullptr);
    // Kept as a string because the name is still needed once the panel is closed.
    const std::string firstRoot = root(first);
    EXPECT_EQ(text(first->getTitle()), "Graph Interaction");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // name begins with the prefix panelNumber() cuts off.
    ASSERT_EQ(firstRoot.rfind("GRAPH_", 0), 0u);
    ASSERT_NE(as<qvWinUi::TreeView>(firstRoot + "_TREE_TREE"), nullptr);
    EXPECT_EQ(component(firstRoot + "_TREE_TREE")->getComponentType(), qvWinUi::TREE_VIEW);
    EXPECT_EQ(component(firstRoot + "_NODE_POS_X")->getComponentType(), qvWinUi::EDIT_BOX);
    close(first);
    EXPECT_EQ(component(firstRoot + "_NODE_POS_X"), nullptr);
    Interface* second = openGraph();
    // The closed panel's number is not given out again: after GRAPH_4 is closed, the next panel is
    // GRAPH_5.
    EXPECT_EQ(panelNumber(root(second)), panelNumber(firstRoot) + 1);

    auto* grid = static_cast<qvWinUi::GridLayout*>(second->getRoot()->getLayout());
    ASSERT_EQ(grid->getGridHeight(), 3u);
    EXPECT_EQ(grid->getFixedSizeRow(0), 240.f);
    EXPECT_EQ(grid->getFixedSizeRow(1), 90.f);
    const std::string group = root(second) + "_NODE";
    auto* relative = static_cast<qvWinUi::RelativeLayout*>(component(group)->getLayout());
    // static_cast checks nothing at run time, so the layout's type is asserted before its
    // placements are read.
    ASSERT_EQ(relative->getType(), qvWinUi::RELATIVE);
    const qvWinUi::RelativeLayout::Placement* y = relative->getPlacement(component(group + "_POS_Y"));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->position, qvWinUi::RIGHT);
    // Fields are placed relative to one another, so moving or removing the x field also affects y,
    // just as "_OK" hangs on "_SCA_Y" below.
    EXPECT_EQ(y->anchor->component, component(group + "_POS_X"));
    EXPECT_EQ(y->area.width, 88.f);
    const qvWinUi::RelativeLayout::Placement* ok = relative->getPlacement(component(group + "_OK"));
    EXPECT_EQ(ok->anchor->component, component(group + "_SCA_Y"));
    EXPECT_EQ(ok->area.y, 12.f);
    EXPECT_EQ(text(component(group + "_OK")->getLabel()), "Apply");
    EXPECT_EQ(text(static_cast<qvWinUi::EditBox*>(component(group + "_ROT_Z"))->getPlaceHolder()), "z");

    // Cells are x, y, width, height in grid units. The first row holds three buttons two cells
    // wide, the second two buttons three wide, so both rows span six columns. The height is listed
    // but not compared.
    struct ButtonCase
    {
        const char* suffix;
        const char* label;
        qvMaths::Rectangle cells;
    };
    const std::string interaction = root(second) + "_INTERACTION";
    auto* buttons = static_cast<qvWinUi::GridLayout*>(component(interaction)->getLayout());
    // Suffix and label do not match for the last two: "_REL" is labelled "Absolute", and clicking
    // it sets absoluteReference to 1 in the gizmo test.
    for (const ButtonCase& row :
         {ButtonCase{"_T", "T", {0, 0, 2, 1}}, ButtonCase{"_R", "R", {2, 0, 2, 1}}, ButtonCase{"_S", "S", {4, 0, 2, 1}},
          ButtonCase{"_ABS", "Local", {0, 1, 3, 1}}, ButtonCase{"_REL", "Absolute", {3, 1, 3, 1}}})
    {
        qvWinUi::Component* button = component(interaction + row.suffix);
        ASSERT_NE(button, nullptr) << row.suffix;
        EXPECT_EQ(text(button->getLabel()), row.label);
        const qvMaths::Rectangle cells = buttons->getComponentCellCoverage(button);
        EXPECT_EQ(cells.x, row.cells.x) << row.suffix;
        EXPECT_EQ(cells.y, row.cells.y) << row.suffix;
        EXPECT_EQ(cells.width, row.cells.width) << row.suffix;
    }
}

TEST_F(GraphPanelTests, TheGizmoButtonsSwitchItsModeAndFrame)
{
    Interface* panel = openGraph();
    const std::string interaction = root(panel) + "_INTERACTION";
    InteractionManager* gizmo = InteractionManager::getInstance();
    struct Case
    {
        const char* suffix;
        uint32_t mode;
        uint32_t frame;
    };
    // The rows run in order on one gizmo, so each starts from the state the previous one left.
    // "_T" comes after "_S" to show the mode going back from 2 to 0, and "_ABS" after "_REL" to
    // show the frame going back from 1 to 0.
    for (const Case& row :
         {Case{"_R", 1, 0}, Case{"_S", 2, 0}, Case{"_T", 0, 0}, Case{"_REL", 0, 1}, Case{"_ABS", 0, 0}})
    {
        click(component(interaction + row.suffix));
        runBothSides();
        EXPECT_EQ(gizmo->mode, row.mode) << row.suffix;
        EXPECT_EQ(gizmo->absoluteReference, row.frame) << row.suffix;
    }
}

TEST_F(GraphPanelTests, ALatePanelShowsTheSceneWithItsHierarchyAndErasingANodeTakesItsSubtreeFromEveryPanel)
{
    // This panel is open before any node exists and grows with each addition, while the late one
    // has to build its tree from what is already there. Equal shapes show that both ways agree.
    Interface* early = openGraph();
    const int32_t top = createNode();
    std::vector<int32_t> chain{top};
    // Deep enough that the tracker's map holds some child before its parent.
    for (int i = 0; i < 12; ++i)
        chain.push_back(createNode(chain.back()));
    createEntity(chain[3]);
    const int32_t other = createNode();
    Interface* late = openGraph();
    EXPECT_EQ(shape(treeOf(late)), shape(treeOf(early)));
    // Thirteen nodes in the chain (top and the twelve below it), one entity and the other root
    // node make 15.
    EXPECT_EQ(treeOf(late)->getItemCount(), 15u);
    qvWinUi::TreeView::Item* deepest = treeOf(late)->getItemFromData(element(chain.back()));
    uint32_t depth = 0;
    // A root item has no parent item and ends the walk, so the count is the number of ancestors:
    // twelve for the last node of the chain.
    for (qvWinUi::TreeView::Item* step = deepest; step->getParentItem() != nullptr; step = step->getParentItem())
        ++depth;
    EXPECT_EQ(depth, 12u);

    MessageOrchestrator::getInstance()->postToEngine(new EraseNodeMessage(chain[2]));
    runBothSides();
    for (Interface* panel : {early, late})
    {
        // Erasing chain[2] takes eleven nodes, chain[2] to chain[12], and the entity under
        // chain[3]: 15 - 12 = 3.
        EXPECT_EQ(treeOf(panel)->getItemCount(), 3u);
        // The expected text puts children in brackets after their parent and a space between
        // siblings.
        EXPECT_EQ(shape(treeOf(panel)),
                  text(element(top)->name) + "(" + text(element(chain[1])->name) + ") " + text(element(other)->name));
    }
}

TEST_F(GraphPanelTests, SelectingInTheTreeAsksTheEngineByIdAndANodeStandsForItsFirstEntity)
{
    Interface* panel = openGraph();
    const int32_t bare = createNode();
    const int32_t dressed = createNode();
    const int32_t entity = createEntity(dressed);
    qvWinUi::TreeView* tree = treeOf(panel);

    pickItem(tree, element(dressed));
    runBothSides();
    EXPECT_EQ(graph()->selectedEntity, graph()->getEntity(uint32_t(entity)));
    // The node was picked, but the selection ends on its entity's item, once the engine has
    // answered.
    EXPECT_EQ(tree->getSelectedItem(), tree->getItemFromData(element(entity)));
    const std::vector<std::string> shown = fields(panel);
    // A new node stands at the origin without rotation and with scale 1, hence three ones at the
    // end.
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "1", "1", "1"}));

    // A node without entity: the tree highlights it, nothing else changes.
    pickItem(tree, element(bare));
    runBothSides();
    EXPECT_EQ(graph()->selectedEntity, graph()->getEntity(uint32_t(entity)));
    EXPECT_EQ(tree->getSelectedItem(), tree->getItemFromData(element(bare)));
    // Both nodes still have the default transform, so equal fields do not tell which node is
    // shown. The test with two nodes apart does.
    EXPECT_EQ(fields(panel), shown);

    pickItem(tree, nullptr);
    runBothSides();
    EXPECT_EQ(graph()->selectedEntity, nullptr);
    // With nothing selected the fields are blank, not zero.
    EXPECT_EQ(fields(panel), std::vector<std::string>(9, ""));
}

TEST_F(GraphPanelTests, ApplySetsTheSelectedNodeAndTheFieldsShowWhatTheNodeReadsBack)
{
    Interface* panel = openGraph();
    const int32_t node = createNode();
    const int32_t entity = createEntity(node);
    pickItem(treeOf(panel), element(entity));
    runBothSides();

    // The position and scale values are exact as floats, so they can be compared for equality
    // further down. The rotation goes through a quaternion and needs a tolerance.
    type(panel, {"10", "0", "-2.5", "0", "45", "0", "1.5", "2", "10"});
    click(component(root(panel) + "_NODE_OK"));
    runBothSides();
    qvGraphics::Node* engineNode = graph()->getNode(uint32_t(node));
    const qvMaths::Vector position = engineNode->getPositionAbsolute();
    EXPECT_EQ(position.x, 10.f);
    EXPECT_EQ(position.z, -2.5f);
    const qvMaths::Vector angles = engineNode->getOrientationAbsolute().getAsEulerAngles();
    // The field takes degrees and the engine answers in radians: 45 * pi / 180 = 0.785398.
    EXPECT_NEAR(angles.y, 0.785398f, 1e-4f);
    EXPECT_NEAR(angles.x, 0.f, 1e-4f);
    const std::vector<std::string> shown = fields(panel);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3),
              (std::vector<std::string>{"10", "0", "-2.5"}));
    EXPECT_NEAR(std::stof(shown[4]), 45.f, 1e-3f);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 6, shown.end()), (std::vector<std::string>{"1.5", "2", "10"}));
    // Only position x is typed anew. The other eight fields still hold what the node read back,
    // and are applied again with it.
    type(panel, {"-0.25"});
    click(component(root(panel) + "_NODE_OK"));
    runBothSides();
    EXPECT_EQ(fields(panel).front(), "-0.25");

    // Without a selected item nothing is posted.
    treeOf(panel)->setSelectedItem(nullptr);
    click(component(root(panel) + "_NODE_OK"));
    // Counted before either side runs, so a request posted by the click would still be waiting
    // here.
    EXPECT_EQ(pendingRequests(), 0u);
}

// Two nodes apart, one of them without entities: what the fields show and what "Apply" moves is the node
// clicked, never the one the engine still has selected.
TEST_F(GraphPanelTests, TheFieldsShowAndApplyMovesTheNodeClickedEvenWhenTheEngineSelectedAnother)
{
    Interface* panel = openGraph();
    const int32_t dressed = createNode();
    const int32_t entity = createEntity(dressed);
    const int32_t bare = createNode();
    // The two positions differ in x and y, so a field that shows the wrong node cannot pass by
    // chance.
    const struct
    {
        int32_t id;
        qvMaths::Vector position;
        qvMaths::Vector degrees;
    } placed[] = {{dressed, qvMaths::Vector(1.5f, 0.f, 0.f), qvMaths::Vector(20.f, 30.f, 0.f)},
                  {bare, qvMaths::Vector(-3.f, 2.f, 0.f), qvMaths::Vector(0.f, 0.f, 0.f)}};
    for (const auto& node : placed)
    {
        qvGraphics::Node* engineNode = graph()->getNode(uint32_t(node.id));
        engineNode->setPositionAbsolute(node.position);
        // The factor is pi / 180, so 30 degrees become about 0.5236 radians.
        engineNode->setOrientationAbsolute(qvMaths::Quaternion(node.degrees * 0.017453292f));
        // The snapshot the element holds, as a load or the gizmo gives it.
        qvEditor::MessageOrchestrator::getInstance()->postToUi(
            qvEditor::UpdateNodeMessage::replyFor(node.id, *engineNode).release());
    }
    // Delivers the snapshots before the first pick, as the fields are filled from what the
    // elements hold.
    runBothSides();
    qvWinUi::TreeView* tree = treeOf(panel);

    pickItem(tree, element(dressed));
    runBothSides();
    std::vector<std::string> shown = fields(panel);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3), (std::vector<std::string>{"1.5", "0", "0"}));
    EXPECT_NEAR(std::stof(shown[3]), 20.f, 1e-3f);
    EXPECT_NEAR(std::stof(shown[4]), 30.f, 1e-3f);
    EXPECT_EQ(graph()->selectedEntity, graph()->getEntity(uint32_t(entity)));

    // The bare node: the engine keeps its selection, the fields show the node clicked.
    pickItem(tree, element(bare));
    runBothSides();
    EXPECT_EQ(tree->getSelectedItem(), tree->getItemFromData(element(bare)));
    EXPECT_EQ(fields(panel), (std::vector<std::string>{"-3", "2", "0", "0", "0", "0", "1", "1", "1"}));

    type(panel, {"-3", "5"});
    click(component(root(panel) + "_NODE_OK"));
    runBothSides();
    // Position y of the clicked node goes from 2 to 5. The other node keeps its place although its
    // entity is still the engine's selection.
    EXPECT_EQ(graph()->getNode(uint32_t(bare))->getPositionAbsolute().y, 5.f);
    EXPECT_EQ(graph()->getNode(uint32_t(dressed))->getPositionAbsolute().x, 1.5f);
    EXPECT_EQ(graph()->getNode(uint32_t(dressed))->getPositionAbsolute().y, 0.f);
    EXPECT_EQ(fields(panel)[1], "5");
    // The pointer is followed on the next line. The element's snapshot is checked as well as the
    // engine's node, since a reply could reach the wrong element.
    ASSERT_NE(element(dressed)->transform, nullptr);
    EXPECT_EQ(element(dressed)->transform->positionAbsolute.y, 0.f);

    // A reply for the bare node that arrives once the first one is clicked leaves the fields on the first.
    pickItem(tree, element(dressed));
    runBothSides();
    qvEditor::MessageOrchestrator::getInstance()->postToUi(
        qvEditor::UpdateNodeMessage::replyFor(bare, *graph()->getNode(uint32_t(bare))).release());
    runBothSides();
    // The bare node's reply carries x = -3, so 1.5 shows that it was not written into the fields.
    EXPECT_EQ(fields(panel)[0], "1.5");
    // One for the node shown, sent for its entity's element, refreshes them.
    graph()->getNode(uint32_t(dressed))->setPositionAbsolute(qvMaths::Vector(7.f, 0.f, 0.f));
    qvEditor::MessageOrchestrator::getInstance()->postToUi(
        qvEditor::UpdateNodeMessage::replyFor(entity, *graph()->getNode(uint32_t(dressed))).release());
    runBothSides();
    EXPECT_EQ(fields(panel)[0], "7");
}
