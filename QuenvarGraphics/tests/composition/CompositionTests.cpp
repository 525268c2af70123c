/*
 * Tests compositors, their nodes, target operations and passes, together with the managers that
 * hand out the objects they refer to. The tests import JSON declarations or call setters, then
 * check getters, exported text, logged messages or the journal of the null graphics back-end.
 * Objects are mostly reached by name through their managers, so one made by an import can be
 * looked up afterwards and compared by address.
 */
#include "../scene/SceneFixture.h"

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <string>

using qvGraphics::Compositor;
using qvGraphics::CompositorManager;
using qvGraphics::TargetDescriptor;
using qvGraphics::TargetOperations;

namespace
{
    // Adds short ways to get compositors, operations and textures to the scene fixture. The
    // helpers return plain pointers that the tests never delete.
    class CompositionTest : public SceneFixture
    {
    protected:
        Compositor* compositor(const char* name) { return CompositorManager::getInstance()->createOrRetrieve(name); }

        TargetOperations* operations()
        {
            // Each call adds another node to the compositor named "c", so the operations returned
            // start without passes or targets from an earlier call.
            return compositor("c")->addNode()->addOperations();
        }

        qvGraphics::Texture* texture(const char* name)
        {
            return qvGraphics::TextureManager::getInstance()->createOrRetrieve(name);
        }

        // Spells the colour targets in order, each followed by a space, so that one string
        // comparison checks both their order and their number. A descriptor without a texture
        // stands for the back buffer and reads BB; a missing descriptor reads as a question mark.
        // Texture "a" followed by the back buffer gives "a BB ", trailing space included.
        std::string colorTargets(TargetOperations* ops)
        {
            std::string text;
            for (unsigned int i = 0; i < ops->getColorTargetCount(); ++i)
            {
                const TargetDescriptor* target = ops->getColorTargetDescriptor(i);
                text += target == nullptr ? "?" : target->texture == nullptr ? "BB" : qvTestSupport::textOf(target->texture->getResourceName());
                text += " ";
            }
            return text;
        }
    };

    // Every pass kind and every colour-target form, with every reference member set.
    const char* const FULL_COMPOSITOR = R"({
        "name": "ignored",
        "nodes": [
            { "name": "first", "operations": [
                { "colorTargets": "QUENVAR_BACK_BUFFER", "depthTarget": "QUENVAR_DEPTH_BUFFER", "overloadViewport": "half",
                  "passes": [
                    { "type": "clearTargets", "name": "clear", "shouldClearStencil": false, "clearColor": "1 0 0 1",
                      "clearDepthValue": 0.5, "clearStencilValue": 3, "colorTargetIndex": 0 },
                    { "type": "renderScene", "name": "scene", "transparent": true, "renderQueue": "opaque",
                      "renderCam": "eye", "cullingCam": "cull", "lodCam": "lod", "blendState": "blend",
                      "rasterState": "raster", "depthState": "depth" } ],
                  "name": "main" },
                { "colorTargets": "albedo", "depthTarget": "depthTexture", "passes": [
                    { "type": "monoMaterial", "name": "mono", "renderQueue": "opaque", "shader": "flat" },
                    { "type": "instancing", "name": "grass", "renderCam": "eye", "shader": "flat", "renderable": "blade",
                      "instanceNumber": 4 } ] },
                { "colorTargets": { "name": "cube", "indexInTextureArray": 3, "mipIndex": 2 }, "depthTarget": "NULL",
                  "passes": [ { "type": "compute", "name": "blur", "xThreads": 8, "yThreads": 4, "zThreads": 2,
                                "shader": "blurShader" } ] },
                { "colorTargets": [ { "name": "a" }, { "name": "b", "mipIndex": 1 } ], "depthTarget": "NULL",
                  "passes": [ { "type": "postProcess", "name": "tone", "backProcess": true, "blendState": "blend",
                                "camera": "eye", "shader": "toneShader" } ] },
                { "colorTargets": [ { "name": "a" }, "QUENVAR_BACK_BUFFER" ], "depthTarget": "NULL",
                  "passes": [ { "type": "raytracing", "name": "rays", "width": 64, "height": 32, "depth": 1,
                                "maxTraceRecursionDepth": 3, "rq": "traced", "raygenMissShader": "raygen" } ] },
                { "colorTargets": "NULL", "depthTarget": "NULL", "passes": [] } ] },
            { "active": false, "operations": [] } ] })";
}

