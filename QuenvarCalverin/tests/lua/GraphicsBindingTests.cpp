/*
 * Runs Lua source against the graphics bindings of a renderer on the null back-end and compares
 * what the script saw with what the C++ engine objects report. Scripts leave their answers as text
 * in globals, read back after the run; C++ values travel the other way as globals set before it.
 * Both sides look up engine objects by name in the same managers, so an object made in Lua can be
 * checked from C++ and the reverse. Scripts started with run share the environment of their test,
 * so a global outlives the script that set it, while check swaps in a fresh environment for its
 * snippet.
 */
#include <QuenvarCalverin/lua/Binding.h>
#include <QuenvarCalverin/lua/ManagerWrapper.h>
#include <QuenvarCalverin/lua/ResourceWrappers.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include "LuaBindingFixture.h"

#include <functional>

using namespace qvCalverinTests;

namespace
{
    using namespace qvCalverin::lua;

    // Scripts over a renderer started on the null back-end.
    class GraphicsBindingTest : public LuaBindingTestOn<qvTestSupport::NullGraphicsTest>
    {
    protected:
        // Reads globals, so a script must assign its answer without "local" for a test to see it
        // here.
        std::string text(const char* name) { return textOf(environment->getVar(name, "")); }

        // Sets the globals <prefix>x .. <prefix>w to the vector, for the script to build it.
        void setVector(const std::string& prefix, const qvMaths::Vector& v)
        {
            // Handing over the four components as numbers lets the script build its own vector,
            // which it can then compare with what a binding returns. Call this before the run that
            // reads the globals.
            environment->setVar((prefix + "x").c_str(), v.x);
            environment->setVar((prefix + "y").c_str(), v.y);
            environment->setVar((prefix + "z").c_str(), v.z);
            environment->setVar((prefix + "w").c_str(), v.w);
        }
    };

    // One row of the manager test: the same script text is run for several managers, with the type
    // name put in front of it.
    struct ManagerCase
    {
        // Name of the manager inside the script table qvGraphics; it is pasted into the source, so
        // it must match the bound name exactly.
        const char* type;
        // Whether the manager has "rename" and "erase".
        bool renames;
        // Looks the name up on the C++ side. The result is a void pointer because the managers
        // return unrelated types and the test needs just null or not null.
        std::function<void*(const char*)> engineGet;
    };

    template <class Manager>
    std::function<void*(const char*)> engineGetOf()
    {
        // The lambda captures nothing and asks for the instance at call time, so building the
        // table does not touch a manager.
        return [](const char* name) -> void* { return Manager::getInstance()->get(name); };
    }
}

// For each manager the script asks for a name before and after creating it, then C++ repeats the
// lookup. Where the manager can rename and erase, the same object is followed to its new name and
// then to its removal.
TEST_F(GraphicsBindingTest, ManagersGiveNilForUnknownNamesAndHoldWhatTheyCreate)
{
    const ManagerCase cases[] = {
        {"CompositorManager", true, engineGetOf<qvGraphics::CompositorManager>()},
        {"TextureManager", true, engineGetOf<qvGraphics::TextureManager>()},
        {"ShaderManager", true, engineGetOf<qvGraphics::ShaderManager>()},
        {"ProgramManager", true, engineGetOf<qvGraphics::ProgramManager>()},
        {"MeshManager", false, engineGetOf<qvGraphics::MeshManager>()},
        {"RenderQueueManager", false, engineGetOf<qvGraphics::RenderQueueManager>()},
    };
    for (const ManagerCase& entry : cases)
    {
        // The assertions are shared by the rows of the table, so the trace is what tells which
        // manager a failure belongs to.
        SCOPED_TRACE(entry.type);
        // The trailing space matters: the snippets below are appended directly, and Lua needs a
        // separator between the type name and the next "local".
        const std::string manager = std::string("local M = qvGraphics.") + entry.type + " ";
        ASSERT_TRUE(run(manager + "local before = M.get('probe') local made = M.createOrRetrieve('probe') "
                                  "collectgarbage() local again = M.get('probe') "
                                  "result = tostring(before) .. ' ' .. tostring(made ~= nil) .. ' ' .. tostring(again ~= nil)"))
            << failure();
        // The three words are: nothing under the name at first, an object from createOrRetrieve,
        // and an object again from get after a collection.
        EXPECT_EQ(text("result"), "nil true true");
        // The engine holds it, also once the script let its objects go.
        EXPECT_NE(entry.engineGet("probe"), nullptr);
        // The mesh and render queue rows stop here, since the steps below call functions that they
        // are marked as lacking.
        if (!entry.renames)
            continue;
        // The doubled parentheses cut the call down to exactly one value. Without them, a get that
        // returned no value at all would make tostring raise an error instead of printing "nil".
        ASSERT_TRUE(run(manager + "M.rename('probe', 'renamed') result = tostring((M.get('probe'))) .. ' ' .. "
                                  "tostring(M.get('renamed') ~= nil)"))
            << failure();
        EXPECT_EQ(text("result"), "nil true");
        // Erasing goes by the new name, so this step depends on the rename before it having
        // worked.
        ASSERT_TRUE(run(manager + "M.erase('renamed') result = tostring((M.get('renamed')))")) << failure();
        EXPECT_EQ(text("result"), "nil");
        // The script seeing nil is not enough: the engine must have dropped the object as well, or
        // the binding would merely be hiding it.
        EXPECT_EQ(entry.engineGet("renamed"), nullptr);
    }
}

