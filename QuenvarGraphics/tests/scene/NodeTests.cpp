/*
 * Exercises scene nodes through the node manager: how a parent's transform reaches its children,
 * how absolute setters are turned into parent-relative values, when listeners are told of a
 * change, and how nodes are named, exported and imported. The nodes live in one shared manager,
 * which is destroyed after each test, so a node pointer is good only until the next kill.
 * Transforms are brought up to date when they are read: a setter marks the node and its
 * descendants as out of date, and the next getter does the work. That is why several tests read a
 * node before they change something.
 */
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeChangeListener.h>
#include <QuenvarGraphics/scene/NodeManager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using qvGraphics::Node;
using qvGraphics::NodeManager;
using qvMaths::Matrix;
using qvMaths::Quaternion;
using qvMaths::Vector;

namespace
{
    // Radians. A quarter turn maps axes onto axes, so the expected vectors are whole numbers and
    // the tolerance only absorbs rounding.
    const float HALF_PI = 1.5707964f;

    // Compares w as well, so each expected value has to say whether the result carries w = 1 or w
    // = 0.
    void expectNear(const Vector& actual, const Vector& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
        EXPECT_NEAR(actual.w, expected.w, tolerance);
    }

    // On failure the message names the row and column, since the comparison line is the same for
    // all 16 elements.
    void expectNear(const Matrix& actual, const Matrix& expected)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
    }

    // The callback does not say which node changed, so a test that watches two nodes needs one
    // listener for each.
    struct CountingListener : qvGraphics::NodeChangeListener
    {
        void onNodeChanged() override { ++calls; }
        int calls = 0;
    };

    // Killing the manager after each test frees the names and restarts the automatic numbering;
    // two tests here expect a first unnamed node called Node_0.
    class NodeTest : public ::testing::Test
    {
    protected:
        void TearDown() override { NodeManager::kill(); }

        // Asking twice for one name gives the same node. The instance is fetched on each call
        // because kill may have run in between.
        Node* node(const char* name) { return NodeManager::getInstance()->createOrRetrieve(name); }

        // Has the node fill a local tree, then turns that into JSON text. The result is a
        // std::string so that tests can search and compare it.
        std::string exportText(Node* n)
        {
            qvExport::Node tree;
            n->exportClassToTree(&tree);
            const qvMemory::String text = qvExport::JsonExporter::exportTreeIntoString(&tree);
            return std::string(text.getData(), text.getSize());
        }

        // The parsed tree is held by result, which therefore has to stay in scope until the node
        // has read it. A failed ASSERT leaves only this helper, not the test that called it.
        void import(Node* n, const char* json)
        {
            qvExport::ExporterLoadResult result = qvExport::JsonExporter::importIntoTree(json);
            ASSERT_NE(result.root.get(), nullptr);
            n->importClassFromTree(result.root.get());
        }
    };
}