// Imports the full declaration into one compositor, exports it, imports that text into a second
// one and exports again. Equal texts show that import reads back what export writes. The getters
// are then checked mainly on the second compositor, whose values have already passed through an
// export, so a member lost on the way would show there.
TEST_F(CompositionTest, FullDeclarationReExportsIdentically)
{
    Compositor* first = compositor("first");
    import(first, FULL_COMPOSITOR);
    // An assertion that stops the test, since the next line dereferences node 1.
    ASSERT_EQ(first->getNodeCount(), 2u);
    EXPECT_FALSE(first->getNode(1)->getActive());
    // The declaration carries the name "ignored", but the compositor keeps the name it was created
    // with.
    EXPECT_EQ(first->getResourceName(), "first");
    const std::string text = exportText(first);

    Compositor* second = compositor("second");
    import(second, text);
    // Not const, because its name is patched below: the 8 characters replaced are the word second
    // with its two quotes.
    std::string again = exportText(second);
    // Only the compositor's own name differs.
    again.replace(again.find("\"second\""), 8, "\"first\"");
    EXPECT_EQ(again, text);

    // The values behind the text.
    TargetOperations* main = second->getNode(0)->getOperations(0);
    // The two reserved names in the declaration select the back buffer and the chain's depth
    // buffer instead of textures with those names.
    EXPECT_TRUE(main->isToBackBuffer());
    EXPECT_TRUE(main->isToChainDepthBuffer());
    // Compared by address with the manager's object of that name, as are the queue, camera and
    // mesh further down.
    EXPECT_EQ(main->getOverloadedViewport(), qvGraphics::ViewportManager::getInstance()->get("half"));
    // The static casts are unchecked and rely on the order of the passes in the declaration: in
    // the first operations, the clear pass is 0 and the scene pass is 1.
    auto* clear = static_cast<qvGraphics::ClearTargetsPass*>(main->getPass(0));
    EXPECT_FALSE(clear->getShouldClearStencil());
    // The declaration does not mention this flag, so the pass keeps its default, which is to
    // clear.
    EXPECT_TRUE(clear->getShouldClearDepth());
    EXPECT_EQ(clear->getClearStencilValue(), 3);
    auto* scene = static_cast<qvGraphics::RenderScenePass*>(main->getPass(1));
    EXPECT_EQ(scene->getRenderQueue(), qvGraphics::RenderQueueManager::getInstance()->get("opaque"));
    EXPECT_EQ(scene->getRenderCam(), qvGraphics::CameraManager::getInstance()->get("eye"));
    EXPECT_TRUE(scene->isTransparentPass());
    auto* grass = static_cast<qvGraphics::InstancingPass*>(second->getNode(0)->getOperations(1)->getPass(1));
    EXPECT_EQ(grass->getInstanceNumber(), 4u);
    EXPECT_EQ(grass->getToRender(), qvGraphics::MeshManager::getInstance()->get("blade"));
    TargetOperations* cube = second->getNode(0)->getOperations(2);
    // Asserted because the lines below dereference the descriptor.
    ASSERT_NE(cube->getColorTargetDescriptor(0), nullptr);
    EXPECT_EQ(cube->getColorTargetDescriptor(0)->mipIndex, 2u);
    EXPECT_EQ(cube->getColorTargetDescriptor(0)->indexInTextureArray, 3u);
    // Use as a target also sets the texture's render flag: colour targets get RENDER_TARGET, and
    // the depth target below gets DEPTH_RENDER_TARGET.
    EXPECT_EQ(cube->getColorTargetDescriptor(0)->texture->getRenderFlag(), qvGraphics::RENDER_TARGET);
    EXPECT_EQ(second->getNode(0)->getOperations(1)->getDepthTarget()->getRenderFlag(), qvGraphics::DEPTH_RENDER_TARGET);
    // The back buffer beside another target keeps its place.
    TargetOperations* mixed = second->getNode(0)->getOperations(4);
    EXPECT_EQ(colorTargets(mixed), "a BB ");
    // Texture "a" takes index 0, which leaves index 1 for the back buffer.
    EXPECT_EQ(mixed->getBackBufferViewIndex(), 1u);
    // A line break straight after the closing quote, with no comma, is how the last item of an
    // array is written, so this finds the back buffer listed behind "a".
    EXPECT_NE(text.find("\"QUENVAR_BACK_BUFFER\"\n"), std::string::npos);
}