// An object the script kept after its manager erased it fails each call with the argument error: the
// sanitizer reports a read of the deleted object otherwise.
TEST_F(GraphicsBindingTest, AnErasedObjectKeptByTheScriptFailsItsCalls)
{
    // The failing rows keep a script variable across an erase and then use it. The expected text
    // names the called function and the type it wanted, and says "userdata" because the variable
    // still holds a Lua object, not nil. The row expecting "1 true" covers the opposite case:
    // asking q to erase an entity of another queue removes nothing, so the count stays 1 and the
    // entity can still be tracked.
    const Snippet snippets[] = {
        {"local M = qvGraphics.NodeManager local n = M.createOrRetrieve('gone') M.erase('gone') n:getPositionAbsolute()",
         "Error l.1 while calling getPositionAbsolute. Expected qvGraphics.Node, got userdata.", FAILS},
        {"local M = qvGraphics.CameraManager local c = M.createOrRetrieve('gone') local copy = c M.erase('gone') copy:getFov()",
         "Error l.1 while calling getFov. Expected qvGraphics.Camera, got userdata.", FAILS},
        {"local M = qvGraphics.ViewportManager local v = M.createOrRetrieve('gone') M.erase('gone') v:getHeight()",
         "Error l.1 while calling getHeight. Expected qvGraphics.Viewport, got userdata.", FAILS},
        {"local M = qvGraphics.CompositorManager local c = M.createOrRetrieve('gone') M.erase('gone') c:getNode('x')",
         "Error l.1 while calling getNode. Expected qvGraphics.Compositor, got userdata.", FAILS},
        {"local M = qvGraphics.TextureManager local t = M.createOrRetrieve('gone') M.erase('gone') t:unload()",
         "Error l.1 while calling unload. Expected qvGraphics.Texture, got userdata.", FAILS},
        // Entities go with their queue's erase and clear: given to a node afterwards, they are refused.
        {"local q, n = qvGraphics.RenderQueueManager.createOrRetrieve('q'), qvGraphics.NodeManager.createOrRetrieve('n') "
         "local e = q:addEntity() q:eraseEntity(e) n:addEntityToTrack(e)",
         "Error l.1 while calling addEntityToTrack. Expected qvGraphics.Entity, got userdata.", FAILS},
        {"local q, n = qvGraphics.RenderQueueManager.createOrRetrieve('q'), qvGraphics.NodeManager.createOrRetrieve('n') "
         "local e = q:addEntity() local f = q:getEntity(0) q:clearQueue() n:addEntityToTrack(f)",
         "Error l.1 while calling addEntityToTrack. Expected qvGraphics.Entity, got userdata.", FAILS},
        {"local q, other = qvGraphics.RenderQueueManager.createOrRetrieve('q'), qvGraphics.RenderQueueManager.createOrRetrieve('o') "
         "local e = other:addEntity() q:eraseEntity(e) result = tostring(other:getEntityCount()) .. ' ' .. "
         "tostring(pcall(function() qvGraphics.NodeManager.createOrRetrieve('n'):addEntityToTrack(e) end))",
         "1 true"},
        // As an argument too: a function never receives the deleted object.
        {"local M = qvGraphics.TextureManager local t, kept = M.createOrRetrieve('gone'), M.createOrRetrieve('kept') "
         "M.erase('gone') qvGraphics.TextureUtils.computeIrradianceSH(kept, t)",
         "Error l.1 while calling computeIrradianceSH. Expected qvGraphics.Texture, got userdata.", FAILS},
        // Another object of the same manager, and one made again under the erased name, are not touched.
        {"local M = qvGraphics.NodeManager local a, b = M.createOrRetrieve('a'), M.createOrRetrieve('b') M.erase('a') "
         "b:setPositionAbsolute(qvMaths.Vector.newVec3(1, 2, 3)) local again = M.createOrRetrieve('a') "
         "result = b:getPositionAbsolute()._z .. ' ' .. again:getPositionAbsolute()._z",
         "3 0"},
    };
    // A new environment for each row keeps globals such as "result" from one script out of the
    // next.
    for (const Snippet& snippet : snippets)
        check(snippet);
}