TEST_F(NodeTest, HierarchyPlacesChildrenInTheParentsSpace)
{
    struct Case
    {
        const char* what;
        // The lambdas in the table capture nothing, which is what lets them convert to a plain
        // function pointer.
        void (*setParent)(Node*);
        Vector childPosition;
        Vector expectedAbsolute;
        Vector expectedScale;
    };
    // A quarter turn about y carries +z to +x, so a child at (0, 0, 1) ends up at (1, 0, 0). A
    // parent scale of 2 doubles both the child's offset, (1, 2, 3) to (2, 4, 6), and its absolute
    // scale.
    const Case cases[] = {
        {"translated parent", [](Node* p) { p->setPositionRelative(Vector(10, 0, 0)); }, Vector(1, 0, 0),
         Vector(11, 0, 0, 1), Vector(1, 1, 1, 1)},
        {"parent turned 90 degrees about y",
         [](Node* p) { p->setOrientationRelative(Quaternion(Vector(0, 1, 0), HALF_PI)); }, Vector(0, 0, 1),
         Vector(1, 0, 0, 1), Vector(1, 1, 1, 1)},
        {"parent scaled by 2", [](Node* p) { p->setScaleRelative(Vector(2, 2, 2)); }, Vector(1, 2, 3),
         Vector(2, 4, 6, 1), Vector(2, 2, 2, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Node* parent = node("parent");
        Node* child = node("child");
        // The link is made before the parent changes, so the change has to reach a child that is
        // already attached.
        child->setParentNode(parent);
        c.setParent(parent);
        child->setPositionRelative(c.childPosition);
        expectNear(child->getPositionAbsolute(), c.expectedAbsolute);
        expectNear(child->getScaleAbsolute(), c.expectedScale);
        // The next row asks for the same two names. Without this it would get the old nodes, and
        // the first row's translation would add to the second row's turn.
        NodeManager::kill();
    }
    // Unturned, front is +z, up is +y and right is +x. The quarter turn about y takes front to +x
    // and right to -z, and leaves up alone.
    Node* turned = node("turned");
    turned->setOrientationRelative(Quaternion(Vector(0, 1, 0), HALF_PI));
    expectNear(turned->getAbsoluteFront(), Vector(1, 0, 0, 1));
    expectNear(turned->getAbsoluteUp(), Vector(0, 1, 0, 1));
    expectNear(turned->getAbsoluteRight(), Vector(0, 0, -1, 1));
}

// Absolute setters store a relative value worked out through the parent's transform, so each step
// checks the stored value, the resulting world value, or both.
TEST_F(NodeTest, AbsoluteSettersWorkThroughTheParent)
{
    Node* parent = node("parent");
    Node* child = node("child");
    // A node that nobody has touched has exactly the default matrix, hence the comparison without
    // tolerance.
    EXPECT_EQ(child->getAbsoluteTransform(), Matrix());
    expectNear(child->getPositionAbsolute(), Vector(0, 0, 0, 1));
    child->setParentNode(parent);
    parent->setPositionRelative(Vector(10, 0, 0));
    parent->setOrientationRelative(Quaternion(Vector(0, 1, 0), HALF_PI));

    // This is the parent's own origin, so the relative position must come out as zero however the
    // parent is turned.
    child->setPositionAbsolute(Vector(10, 0, 0));
    expectNear(child->getPositionRelative(), Vector(0, 0, 0, 1));
    expectNear(child->getPositionAbsolute(), Vector(10, 0, 0, 1));

    // Absolute displacement (w = 0) along world x is along the parent's +z.
    child->translateAbsolute(Vector(1, 0, 0, 0));
    expectNear(child->getPositionRelative(), Vector(0, 0, 1, 1));
    expectNear(child->getPositionAbsolute(), Vector(11, 0, 0, 1));

    child->setOrientationAbsolute(Quaternion());
    const Quaternion world = child->getOrientationAbsolute();
    // A quaternion and its negative describe the same turn, so the sign of w is dropped before
    // comparing.
    expectNear(Vector(world.x, world.y, world.z, std::fabs(world.w)), Vector(0, 0, 0, 1));

    // A relative displacement follows the node's own axes.
    Node* root = node("root");
    root->setOrientationRelative(Quaternion(Vector(0, 1, 0), HALF_PI));
    // After the turn the node's z axis points along world x, so 2 units along z end at (2, 0, 0).
    root->translateRelative(Vector(0, 0, 2, 0));
    expectNear(root->getPositionAbsolute(), Vector(2, 0, 0, 1));

    // Turning about the node's own axes and about the parent's axes differ in order.
    Node* a = node("a");
    Node* b = node("b");
    const Quaternion aboutY(Vector(0, 1, 0), HALF_PI);
    const Quaternion aboutX(Vector(1, 0, 0), HALF_PI);
    a->setOrientationRelative(aboutY);
    a->rotateRelative(aboutX);
    b->setOrientationRelative(aboutY);
    b->rotateAbsolute(aboutX);
    // For a, the x turn acts first on the front vector, +z to -y, and the y turn leaves -y alone.
    // For b, the y turn acts first, +z to +x, and the x turn leaves +x alone.
    expectNear(a->getAbsoluteFront(), Vector(0, -1, 0, 1));
    expectNear(b->getAbsoluteFront(), Vector(1, 0, 0, 1));

    Node* scaledParent = node("scaledParent");
    Node* scaledChild = node("scaledChild");
    scaledChild->setParentNode(scaledParent);
    scaledParent->setScaleRelative(Vector(2, 2, 2));
    scaledChild->setScaleAbsolute(Vector(4, 4, 4));
    // World scale 4 under a parent scaled by 2 is stored as 4 / 2 = 2.
    expectNear(scaledChild->getScaleRelative(), Vector(2, 2, 2, 0));
    // applyScale replaces the relative scale instead of multiplying it: 2 becomes 3, not 6. The w
    // of 9 passed in is not kept.
    scaledChild->applyScale(Vector(3, 3, 3, 9));
    expectNear(scaledChild->getScaleRelative(), Vector(3, 3, 3, 0));
}

// A matrix given to a setter is split into position, orientation and scale, and both forms must
// agree afterwards.
TEST_F(NodeTest, MatrixSettersDecomposeAndStayClean)
{
    Node* parent = node("parent");
    Node* child = node("child");
    child->setParentNode(parent);
    parent->setPositionRelative(Vector(0, 5, 0));

    Matrix world;
    world.setToTransformation(Vector(1, 2, 3), Quaternion(Vector(0, 0, 1), HALF_PI), Vector(2, 2, 2));
    child->setAbsoluteTransform(world);
    expectNear(child->getAbsoluteTransform(), world);
    // The parent sits at y = 5, so world y = 2 is stored as 2 - 5 = -3.
    expectNear(child->getPositionRelative(), Vector(1, -3, 3, 1));
    // A scale taken out of a matrix has w = 1, whereas one set through setScaleAbsolute or
    // applyScale reads back with w = 0.
    expectNear(child->getScaleRelative(), Vector(2, 2, 2, 1));
    // The decomposed values rebuild the same matrices.
    child->dispatchDirtyTransform();
    expectNear(child->getAbsoluteTransform(), world);

    child->setRelativeTransform(world);
    expectNear(child->getRelativeTransform(), world);
    // The same matrix is now relative to the parent, so world y is 2 + 5 = 7.
    expectNear(child->getPositionAbsolute(), Vector(1, 7, 3, 1));
}

TEST_F(NodeTest, ListenersHearTheFirstChangeUntilTheNextRead)
{
    Node* parent = node("parent");
    Node* child = node("child");
    child->setParentNode(parent);
    CountingListener onChild;
    CountingListener onParent;
    child->registerListener(&onChild);
    parent->registerListener(&onParent);
    // A node that is already out of date does not notify again, so both are read first to start
    // from the up-to-date state.
    child->getAbsoluteTransform();
    parent->getAbsoluteTransform();

    parent->setPositionRelative(Vector(1, 0, 0));
    // Both nodes are still out of date from the first move, so this one reaches neither listener
    // and the counts stay at 1.
    parent->setPositionRelative(Vector(2, 0, 0));
    EXPECT_EQ(onParent.calls, 1);
    EXPECT_EQ(onChild.calls, 1);

    // Reading the parent cleans it but not the child, which hears nothing more until it is read.
    parent->getAbsoluteTransform();
    parent->setPositionRelative(Vector(3, 0, 0));
    EXPECT_EQ(onParent.calls, 2);
    EXPECT_EQ(onChild.calls, 1);
    child->getAbsoluteTransform();
    parent->getAbsoluteTransform();
    // Both nodes have been read since their last notification, so this move reaches the child
    // again and its count goes from 1 to 2.
    parent->setPositionRelative(Vector(4, 0, 0));
    EXPECT_EQ(onChild.calls, 2);

    // The matrix setters tell the listeners although the node stays clean.
    child->setRelativeTransform(Matrix());
    // The child has not been read since its last notification, so an ordinary setter would be
    // silent here; the matrix setter still raises the count from 2 to 3.
    EXPECT_EQ(onChild.calls, 3);

    child->unregisterListener(&onChild);
    // Reading puts the child back in the state where a change would notify, so the unchanged count
    // below can only come from the unregistering.
    child->getAbsoluteTransform();
    child->setPositionRelative(Vector(0, 1, 0));
    EXPECT_EQ(onChild.calls, 3);
}

TEST_F(NodeTest, ReParentingAndDestruction)
{
    Node* parent = node("parent");
    Node* other = node("other");
    Node* child = node("child");
    child->setParentNode(parent);
    // Setting the same parent again adds no second entry, and a node cannot become its own parent;
    // both calls leave the links as they were.
    child->setParentNode(parent);
    child->setParentNode(child);
    EXPECT_EQ(parent->getNumChildNode(), 1u);
    EXPECT_EQ(child->getParentNode(), parent);
    EXPECT_EQ(parent->getChildNode(1), nullptr);

    parent->setPositionRelative(Vector(5, 0, 0));
    child->setPositionRelative(Vector(1, 0, 0));
    expectNear(child->getPositionAbsolute(), Vector(6, 0, 0, 1));
    // A new parent keeps the relative position, not the place in the world: the child was at 5 + 1
    // = 6 and is now at 0 + 1 = 1.
    child->setParentNode(other);
    EXPECT_EQ(parent->getNumChildNode(), 0u);
    EXPECT_EQ(other->getChildNode(0), child);
    expectNear(child->getPositionAbsolute(), Vector(1, 0, 0, 1));

    // A null parent detaches the node, after which its absolute and relative transforms are the
    // same.
    child->setParentNode(nullptr);
    EXPECT_EQ(other->getNumChildNode(), 0u);
    EXPECT_EQ(child->getAbsoluteTransform(), child->getRelativeTransform());
    // The old parent moving no longer affects it.
    other->setPositionRelative(Vector(0, 9, 0));
    expectNear(child->getPositionAbsolute(), Vector(1, 0, 0, 1));

    Node* kids[3] = {node("k0"), node("k1"), node("k2")};
    for (Node* kid : kids)
    {
        kid->setParentNode(parent);
        kid->setPositionRelative(Vector(0, 0, 1));
        // Stores a world position of (5, 0, 1) in each kid. Erasing the parent must then mark the
        // kids as out of date, or they would go on returning it.
        kid->getAbsoluteTransform();
    }
    // Destroying a parent does not destroy its children; they become roots and keep their relative
    // values.
    NodeManager::getInstance()->erase("parent");
    EXPECT_EQ(NodeManager::getInstance()->get("parent"), nullptr);
    for (Node* kid : kids)
    {
        EXPECT_EQ(kid->getParentNode(), nullptr);
        EXPECT_EQ(kid->getAbsoluteTransform(), kid->getRelativeTransform());
        expectNear(kid->getPositionAbsolute(), Vector(0, 0, 1, 1));
    }
    // Erasing a child leaves its parent's list.
    kids[1]->setParentNode(kids[0]);
    NodeManager::getInstance()->erase("k1");
    EXPECT_EQ(kids[0]->getNumChildNode(), 0u);
}

TEST_F(NodeTest, ManagerNamesFindsAndSkipsHiddenNodes)
{
    NodeManager* manager = NodeManager::getInstance();
    EXPECT_EQ(manager->create()->getName(), "Node_0");
    EXPECT_EQ(manager->create()->getName(), "Node_1");
    Node* taken = manager->createOrRetrieve("Node_2");
    // The counter has reached 2 and that name is taken, so create returns the existing node. A
    // caller cannot count on getting a new one.
    EXPECT_EQ(manager->create(), taken);
    manager->erase("Node_0");
    // A number freed by erase is not used again: the counter has moved past 2, so the next name is
    // Node_3, not Node_0.
    EXPECT_EQ(manager->create()->getName(), "Node_3");
    manager->kill();

    // kill destroyed the instance, so the old manager pointer must not be used any more.
    manager = NodeManager::getInstance();
    Node* hidden = manager->createOrRetrieve("hidden");
    Node* visible = manager->createOrRetrieve("visible");
    hidden->setHidden(true);
    // The index counts visible nodes only, so index 1 is already past the end although the manager
    // holds two nodes. Hidden nodes can still be found by name.
    EXPECT_EQ(manager->getByIndex(0), visible);
    EXPECT_EQ(manager->getByIndex(1), nullptr);
    EXPECT_EQ(manager->getByIndex(7), nullptr);
    EXPECT_EQ(manager->get("missing"), nullptr);

    // rename changes both the manager's entry and the node's own name.
    manager->rename("visible", "seen");
    EXPECT_EQ(manager->get("visible"), nullptr);
    EXPECT_EQ(manager->get("seen"), visible);
    EXPECT_EQ(visible->getName(), "seen");
    // Renaming onto a taken name is refused, so both nodes keep their entries.
    manager->rename("seen", "hidden");
    EXPECT_EQ(manager->get("seen"), visible);
    EXPECT_EQ(manager->get("hidden"), hidden);
    manager->rename("missing", "other");
    EXPECT_EQ(manager->get("other"), nullptr);
}

TEST_F(NodeTest, ExportWritesLocalValuesAsText)
{
    Node* plain = node("a");
    // A node without children writes no "children" member at all.
    EXPECT_EQ(exportText(plain), "{\n"
                                 "    \"position\": \"0, 0, 0\",\n"
                                 "    \"orientationEuler\": \"0, 0, 0\",\n"
                                 "    \"scale\": \"1, 1, 1\",\n"
                                 "    \"name\": \"a\"\n"
                                 "}");

    Node* moved = node("b");
    moved->setPositionRelative(Vector(1.5f, -2, 1000000));
    moved->setScaleRelative(Vector(0.1234567f, 2, 3));
    Node* shown = node("shown");
    Node* hidden = node("hidden");
    shown->setParentNode(moved);
    hidden->setParentNode(moved);
    hidden->setHidden(true);
    const std::string text = exportText(moved);
    // Numbers are written with six significant digits, so 1000000 becomes 1e+06 and 0.1234567 is
    // rounded to 0.123457. Finer detail is lost in an export.
    EXPECT_NE(text.find("\"position\": \"1.5, -2, 1e+06\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"scale\": \"0.123457, 2, 3\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"name\": \"shown\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"hidden\""), std::string::npos) << text;

    shown->setHidden(true);
    // The member is written as soon as the node has a child, hidden or not; with both children
    // hidden the list is there but empty.
    EXPECT_NE(exportText(moved).find("\"children\": []"), std::string::npos);
}

TEST_F(NodeTest, ImportReadsValuesAndChildren)
{
    Node* target = node("target");
    import(target, R"({ "position": "1, 2, 3", "orientation": "0, 0, 0, 1", "orientationEuler": "0, 1.5708, 0",
                        "scale": "2, 2, 2", "name": "renamed",
                        "children": [ { "name": "kid", "position": "0, 0, 1" }, { "scale": "3, 3, 3" } ] })");
    expectNear(target->getPositionRelative(), Vector(1, 2, 3, 0));
    // Both orientation forms are given and the Euler angles win: the quaternion alone would leave
    // the front at +z. The tolerance is wider because 1.5708 is a rounded quarter turn.
    expectNear(target->getAbsoluteFront(), Vector(1, 0, 0, 1), 1e-4f);
    expectNear(target->getScaleRelative(), Vector(2, 2, 2, 0));
    EXPECT_EQ(target->getName(), "renamed");
    // The manager's entry keeps its old name.
    EXPECT_EQ(NodeManager::getInstance()->get("target"), target);

    ASSERT_EQ(target->getNumChildNode(), 2u);
    Node* kid = NodeManager::getInstance()->get("kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(target->getChildNode(0), kid);
    // The kid's (0, 0, 1) is scaled by 2, turned onto +x, then moved by the target's position: (2,
    // 0, 0) + (1, 2, 3) = (3, 2, 3).
    expectNear(kid->getPositionAbsolute(), Vector(1 + 2, 2, 3, 1), 1e-4f);
    // A child declared without a name gets the manager's next automatic one.
    EXPECT_EQ(target->getChildNode(1)->getName(), "Node_0");
    expectNear(target->getChildNode(1)->getScaleRelative(), Vector(3, 3, 3, 0));

    // Mistyped members are skipped; the orientation alone is read when there are no Euler angles.
    import(target, R"({ "position": 5, "orientation": "0, 0, 0.7071068, 0.7071068" })");
    expectNear(target->getPositionRelative(), Vector(1, 2, 3, 0));
    // This quaternion is a quarter turn about z, which takes right from +x to +y.
    expectNear(target->getAbsoluteRight(), Vector(0, 1, 0, 1), 1e-4f);
    // A declaration without "children" leaves the existing children in place.
    EXPECT_EQ(target->getNumChildNode(), 2u);
}

TEST_F(NodeTest, DeclarationsRoundTrip)
{
    Node* source = node("source");
    source->setPositionRelative(Vector(1.25f, -3, 7));
    source->setOrientationRelative(Quaternion(Vector(0.3f, 0.2f, 0.1f, 0.0f)));
    source->setScaleRelative(Vector(2, 0.5f, 1));
    Node* kid = node("kid");
    kid->setParentNode(source);
    kid->setPositionRelative(Vector(0, 4, 0));
    const std::string text = exportText(source);

    // The text is a copy of its own and outlives the nodes. With the originals gone, the kid found
    // below must have been made by the import.
    NodeManager::kill();
    Node* copy = node("copy");
    import(copy, text.c_str());
    // Comparing the text covers the name too, since the import renames the copy to "source".
    EXPECT_EQ(exportText(copy), text);
    Node* kidCopy = NodeManager::getInstance()->get("kid");
    ASSERT_NE(kidCopy, nullptr);
    EXPECT_EQ(kidCopy->getParentNode(), copy);
}