// Follows one list of colour targets while the back buffer is inserted, moved and removed, and
// checks that the stored back-buffer index keeps matching its place in the list.
TEST_F(CompositionTest, BackBufferIndexTable)
{
    TargetOperations* ops = operations();
    qvGraphics::Texture* a = texture("A");
    qvGraphics::Texture* b = texture("B");
    ops->addColorTarget(TargetDescriptor(a));
    ops->addColorTarget(TargetDescriptor(b));
    // Index 5 lies past the end of the two textures, so the back buffer is appended as the third
    // entry, at index 2.
    ops->setToBackBuffer(true, 5);
    EXPECT_EQ(ops->getColorTargetCount(), 3u);
    EXPECT_EQ(ops->getBackBufferViewIndex(), 2u);
    // Switching it off takes the entry out of the list, and the textures keep their order.
    ops->setToBackBuffer(false, 0);
    EXPECT_EQ(colorTargets(ops), "A B ");

    ops->setToBackBuffer(true, 0);
    EXPECT_EQ(colorTargets(ops), "BB A B ");
    // The back buffer is already listed, so it moves. Index 9 is limited to the last entry, 2, and
    // the two entries trade places: BB A B becomes B A BB. Shifting the others down would have
    // given A B BB instead.
    ops->setToBackBuffer(true, 9);
    EXPECT_EQ(colorTargets(ops), "B A BB ");
    EXPECT_EQ(ops->getBackBufferViewIndex(), 2u);
    // The back-buffer entry reads as the active context's back buffer.
    qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstance()->getActiveRenderContext();
    // Without an active context the comparison with its back buffer would dereference null.
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ops->getColorTarget(2), context->getBackBuffer());
    EXPECT_EQ(ops->getColorTarget(0), b);

    // Removing an entry before the back buffer moves its index down with it.
    ops->removeColorTarget(0);
    EXPECT_EQ(colorTargets(ops), "A BB ");
    EXPECT_EQ(ops->getBackBufferViewIndex(), 1u);
    EXPECT_EQ(ops->getColorTarget(1), context->getBackBuffer());
    // Removing the back buffer's own entry also clears the flag and resets the index to 0, leaving
    // only texture A.
    ops->removeColorTarget(1);
    EXPECT_FALSE(ops->isToBackBuffer());
    EXPECT_EQ(ops->getBackBufferViewIndex(), 0u);
    EXPECT_EQ(ops->getColorTargetCount(), 1u);
    // An index past the end removes nothing.
    ops->removeColorTarget(4);
    EXPECT_EQ(ops->getColorTargetCount(), 1u);
    // Only one entry is left, so index 3 has no render index and gives -1.
    EXPECT_EQ(ops->getColorTargetRenderIndex(3), -1);
}