// Checks how plane indices outside the range are treated, and that vectors and frustums handed to
// the script are values of its own, detached from the camera.
TEST_F(GraphicsBindingTest, FrustumPlanesCopiesAndComparisons)
{
    qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->createOrRetrieve("eye");
    ASSERT_NE(camera, nullptr);
    // Planes 0 and 5 are the two ends of the range; the script recognises them by comparing with
    // these copies.
    setVector("first", camera->getFrustum().getPlane(0));
    setVector("last", camera->getFrustum().getPlane(5));
    // "frustum" is assigned without "local" on purpose: the second script of this test compares it
    // with the frustum after the camera has moved. The cross products overwrite a and w in place,
    // which would show up in later results if the binding returned a shared vector.
    ASSERT_TRUE(run("local V = qvMaths.Vector local first = V.newVec4(firstx, firsty, firstz, firstw) "
                    "local last = V.newVec4(lastx, lasty, lastz, lastw) "
                    "local cam = qvGraphics.CameraManager.createOrRetrieve('eye') frustum = cam:getFrustum() "
                    "local seen = {} for _, i in ipairs({0, 5, 6, 100, -1, -7}) do "
                    "  local p = frustum:getPlane(i) seen[#seen + 1] = (p == first and 'first' or '') .. (p == last and 'last' or '') end "
                    "result = table.concat(seen, ' ') .. ' ' .. tostring(frustum == frustum:copy()) "
                    "local a = cam:getDirectionAtPixelView(3, 4) local b = cam:getDirectionAtPixelView(3, 4) "
                    "local w = cam:getDirectionAtPixelWorld(3, 4) "
                    "local x, y = V.newVec3(1, 0, 0), V.newVec3(0, 1, 0) a:setAsCrossVec3(x, y) w:setAsCrossVec3(y, x) "
                    "directions = tostring(a == b) .. ' ' .. tostring(b == cam:getDirectionAtPixelView(3, 4)) .. ' ' .. "
                    "tostring(w == cam:getDirectionAtPixelWorld(3, 4))"))
        << failure();
    // Indices are clamped to 0..5: for 0, 5, 6, 100, -1, -7 the planes are first, last, last,
    // last, first, first. The final "true" says that a copy equals its source.
    EXPECT_EQ(text("result"), "first last last last first first true");
    // Overwriting a left b different from it and still equal to a newly fetched direction, so the
    // calls gave separate vectors. The last "false" shows that the change to w did not leak into
    // the next world direction.
    EXPECT_EQ(text("directions"), "false true false");
    EXPECT_EQ(camera->getPositionAbsolute(), qvMaths::Vector(0.0f, 0.0f, 0.0f));

    // Moving the camera from C++ changes its frustum while the script still holds the one fetched
    // earlier; that one must keep its old planes.
    camera->translateAbsolute(qvMaths::Vector(0.0f, 0.0f, 5.0f));
    ASSERT_TRUE(run("local moved = qvGraphics.CameraManager.createOrRetrieve('eye'):getFrustum() "
                    "result = tostring(frustum == moved) .. ' ' .. tostring(moved == moved:copy()) .. ' ' .. "
                    "tostring(qvGraphics.CameraManager.createOrRetrieve('eye'):getPositionAbsolute())"))
        << failure();
    // "false true" is ten characters long. The rest of the text is the printed position, whose
    // format is not compared.
    EXPECT_EQ(text("result").substr(0, 10), "false true");
}