// Checks how the index given to the add methods is used, and that a bad pass entry in a
// declaration is reported without changing the passes already there.
TEST_F(CompositionTest, PassesReplaceAppendAndReportBadEntries)
{
    TargetOperations* ops = operations();
    ops->addClearTargetsPass(TargetOperations::APPEND);
    ops->addComputePass(TargetOperations::APPEND);
    // Index 0 is taken by the clear pass, which the new pass replaces, so the count stays at 2.
    qvGraphics::RenderScenePass* scene = ops->addRenderScenePass(0);
    EXPECT_EQ(ops->getPassCount(), 2u);
    EXPECT_EQ(ops->getPass(0), scene);
    EXPECT_EQ(scene->getParent(), ops);
    // Index 7 is past the end, so the pass is appended and the count becomes 3.
    ops->addRenderScenePass(7);
    EXPECT_EQ(ops->getPassCount(), 3u);

    // A declaration with one bad pass entry and the message it must log.
    struct Case
    {
        const char* entry;
        const char* message;
    };
    // The first entry differs from the valid "renderScene" only in its capital letter, so type
    // names are matched case-sensitively.
    const Case cases[] = {
        {R"({ "passes": [ { "type": "RenderScene" } ] })", "Pass declaration entry specified type unknown."},
        {R"({ "passes": [ 4 ] })", "Pass declaration entry not an object."},
        {R"({ "passes": [ { "name": "typeless" } ] })", "Pass declaration entry needs a type."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        // Emptied for each case, so that the count of one below covers this import alone.
        log.entries.clear();
        import(ops, c.entry);
        // Neither a half-made pass is added nor an existing one dropped.
        EXPECT_EQ(ops->getPassCount(), 3u);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, c.message);
        EXPECT_EQ(log.entries[0].source, "TargetOperations");
    }
    // With three passes, 9 is no valid position, and the order stays as it was instead of moving
    // the pass to the end.
    ops->changePassOrder(0, 9);
    EXPECT_EQ(ops->getPass(0), scene);
    ops->deletePass(0);
    EXPECT_EQ(ops->getPassCount(), 2u);
}

// Shows the difference between two imports: a compositor's list of nodes takes the place of the
// old one, while a node's operations are added to those it has. Importing the same text into a
// node twice therefore doubles its operations.
TEST_F(CompositionTest, CompositorImportReplacesNodesNodeImportAppends)
{
    Compositor* target = compositor("target");
    target->addNode();
    target->addNode();
    import(target, R"({ "nodes": [ { "name": "only", "operations": [ { "passes": [] } ] } ] })");
    // The two nodes added by hand are gone, and only the declared one remains.
    ASSERT_EQ(target->getNodeCount(), 1u);
    EXPECT_EQ(target->getNode(0)->getName(), "only");
    import(target, R"({ "name": "no nodes" })");
    // Without a "nodes" member there is nothing to replace, so the existing node stays.
    EXPECT_EQ(target->getNodeCount(), 1u);

    qvGraphics::CompositorNode* node = target->getNode(0);
    import(node, R"({ "operations": [ { "passes": [] } ] })");
    // One operations from the compositor's import plus one from this import makes 2; the repeat
    // below makes 3.
    EXPECT_EQ(node->getOperationsCount(), 2u);
    import(node, R"({ "operations": [ { "passes": [] } ] })");
    EXPECT_EQ(node->getOperationsCount(), 3u);
    // An unnamed, active node without operations writes neither a name nor an active flag, only
    // the empty list. The call also gives the compositor a second node for the order check that
    // follows.
    EXPECT_EQ(exportText(target->addNode()), "{\n    \"operations\": []\n}");
    // Position 5 does not exist among the two nodes, so the order is kept.
    target->changeNodeOrder(0, 5);
    EXPECT_EQ(target->getNode(0), node);

    // An inactive node renders nothing.
    node->getOperations(0)->addClearTargetsPass(TargetOperations::APPEND)->setName("c");
    // Emptied first, so that what the journal holds afterwards comes from this one render.
    qvTestSupport::NullGraphicsJournal::instance().reset();
    target->renderChain();
    // With the node active the pass is rendered under its name. This proves that the journal would
    // show it, which gives the negative check below its meaning.
    EXPECT_TRUE(qvTestSupport::NullGraphicsJournal::instance().contains("render clearTargets c"));
    node->setActive(false);
    qvTestSupport::NullGraphicsJournal::instance().reset();
    target->renderChain();
    EXPECT_FALSE(qvTestSupport::NullGraphicsJournal::instance().contains("render clearTargets c"));
}