// The C++ boxes establish which cube the frustum accepts, and the script then builds cubes with
// the same centres and size and must get the same answers.
TEST_F(GraphicsBindingTest, BoundingBoxesAreTheScriptsAndTestAgainstAFrustum)
{
    qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->createOrRetrieve("eye");
    const qvGraphics::Frustum& frustum = camera->getFrustum();
    // Placing the boxes relative to the camera's own front vector, 5 units ahead and 50 units
    // behind, avoids relying on which way a new camera looks.
    const qvGraphics::BoundingBox near(camera->getPositionAbsolute() + camera->getAbsoluteFront() * 5.0f, 1.0f);
    const qvGraphics::BoundingBox behind(camera->getPositionAbsolute() - camera->getAbsoluteFront() * 50.0f, 1.0f);
    // These are assertions, not expectations, because the script's "true" and "false" mean nothing
    // unless the engine itself already tells the two boxes apart.
    ASSERT_TRUE(near.checkAgainst(frustum));
    ASSERT_FALSE(behind.checkAgainst(frustum));
    setVector("near", near.getCenter());
    setVector("behind", behind.getCenter());
    // The box from (0, 0, 0) to (2, 4, 6) has its centre halfway, at (1, 2, 3). Setting the locals
    // to nil before collectgarbage makes the boxes and the frustum unreachable while the script is
    // still running, so their release is exercised inside this run.
    ASSERT_TRUE(run("local V, B = qvMaths.Vector, qvGraphics.BoundingBox "
                    "local f = qvGraphics.CameraManager.createOrRetrieve('eye'):getFrustum() "
                    "local box = B.newBox(V.newVec3(0, 0, 0), V.newVec3(2, 4, 6)) "
                    "local cube = B.newCube(V.newVec3(1, 1, 1), 3) "
                    "result = tostring(box:getCenter() == V.newVec3(1, 2, 3)) .. ' ' .. tostring(cube:getCenter() == V.newVec3(1, 1, 1)) "
                    ".. ' ' .. tostring(B.newCube(V.newVec4(nearx, neary, nearz, nearw), 1):checkAgainst(f)) "
                    ".. ' ' .. tostring(B.newCube(V.newVec4(behindx, behindy, behindz, behindw), 1):checkAgainst(f)) "
                    ".. ' ' .. tostring(B.new():getCenter() == V.newVec4(0, 0, 0, 0)) "
                    "box, cube, f = nil, nil, nil collectgarbage()"))
        << failure();
    EXPECT_EQ(text("result"), "true true true false true");
}

TEST_F(GraphicsBindingTest, RenderQueuesOwnTheirEntities)
{
    // With three entities the valid indices are 0 to 2, so 3 and -1 must both give nil. The
    // variable a still refers to the erased entity when it is set to nil, so the collection also
    // has to deal with an object whose entity is already gone.
    ASSERT_TRUE(run("local q = qvGraphics.RenderQueueManager.createOrRetrieve('queue') "
                    "local a = q:addEntity() q:addEntity() q:addEntity() "
                    "local seen = {q:getEntityCount(), tostring((q:getEntity(3))), tostring((q:getEntity(-1))), "
                    "              tostring(q:getEntity(2) ~= nil)} "
                    "q:eraseEntity(a) seen[#seen + 1] = q:getEntityCount() "
                    "a = nil collectgarbage() "
                    "result = table.concat(seen, ' ')"))
        << failure();
    // Three added, nil for both indices outside the range, an entity at index 2, and two left
    // after the erase.
    EXPECT_EQ(text("result"), "3 nil nil true 2");
    // The script's collection let go of its entities without deleting them.
    qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get("queue");
    // The pointer is used again after the next script, which empties the queue but does not erase
    // it from its manager.
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getEntityCount(), 2u);
    ASSERT_TRUE(run("local q = qvGraphics.RenderQueueManager.get('queue') q:clearQueue() result = q:getEntityCount()")) << failure();
    EXPECT_EQ(text("result"), "0");
    EXPECT_EQ(queue->getEntityCount(), 0u);
}

// Covers parent and child transforms, the script names of the relative rotation functions, and
// tracking, where the node and the queue must refer to the same engine entity.
TEST_F(GraphicsBindingTest, NodesMoveAndTrackTheEntityTheyAreGiven)
{
    // The parent moves after the child is attached, so the child must follow: (1, 2, 3) plus its
    // relative (0, 0, 1) gives (1, 2, 4). The child's own scale of 2 must not alter that position.
    // A second entity is added so that tracking the first one is a real choice.
    ASSERT_TRUE(run("local V, Q = qvMaths.Vector, qvMaths.Quaternion "
                    "local parent = qvGraphics.NodeManager.createOrRetrieve('parent') "
                    "local n = qvGraphics.NodeManager.createOrRetrieve('child') n:setParentNode(parent) "
                    "parent:translateAbsolute(V.newVec3(1, 2, 3)) n:setPositionRelative(V.newVec3(0, 0, 1)) n:applyScale(V.newVec3(2, 2, 2)) "
                    "local q = qvGraphics.RenderQueueManager.createOrRetrieve('queue') local e = q:addEntity() q:addEntity() "
                    "n:addEntityToTrack(e) "
                    "result = tostring(n:getPositionAbsolute() == V.newVec3(1, 2, 4)) .. ' ' .. "
                    "tostring(n:getPositionRelative() == V.newVec3(0, 0, 1)) .. ' ' .. tostring(n:getScaleRelative():getDistanceVec3(V.newVec3(2, 2, 2)) == 0) "
                    "names = tostring(n.rotateRel ~= nil) .. ' ' .. tostring(n.setOrientationRel ~= nil) .. ' ' .. "
                    "tostring(n.rotateRelative) .. ' ' .. tostring(n.setOrientationRelative)"))
        << failure();
    EXPECT_EQ(text("result"), "true true true");
    // The bindings use the short forms rotateRel and setOrientationRel; the long forms must read
    // as nil, because scripts depend on the exact names.
    EXPECT_EQ(text("names"), "true true nil nil");
    qvGraphics::Node* child = qvGraphics::NodeManager::getInstance()->get("child");
    qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get("queue");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getPositionAbsolute(), qvMaths::Vector(1.0f, 2.0f, 4.0f));
    // Asserted before index 0 is read on the next line, so that a node tracking nothing stops the
    // test here.
    ASSERT_EQ(child->getTrackedEntityCount(), 1u);
    EXPECT_EQ(child->getTrackedEntity(0), queue->getEntity(0));

    // The entity is fetched again by index, not kept from the first script. Tracking must
    // therefore end by the identity of the engine entity, not by that of the Lua object that
    // started it.
    ASSERT_TRUE(run("local n = qvGraphics.NodeManager.createOrRetrieve('child') "
                    "n:stopEntityTracking(qvGraphics.RenderQueueManager.get('queue'):getEntity(0))"))
        << failure();
    EXPECT_EQ(child->getTrackedEntityCount(), 0u);
}

// Calls the function of the Node table with a camera as its first argument, the path on which a
// camera could be mistaken for a plain node and keep an outdated view.
TEST_F(GraphicsBindingTest, ACameraGivenAsANodeMovesAsACamera)
{
    qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->createOrRetrieve("eye");
    // This has to be a copy: a reference would follow the camera, and the comparison with plane 0
    // after the move would compare the frustum with itself.
    const qvGraphics::Frustum before = camera->getFrustum();
    ASSERT_TRUE(run("local V, N = qvMaths.Vector, qvGraphics.Node "
                    "local cam = qvGraphics.CameraManager.createOrRetrieve('eye') local seen = cam:getFrustum() "
                    "N.translateAbsolute(cam, V.newVec3(0, 0, 5)) "
                    "local child = qvGraphics.NodeManager.createOrRetrieve('carried') child:setParentNode(cam) "
                    "result = tostring(seen == cam:getFrustum()) .. ' ' .. "
                    "tostring(cam:getPositionAbsolute():getDistanceVec3(V.newVec3(0, 0, 5)) == 0) .. ' ' .. "
                    "tostring(child:getPositionAbsolute():getDistanceVec3(V.newVec3(0, 0, 5)) == 0)"))
        << failure();
    // The frustum changed, the camera stands at (0, 0, 5), and a node attached to it after the
    // move has the same absolute position, so a camera also works as a parent.
    EXPECT_EQ(text("result"), "false true true");
    EXPECT_EQ(camera->getPositionAbsolute(), qvMaths::Vector(0.0f, 0.0f, 5.0f));
    // The view was rebuilt through the camera's own override.
    EXPECT_NE(camera->getFrustum().getPlane(0), before.getPlane(0));
    // A node is no camera: the camera's own functions still refuse one.
    EXPECT_FALSE(run("qvGraphics.Camera.getFov(qvGraphics.NodeManager.createOrRetrieve('carried'))"));
    // The refused node is reported as "userdata", like other bound objects of the wrong type, and
    // the wanted type comes from the function that was called.
    EXPECT_EQ(failure(), "Error l.1 while calling getFov. Expected qvGraphics.Camera, got userdata.");
}