// Covers the compositor the manager makes for itself and the two roles, default and active: who
// fills them at the start, after a change, after an erase, and when a context brings its own
// compositor.
TEST_F(CompositionTest, ManagerKeepsItsOwnCompositorAndRoles)
{
    CompositorManager* manager = CompositorManager::getInstance();
    Compositor* own = manager->get(CompositorManager::DEFAULT_COMPOSITOR);
    // Asserted, like the counts below, because the following lines dereference the result.
    ASSERT_NE(own, nullptr);
    // One node, one operations on the back buffer and the chain's depth, clearing then drawing the scene.
    ASSERT_EQ(own->getNodeCount(), 1u);
    TargetOperations* ops = own->getNode(0)->getOperations(0);
    ASSERT_NE(ops, nullptr);
    EXPECT_TRUE(ops->isToBackBuffer());
    EXPECT_EQ(ops->getBackBufferViewIndex(), 0u);
    EXPECT_TRUE(ops->isToChainDepthBuffer());
    ASSERT_EQ(ops->getPassCount(), 2u);
    EXPECT_EQ(ops->getPass(0)->getType(), qvGraphics::PASS_CLEAR_TARGETS);
    EXPECT_EQ(static_cast<qvGraphics::RenderScenePass*>(ops->getPass(1))->getRenderQueue(),
              qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE));
    EXPECT_EQ(manager->getActiveCompositor(), own);
    EXPECT_EQ(manager->getDefaultCompositor(), own);
    // The built-in compositor can be found by name but is not listed by index.
    EXPECT_EQ(manager->getByIndex(0), nullptr);
    // Erasing the built-in compositor has no effect; the next line finds the same object.
    manager->erase(CompositorManager::DEFAULT_COMPOSITOR);
    EXPECT_EQ(manager->get(CompositorManager::DEFAULT_COMPOSITOR), own);

    Compositor* mine = compositor("mine");
    EXPECT_EQ(mine->getResourceName(), "mine");
    manager->setDefaultCompositor(mine);
    manager->setActiveCompositor(mine);
    // Null does not leave the active role empty: it still reads as "mine", which is the default at
    // this point.
    manager->setActiveCompositor(nullptr);
    EXPECT_EQ(manager->getActiveCompositor(), mine);
    // The erased compositor held both roles, and both go back to the built-in one.
    manager->erase("mine");
    EXPECT_EQ(manager->getDefaultCompositor(), own);
    EXPECT_EQ(manager->getActiveCompositor(), own);

    qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstance()->getActiveRenderContext();
    Compositor* forContext = compositor("forContext");
    context->setCompositor(forContext);
    // The context's own compositor becomes the active one. Once the context has none, the same
    // call goes back to the default, which is the built-in compositor again after the erase above.
    manager->prepareForContext(context);
    EXPECT_EQ(manager->getActiveCompositor(), forContext);
    context->setCompositor(nullptr);
    manager->prepareForContext(context);
    EXPECT_EQ(manager->getActiveCompositor(), own);
}

// Gives two passes and their operations references to objects of seven managers, erases each
// object by name and expects null from every getter. Passes hold plain pointers, so a reference
// that was not dropped would still lead to the erased object.
TEST_F(CompositionTest, ErasedObjectsLeaveNoPassPointingAtThem)
{
    TargetOperations* ops = operations();
    qvGraphics::RenderScenePass* scene = ops->addRenderScenePass(TargetOperations::APPEND);
    qvGraphics::InstancingPass* grass = ops->addInstancingPass(TargetOperations::APPEND);
    scene->setRenderQueue(qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve("q"));
    scene->setRenderCam(qvGraphics::CameraManager::getInstance()->createOrRetrieve("eye"));
    grass->setShader(shader("flat", {"POSITION"}));
    grass->setToRender(mesh("blade", {"POSITION"}));
    ops->setOverloadedViewport(qvGraphics::ViewportManager::getInstance()->createOrRetrieve("half"));
    scene->setBlendState(qvGraphics::BlendStateManager::getInstance()->createOrRetrieve("blend"));
    grass->setDepthStencilState(qvGraphics::DepthStencilStateManager::getInstance()->createOrRetrieve("depth"));

    // The passes stay alive throughout; only the objects they refer to are erased.
    qvGraphics::RenderQueueManager::getInstance()->erase("q");
    qvGraphics::CameraManager::getInstance()->erase("eye");
    qvGraphics::ShaderManager::getInstance()->erase("flat");
    qvGraphics::MeshManager::getInstance()->erase("blade");
    qvGraphics::ViewportManager::getInstance()->erase("half");
    qvGraphics::BlendStateManager::getInstance()->erase("blend");
    qvGraphics::DepthStencilStateManager::getInstance()->erase("depth");
    EXPECT_EQ(scene->getBlendState(), nullptr);
    EXPECT_EQ(grass->getDepthStencilState(), nullptr);
    EXPECT_EQ(scene->getRenderQueue(), nullptr);
    EXPECT_EQ(scene->getRenderCam(), nullptr);
    EXPECT_EQ(grass->getShader(), nullptr);
    EXPECT_EQ(grass->getToRender(), nullptr);
    EXPECT_EQ(ops->getOverloadedViewport(), nullptr);
}