// Negative counts must end as 0, loadState must be readable, and the listed array functions must
// accept a call while returning nothing.
TEST_F(GraphicsBindingTest, MeshAttributesAndMethodsWithoutEffect)
{
    // select('#', ...) counts the returned values, which tells a function that returns nothing (0)
    // from one that returns nil (1). The first counts are saved in "set" before the negative ones
    // replace them.
    ASSERT_TRUE(run("local m = qvGraphics.MeshManager.createOrRetrieve('mesh') "
                    "m.vertexCount = 12 m.indexCount = 30 local set = m.vertexCount .. ' ' .. m.indexCount "
                    "m.vertexCount = -5 m.indexCount = -1 "
                    "local counts = {} for _, f in ipairs({'fillPackedFromUnpacked', 'getCurrentVertexArray', 'getCurrentIndexArray'}) do "
                    "  counts[#counts + 1] = select('#', m[f](m)) end "
                    "counts[#counts + 1] = select('#', m:getNewVertexArray(4)) counts[#counts + 1] = select('#', m:getNewIndexArray(4)) "
                    "m.hidden = true "
                    "result = set .. ' ' .. m.vertexCount .. ' ' .. m.indexCount .. ' ' .. tostring(m.vertexComposition) .. ' ' .. "
                    "m.loadState .. ' ' .. tostring(m.loadState == qvGraphics.RESOURCE_LOAD_STATE.UNLOADED) .. ' ' .. "
                    "table.concat(counts, ',') .. ' ' .. tostring(m.hidden) .. ' ' .. m.vertexCount"))
        << failure();
    // In order: the counts as set (12 and 30), both counts after the negative writes, no vertex
    // composition, the load state as a number and as equal to UNLOADED, five calls without a
    // return value, the hidden flag, and the vertex count once more after hidden was written.
    EXPECT_EQ(text("result"), "12 30 0 0 nil 0 true 0,0,0,0,0 true 0");
    qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get("mesh");
    ASSERT_NE(mesh, nullptr);
    // The engine counts are unsigned, so a -5 passed on unchanged would show here as a huge number
    // instead of 0.
    EXPECT_EQ(mesh->getVertexCount(), 0u);
    EXPECT_EQ(mesh->getIndexCount(), 0u);
    EXPECT_TRUE(mesh->getHidden());
    EXPECT_EQ(mesh->getLoadState(), qvGraphics::UNLOADED);
}

// Detection and decoding are separate questions: the glTF text is recognised by canDecode, yet
// decode returns false for it as it does for the JPEG.
TEST_F(GraphicsBindingTest, GltfDetectionOnTextAndOnAJpeg)
{
    // The path is built from the source directory given at compile time, so the test does not
    // depend on the working directory but does need the image to be in place.
    const std::string jpeg = std::string(QV_TEST_SOURCE_DIR) + "/../../QuenvarGraphics/tests/fixtures/albedo.jpg";
    environment->setVar("jpegPath", jpeg.c_str());
    ASSERT_TRUE(run("local G, B = qvGraphics.GltfEncoder, qvMemory.Buffer "
                    "local text = B.fromString(' {\"asset\": {\"version\": \"2.0\"}}\\n') "
                    "local jpeg = qvResources.ResourceManager.loadFileIntoMemory(jpegPath) "
                    "result = tostring(G.canDecode(text)) .. ' ' .. tostring(G.canDecode(jpeg)) .. ' ' .. "
                    "tostring(G.decode(text)) .. ' ' .. tostring(G.decode(jpeg)) .. ' ' .. jpeg:getSize()"))
        << failure();
    // The text ends with the file size, so it is split at the last space: the four answers come
    // before it and the number after it.
    const std::string seen = text("result");
    EXPECT_EQ(seen.substr(0, seen.rfind(' ')), "true false false false");
    // Guards the JPEG answers: a file that failed to load could also give "false", and a size
    // above 100 shows that real content was tested.
    EXPECT_GT(std::stoi(seen.substr(seen.rfind(' ') + 1)), 100);
}