// Checks that a scene pass without a named queue draws the default one, and how its camera is
// written and read.
TEST_F(CompositionTest, RenderScenePassFindsTheDefaultQueue)
{
    qvGraphics::RenderQueue* fallback =
        qvGraphics::RenderQueueManager::getInstance()->get(qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE);
    // If this were null, the comparisons below could pass with no queue at all.
    ASSERT_NE(fallback, nullptr);
    TargetOperations* ops = operations();
    qvGraphics::RenderScenePass* scene = ops->addRenderScenePass(TargetOperations::APPEND);
    EXPECT_EQ(scene->getRenderQueue(), fallback);
    // Another queue is set first, so that the import below has something to undo: a declaration
    // without "renderQueue" brings back the default instead of keeping the current one.
    scene->setRenderQueue(qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve("other"));
    import(scene, R"({ "name": "s" })");
    EXPECT_EQ(scene->getRenderQueue(), fallback);
    scene->setRenderCam(qvGraphics::CameraManager::getInstance()->createOrRetrieve("eye"));
    const std::string text = exportText(scene);
    // The one camera is written under two keys, "renderCam" and "viewCam".
    EXPECT_NE(text.find("\"renderCam\": \"eye\""), std::string::npos);
    EXPECT_NE(text.find("\"viewCam\": \"eye\""), std::string::npos);
    // Cleared first, so that a camera found afterwards could only come from the import. None is
    // found: "viewCam" is written by export but not read back.
    scene->setRenderCam(nullptr);
    import(scene, R"({ "viewCam": "eye" })");
    EXPECT_EQ(scene->getRenderCam(), nullptr);
}