// First compares the declared parameter lists of the functions with a fixed table, then calls two
// wrappers directly from C++ to see that they change the engine's managers without a script.
TEST_F(GraphicsBindingTest, RebindableFunctionsKeepTheirDeclaredParametersAndDoTheEngineWork)
{
    // One expected signature. Each parameter is a pair of its kind and, for user types, the bound
    // type name.
    struct Declared
    {
        SCRIPT_NAME type;
        const char* function;
        std::vector<std::pair<qvScripts::FUNCTION_PARAMETER_TYPE, std::string>> parameters;
    };
    const std::pair<qvScripts::FUNCTION_PARAMETER_TYPE, std::string> name{qvScripts::STRING, ""};
    const std::pair<qvScripts::FUNCTION_PARAMETER_TYPE, std::string> texture{qvScripts::USER_TYPE_BORROWED, "qvGraphics.Texture"};
    // The order within a list counts, because the parameters are compared position by position. A
    // changed signature here would also break a replacement function written for the old one.
    const Declared declared[] = {
        {SHADER_MANAGER, "createOrRetrieve", {name}},   {SHADER_MANAGER, "rename", {name, name}},
        {SHADER_MANAGER, "erase", {name}},              {TEXTURE_MANAGER, "createOrRetrieve", {name}},
        {TEXTURE_MANAGER, "rename", {name, name}},      {TEXTURE_MANAGER, "erase", {name}},
        {TEXTURE_UTILS, "computeIrradianceSH", {texture, texture}},
    };
    for (const Declared& entry : declared)
    {
        SCOPED_TRACE(entry.function);
        qvScripts::Function* function = userType(environment.get(), entry.type).getStaticFunction(entry.function);
        ASSERT_NE(function, nullptr);
        // Equal sizes are asserted first, since the loop indexes both lists with the same i.
        ASSERT_EQ(function->_parameters.size(), entry.parameters.size());
        for (size_t i = 0; i < entry.parameters.size(); ++i)
        {
            EXPECT_EQ(function->_parameters[i]._type, entry.parameters[i].first);
            // A type name is compared just for the user type entries; for plain strings the second
            // member of the pair is a filler.
            if (entry.parameters[i].first != qvScripts::STRING)
            {
                EXPECT_EQ(textOf(function->_parameters[i]._string), entry.parameters[i].second);
            }
        }
    }

    // As an editor's replacement calls them: the engine side of the work, from a parameter array.
    qvScripts::FunctionParameter shaderName("rebound");
    // The parameter array is a pointer and a count over a local variable, so shaderName must stay
    // alive for the call.
    const qvScripts::FunctionParameter shader =
        qvGraphicsWrap::ShaderManagerWrapper::createOrRetrieve(qvScripts::FunctionParameters(&shaderName, 1));
    qvGraphics::Shader* made = qvGraphics::ShaderManager::getInstance()->get("rebound");
    ASSERT_NE(made, nullptr);
    // The returned parameter must carry the very object that the manager holds, along with its
    // type name, checked next.
    EXPECT_EQ(shader._object, made);
    EXPECT_EQ(textOf(shader._string), "qvGraphics.Shader");

    // Created and asserted first, so that the null after the erase proves a removal and not a
    // texture that was missing from the start.
    ASSERT_NE(qvGraphics::TextureManager::getInstance()->createOrRetrieve("doomed"), nullptr);
    qvScripts::FunctionParameter textureName("doomed");
    qvGraphicsWrap::TextureManagerWrapper::erase(qvScripts::FunctionParameters(&textureName, 1));
    EXPECT_EQ(qvGraphics::TextureManager::getInstance()->get("doomed"), nullptr);
}

// Both calls are made on textures without loaded data and are expected to be declined. The
// messages logged by the engine code are the evidence that the bindings reached it.
TEST_F(GraphicsBindingTest, TextureToolsReachTheSaverAndTheIrradianceFilter)
{
    ASSERT_TRUE(run("local T = qvGraphics.TextureManager local t = T.createOrRetrieve('plain') "
                    "local d = T.createOrRetrieve('irradiance') "
                    "result = tostring(qvGraphics.TextureSaver.saveToHdr(t, 'never.hdr')) .. ' ' .. "
                    "select('#', qvGraphics.TextureUtils.computeIrradianceSH(t, d))"))
        << failure();
    // saveToHdr reports its refusal as false, while computeIrradianceSH returns no value, so its
    // refusal can be seen in the log alone.
    EXPECT_EQ(text("result"), "false 0");
    EXPECT_TRUE(log.contains("Requested an HDR export of texture 'plain', but texture is of format R8G8B8A8_UNORM, while HDR "
                             "export is compatible only with R32G32B32A32_FLOAT and R32G32B32_FLOAT. Aborting.",
                             "TextureSaver"))
        << log.lastMessage();
    // Comparing the whole list also rules out a second message from the same source, which a plain
    // search for the text would miss.
    EXPECT_EQ(engineLog.messagesFrom("TextureUtils"),
              std::vector<std::string>{"Requested irradiance SH computing of texture 'plain' using CPU data only, but this is "
                                       "not supported currently. Please load the texture. Aborting."});
}

namespace
{
    // Wrong kinds, nil objects and out-of-range indices: a script error naming the call, never a crash.
    const Snippet ERROR_PATHS[] = {
        {"qvGraphics.TextureManager.get(nil)", "Error l.1 while calling get. Expected string, got nil.", FAILS},
        {"qvGraphics.TextureManager.rename('a')", "Error l.1 while calling rename. Expected string, got no value.", FAILS},
        {"qvGraphics.CameraManager.createOrRetrieve({})", "Error l.1 while calling createOrRetrieve. Expected string, got table.", FAILS},
        {"local q = qvGraphics.RenderQueueManager.createOrRetrieve('q') q:getEntity('first')", "Error l.1 while calling getEntity. Expected int, got string.", FAILS},
        {"local q = qvGraphics.RenderQueueManager.createOrRetrieve('q') q:eraseEntity(nil)", "Error l.1 while calling eraseEntity. Expected qvGraphics.Entity, got nil.", FAILS},
        {"local q = qvGraphics.RenderQueueManager.createOrRetrieve('q') q:eraseEntity(qvMaths.Vector.newVec3(1, 2, 3))", "Error l.1 while calling eraseEntity. Expected qvGraphics.Entity, got userdata.", FAILS},
        {"local n = qvGraphics.NodeManager.createOrRetrieve('n') n:addEntityToTrack()", "Error l.1 while calling addEntityToTrack. Expected qvGraphics.Entity, got no value.", FAILS},
        {"local n = qvGraphics.NodeManager.createOrRetrieve('n') n:setParentNode(qvGraphics.RenderQueueManager.createOrRetrieve('q'):addEntity())",
         "Error l.1 while calling setParentNode. Expected qvGraphics.Node, got userdata.", FAILS},
        {"local n = qvGraphics.NodeManager.createOrRetrieve('n') n:translateAbsolute(qvMaths.Quaternion.new())", "Error l.1 while calling translateAbsolute. Expected qvMaths.Vector, got userdata.", FAILS},
        {"local f = qvGraphics.CameraManager.createOrRetrieve('c'):getFrustum() f:getPlane(nil)", "Error l.1 while calling getPlane. Expected int, got nil.", FAILS},
        {"local f = qvGraphics.CameraManager.createOrRetrieve('c'):getFrustum() result = (f == qvMaths.Vector.newVec3(1, 2, 3))", "false"},
        {"local m = qvGraphics.MeshManager.createOrRetrieve('m') m.vertexCount = 'many'", "Error l.1 while calling vertexCount. Expected int, got string.", FAILS},
        {"local m = qvGraphics.MeshManager.createOrRetrieve('m') m.vertexComposition = nil", "Error l.1 while calling vertexComposition. Expected qvGraphics.VertexComposition, got nil.", FAILS},
        {"local m = qvGraphics.MeshManager.createOrRetrieve('m') m.loadState = 3 result = m.loadState", "0"},
        {"qvGraphics.TextureSaver.saveToHdr(nil, 'x.hdr')", "Error l.1 while calling saveToHdr. Expected qvGraphics.Texture, got nil.", FAILS},
        {"qvGraphics.TextureUtils.computeIrradianceSH(qvGraphics.TextureManager.createOrRetrieve('t'))", "Error l.1 while calling computeIrradianceSH. Expected qvGraphics.Texture, got no value.", FAILS},
        {"qvGraphics.GltfEncoder.canDecode('{}')", "Error l.1 while calling canDecode. Expected qvMemory.Buffer, got string.", FAILS},
        {"qvGraphics.Compositor.getNode(qvGraphics.CameraManager.createOrRetrieve('c'), 0)", "Error l.1 while calling getNode. Expected qvGraphics.Compositor, got userdata.", FAILS},
        {"result = tostring((qvGraphics.CompositorManager.createOrRetrieve('c'):getNode(-1)))", "nil"},
    };
}

// One environment for the whole table: a failed call leaves the environment usable for the next script.
TEST_F(GraphicsBindingTest, ErrorPathsFailTheCallWithAClearMessage)
{
    for (const Snippet& snippet : ERROR_PATHS)
        checkHere(snippet, "result = nil ");
}