// Checks the dirty flag behind each value setter, then that renaming and erasing keep the manager
// and the viewport in step.
TEST_F(CompositionTest, ViewportsMarkThemselvesDirty)
{
    qvGraphics::ViewportManager* manager = qvGraphics::ViewportManager::getInstance();
    qvGraphics::Viewport* a = manager->createOrRetrieve("A");
    EXPECT_EQ(a->getName(), "A");
    EXPECT_EQ(manager->createOrRetrieve("A"), a);
    // A viewport starts clean; it takes a setter to mark it.
    EXPECT_FALSE(a->getDirtyViewport());
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*set)(qvGraphics::Viewport*);
    };
    const Case cases[] = {
        {"width", [](qvGraphics::Viewport* v) { v->setWidth(3); }},
        {"height", [](qvGraphics::Viewport* v) { v->setHeight(3); }},
        {"min depth", [](qvGraphics::Viewport* v) { v->setMinDepth(0.1f); }},
        {"max depth", [](qvGraphics::Viewport* v) { v->setMaxDepth(0.9f); }},
        {"x", [](qvGraphics::Viewport* v) { v->setX(3); }},
        {"y", [](qvGraphics::Viewport* v) { v->setY(3); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared before every setter, otherwise the mark left by the previous case would hide one
        // that sets none.
        a->setDirtyViewport(false);
        c.set(a);
        EXPECT_TRUE(a->getDirtyViewport());
    }
    // Renaming keeps the object: the old name finds nothing, the new one finds the same address,
    // and the viewport's own name follows.
    manager->rename("A", "B");
    EXPECT_EQ(manager->get("A"), nullptr);
    EXPECT_EQ(manager->get("B"), a);
    EXPECT_EQ(a->getName(), "B");
    manager->setActiveViewport(a);
    // The viewport is active when it is erased, so the manager must forget it as well.
    manager->erase("B");
    EXPECT_EQ(manager->getActiveViewport(), nullptr);
}

// Runs a table of small declarations through new passes and searches the exported text for members
// that must or must not appear. It covers the defaults, values of the wrong number type,
// references that are not set, and names that no object has yet.
TEST_F(CompositionTest, PassDeclarationDefaultsAndSkippedMembers)
{
    TargetOperations* ops = operations();
    // One row: how to add the pass, the declaration to import, the pieces of text the export must
    // contain and those it must not.
    struct Case
    {
        const char* what;
        qvGraphics::Pass* (*add)(TargetOperations*);
        const char* imported;
        std::vector<const char*> exported;
        std::vector<const char*> absent;
    };
    // Number types matter per member: 4.0 is skipped for "xThreads", which stays at 1, while the
    // whole number 2 is taken for "yThreads". The raytracing row accepts 8.0 for "width" and
    // writes it as 8. A reference that was never set is left out of the export instead of being
    // written as null.
    const Case cases[] = {
        {"new clear pass", [](TargetOperations* o) -> qvGraphics::Pass* { return o->addClearTargetsPass(TargetOperations::APPEND); },
         "{}",
         {"\"type\": \"clearTargets\",\n    \"name\": \"\"", "\"shouldClearColor\": true", "\"shouldClearDepth\": true",
          "\"shouldClearStencil\": true", "\"clearDepthValue\": 1.0", "\"clearStencilValue\": 0", "\"colorTargetIndex\": 0"},
         {}},
        {"clear flags", [](TargetOperations* o) -> qvGraphics::Pass* { return o->addClearTargetsPass(TargetOperations::APPEND); },
         R"({ "shouldClearDepth": true, "shouldClearStencil": false })",
         {"\"shouldClearDepth\": true", "\"shouldClearStencil\": false"},
         {}},
        {"float thread count", [](TargetOperations* o) -> qvGraphics::Pass* { return o->addComputePass(TargetOperations::APPEND); },
         R"({ "xThreads": 4.0, "yThreads": 2 })",
         {"\"xThreads\": 1", "\"yThreads\": 2"},
         {"\"shader\""}},
        {"raytracing without a queue", [](TargetOperations* o) -> qvGraphics::Pass* { return o->addRaytracingPass(TargetOperations::APPEND); },
         R"({ "width": 8.0 })",
         {"\"width\": 8", "\"maxTraceRecursionDepth\": 1"},
         {"\"rq\"", "\"raygenMissShader\""}},
        {"unknown names create their objects", [](TargetOperations* o) -> qvGraphics::Pass* { return o->addRaytracingPass(TargetOperations::APPEND); },
         R"({ "rq": "tracedQueue" })",
         {"\"rq\": \"tracedQueue\""},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The passes pile up on the same operations, but each row adds its own, so values from an
        // earlier row do not carry over.
        qvGraphics::Pass* pass = c.add(ops);
        import(pass, c.imported);
        const std::string text = exportText(pass);
        // Position 0 means that the text starts with "type", ahead of the name and the pass's own
        // members.
        EXPECT_EQ(text.find("{\n    \"type\""), 0u) << text;
        for (const char* expected : c.exported)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        for (const char* missing : c.absent)
            EXPECT_EQ(text.find(missing), std::string::npos) << missing << "\n" << text;
    }
    // The import alone made this queue: naming an unknown one creates it in its manager.
    EXPECT_NE(qvGraphics::RenderQueueManager::getInstance()->get("tracedQueue"), nullptr);
}
