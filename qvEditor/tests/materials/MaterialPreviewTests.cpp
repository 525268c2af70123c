/*
 * Checks the two resource previews, the material one over a shared sphere and the mesh one over a
 * named mesh. Tests post preview messages or call the preview window's own callbacks, let the
 * engine work, and then read the camera, the render queue and the compositor found by names built
 * from the panel's name. Nothing is really drawn: frames are counted from the calls the null
 * graphics journal recorded. The sphere table and the cursor wrapping are plain functions and are
 * tested without a panel.
 */
#include "MaterialTestSupport.h"

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/materials/MaterialPreviewMessages.h>
#include <qvEditor/materials/MaterialPreviewSphere.h>
#include <qvEditor/meshes/MeshPreviewMessages.h>
#include <qvEditor/resourcePanels/PreviewDrag.h>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/EntityRenderInfoSlot.h>
#include <QuenvarGraphics/scene/EntityRenderLodSlot.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarWinUi/Resources.h>

#include <algorithm>
#include <cmath>

using qvEditorTests::text;

namespace
{
    using MaterialPreview = qvEditorTests::MaterialPanelTest;
    namespace Sphere = qvEditor::MaterialPreviewSphere;

    // Just enough vector arithmetic for the sphere checks, kept apart from the engine's own maths
    // types.
    struct SphereVec
    {
        float x, y, z;
        SphereVec operator-(const SphereVec& o) const { return {x - o.x, y - o.y, z - o.z}; }
        float dot(const SphereVec& o) const { return x * o.x + y * o.y + z * o.z; }
        // The order of the operands matters, since swapping them flips the sign that the winding
        // check depends on: x cross y gives +z here.
        SphereVec cross(const SphereVec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    };

    SphereVec spherePosition(const Sphere::Vertex& vertex) { return {vertex.position[0], vertex.position[1], vertex.position[2]}; }

    // Gives null when no camera has that name, which one test below uses to show that a message
    // created nothing.
    qvGraphics::Camera* previewCamera(const std::string& name)
    {
        return qvGraphics::CameraManager::getInstance()->get(qvMemory::StringView(name.data(), name.size()));
    }

    void expectAt(qvGraphics::Camera* camera, float x, float y, float z)
    {
        // In a helper this assertion leaves only the helper. The calling test records the failure
        // and carries on.
        ASSERT_NE(camera, nullptr);
        const qvMaths::Vector at = camera->getPositionAbsolute();
        EXPECT_NEAR(at.x, x, 1e-4f);
        EXPECT_NEAR(at.y, y, 1e-4f);
        EXPECT_NEAR(at.z, z, 1e-4f);
    }

    // Counts the journal's calls whose name ends in "preRenderRoutine", 16 characters long. The
    // length test comes first because size() - 16 would wrap around on a shorter name. The journal
    // keeps growing during a test, so callers compare a count taken before a step with one taken
    // after it.
    size_t materialPreviewFrames()
    {
        size_t frames = 0;
        for (const std::string& call : qvTestSupport::NullGraphicsJournal::instance().calls)
            frames += call.size() > 16 && call.compare(call.size() - 16, 16, "preRenderRoutine") == 0 ? 1 : 0;
        return frames;
    }

    TEST(MaterialPreviewSphereTable, ASphereOfOutwardNormalsWoundTowardsItsCentreWithTwoPoleCaps)
    {
        const std::vector<Sphere::Vertex>& table = Sphere::vertices();
        ASSERT_EQ(table.size(), 3552u);
        // Two calls must return the same table and not a copy, as the mesh's vertex buffer points
        // straight into it.
        EXPECT_EQ(&Sphere::vertices(), &table);
        // Both start outside the sphere's range and on the wrong side, so the first vertex
        // replaces them.
        float top = -2.f;
        float bottom = 2.f;
        int degenerate = 0;
        // The table has no indices: three vertices in a row make a triangle, so 3552 vertices are
        // 1184 triangles.
        for (size_t first = 0; first < table.size(); first += 3)
        {
            const SphereVec a = spherePosition(table[first]);
            const SphereVec b = spherePosition(table[first + 1]);
            const SphereVec c = spherePosition(table[first + 2]);
            const SphereVec winding = (b - a).cross(c - a);
            // The cross product's length is twice the triangle's area. Near zero it has no usable
            // direction, so such a triangle is counted and left out of the winding check.
            if (winding.dot(winding) < 1e-14f)
            {
                ++degenerate;
                continue;
            }
            const SphereVec centroid{(a.x + b.x + c.x) / 3.f, (a.y + b.y + c.y) / 3.f, (a.z + b.z + c.z) / 3.f};
            // The sphere is centred on the origin, so the centroid points outwards and a negative
            // product means the winding points in. For (1,0,0), (0,1,0), (0,0,1) the cross product
            // is (1,1,1) and the product +1, which would fail; with the last two swapped it is -1
            // and passes.
            EXPECT_LT(winding.dot(centroid), 0.f) << "triangle " << first / 3;
        }
        for (const Sphere::Vertex& vertex : table)
        {
            top = std::max(top, vertex.position[1]);
            bottom = std::min(bottom, vertex.position[1]);
            EXPECT_GE(vertex.texCoord[0], 0.f);
            EXPECT_LE(vertex.texCoord[0], 1.f);
            EXPECT_GE(vertex.texCoord[1], 0.f);
            EXPECT_LE(vertex.texCoord[1], 1.f);
            const SphereVec position = spherePosition(vertex);
            // The body: on the unit sphere, its normal the outward radius.
            if (std::fabs(position.y) < 0.99f)
            {
                EXPECT_NEAR(position.dot(position), 1.f, 1e-4f);
                const SphereVec normal{vertex.normal[0], vertex.normal[1], vertex.normal[2]};
                // With a position of length 1, the product is the part of the normal that lies
                // along the radius. A normal turned inwards would give -1.
                EXPECT_NEAR(normal.dot(position), 1.f, 1e-4f);
            }
        }
        EXPECT_FLOAT_EQ(top, 1.0099f);
        // The 64 are those of both poles together, which leaves 1120 triangles whose winding was
        // checked.
        EXPECT_FLOAT_EQ(bottom, -1.0099f);
        // One triangle of each quad next to a pole collapses onto it.
        EXPECT_EQ(degenerate, 64);
    }

    TEST_F(MaterialPreview, ThePanelBuildsItsPreviewOverTheSharedSphere)
    {
        // Nothing is posted first: opening the panel in the fixture is enough to have the sphere
        // and the preview objects made.
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get(Sphere::MESH_NAME);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->getHidden());
        EXPECT_FALSE(mesh->isUnloaded());
        EXPECT_EQ(mesh->getVertexCount(), 3552u);
        ASSERT_EQ(mesh->getVertexBufferCount(), 3u);
        // The buffer refers to the table's own memory, so the table has to outlive the mesh.
        EXPECT_EQ(mesh->getVertexBuffer(0).getData(), reinterpret_cast<const unsigned char*>(Sphere::vertices().data()));
        // Position, texture coordinate and normal are interleaved: 3 + 2 + 3 floats of 4 bytes
        // make 32.
        EXPECT_EQ(mesh->getVertexBufferStride(0), 32u);
        // Binormals and tangents have a buffer each, with three floats, or 12 bytes, for a vertex.
        EXPECT_EQ(mesh->getVertexBuffer(1).getSize(), 3552u * 12u);
        EXPECT_EQ(mesh->getVertexBuffer(2).getSize(), 3552u * 12u);
        const qvGraphics::MeshInputLayout& layout = mesh->getInputLayout();
        // Name and buffer index, compared position by position, so the order of the attributes is
        // part of the check.
        const std::vector<std::pair<std::string, unsigned int>> attributes{
            {"POSITION", 0}, {"TEXCOORD", 0}, {"NORMAL", 0}, {"BINORMAL", 1}, {"TANGENT", 2}};
        ASSERT_EQ(layout.getAttributeCount(), attributes.size());
        for (unsigned int index = 0; index < attributes.size(); ++index)
        {
            EXPECT_EQ(text(layout.getAttribute(index)->_name), attributes[index].first);
            EXPECT_EQ(layout.getAttribute(index)->_bufferIndex, attributes[index].second);
        }
        // The normal follows 12 bytes of position and 8 of texture coordinate.
        EXPECT_EQ(layout.getComputedAttributeOffset("NORMAL"), 20u);

        expectAt(previewCamera("EDITOR_MATERIAL_0_CAMERA"), 0.f, 0.f, -5.f);
        EXPECT_TRUE(previewCamera("EDITOR_MATERIAL_0_CAMERA")->getHidden());
        qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstance()->get("EDITOR_MATERIAL_0_COMPOSITOR");
        ASSERT_NE(compositor, nullptr);
        EXPECT_TRUE(compositor->getHidden());
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_MATERIAL_0_RQ");
        ASSERT_NE(queue, nullptr);
        ASSERT_EQ(queue->getEntityCount(), 1u);
        // The entity must draw the shared mesh itself, so the pointers are compared and not the
        // names.
        EXPECT_EQ(queue->getEntity(0)->getRenderInfo().getSlot(0)->getLod(0)->getMesh(), mesh);
        EXPECT_NE(qvCalverin::EffectManager::getInstance()->get("EDITOR_MATERIAL_0_BACK"), nullptr);

        // A second panel has preview objects of its own over the same sphere.
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_MATERIAL), nullptr);
        settleMaterials();
        EXPECT_EQ(qvGraphics::MeshManager::getInstance()->get(Sphere::MESH_NAME), mesh);
        EXPECT_NE(previewCamera("EDITOR_MATERIAL_1_CAMERA"), previewCamera("EDITOR_MATERIAL_0_CAMERA"));
        // Both panels' entities point to one mesh, so erasing it affects the previews of both.
        EXPECT_EQ(qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_MATERIAL_1_RQ")->getEntity(0)->getRenderInfo().getSlot(0)->getLod(0)->getMesh(),
                  mesh);
    }

    TEST_F(MaterialPreview, UpdatesDrawTheMaterialAndRebuildWhatWasErased)
    {
        auto* window = as<qvWinUi::Window>("EDITOR_MATERIAL_0_PREVIEW_WINDOW");
        // Taken before the material is created, because selecting it is what asks for the first
        // picture.
        const size_t before = materialPreviewFrames();
        createAndSelectMaterial("mat");
        EXPECT_GT(materialPreviewFrames(), before);
        EXPECT_NE(qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window), nullptr);
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_MATERIAL_0_RQ");
        EXPECT_EQ(queue->getEntity(0)->getRenderInfo().getSlot(0)->getLod(0)->getShader(), pbs("mat")->getShader());

        // Erased under the panel: the next update makes them again.
        qvGraphics::CameraManager::getInstance()->erase("EDITOR_MATERIAL_0_CAMERA");
        qvGraphics::MeshManager::getInstance()->erase(Sphere::MESH_NAME);
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(
            new qvEditor::UpdateMaterialPreviewMessage("EDITOR_MATERIAL_0", "mat", window));
        // The message has been posted but has not run yet. Counting here, before settleMaterials,
        // puts its frame into the difference.
        const size_t frames = materialPreviewFrames();
        settleMaterials();
        EXPECT_GT(materialPreviewFrames(), frames);
        // The new camera is back at its starting place.
        expectAt(previewCamera("EDITOR_MATERIAL_0_CAMERA"), 0.f, 0.f, -5.f);
        EXPECT_NE(qvGraphics::MeshManager::getInstance()->get(Sphere::MESH_NAME), nullptr);
        // A material that is gone leaves the last picture.
        postMaterialRequest(new qvEditor::EraseMaterialMessage("mat"));
        // Counted after the erasure, so a frame drawn while the material was being erased would
        // not be mistaken for one drawn by the update.
        const size_t last = materialPreviewFrames();
        postMaterialRequest(new qvEditor::UpdateMaterialPreviewMessage("EDITOR_MATERIAL_0", "mat", window));
        EXPECT_EQ(materialPreviewFrames(), last);
    }

    // The preview's camera frames the whole sphere: every vertex lies between the near and far planes and
    // inside the picture, the picture of the sphere reaches as far below its centre as above it and to the
    // left as to the right, and it is round in pixels for the preview window's size.
    TEST_F(MaterialPreview, ThePreviewCameraSeesTheWholeSphereCentredAndRound)
    {
        auto* window = as<qvWinUi::Window>("EDITOR_MATERIAL_0_PREVIEW_WINDOW");
        // Selecting a material gives the window its render context, which the next line needs.
        createAndSelectMaterial("mat");
        qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window);
        ASSERT_NE(context, nullptr);
        ASSERT_GT(context->getWidth(), 0);
        ASSERT_GT(context->getHeight(), 0);
        qvGraphics::Camera* camera = previewCamera("EDITOR_MATERIAL_0_CAMERA");
        ASSERT_NE(camera, nullptr);
        // The roundness check multiplies by this context's size, so the matrix has to be read
        // after the camera was prepared for the same context.
        camera->prepareForContext(context);
        const qvMaths::Matrix viewProjection = camera->getViewProjMatrix();
        // Started beyond the picture's range of -1 to 1, on the wrong side, so the first vertex
        // sets all four.
        float left = 2.f, right = -2.f, bottom = 2.f, top = -2.f;
        for (const Sphere::Vertex& vertex : Sphere::vertices())
        {
            const qvMaths::Vector clip =
                viewProjection * qvMaths::Vector(vertex.position[0], vertex.position[1], vertex.position[2], 1.f);
            // A positive w means the vertex is in front of the camera. It also makes the divisions
            // below valid, hence the assertion.
            ASSERT_GT(clip.w, 0.f);
            const float depth = clip.z / clip.w;
            // Depth runs from 0 at the near plane to 1 at the far one, so a vertex on either plane
            // would already fail.
            EXPECT_GT(depth, 0.f);
            EXPECT_LT(depth, 1.f);
            left = std::min(left, clip.x / clip.w);
            right = std::max(right, clip.x / clip.w);
            bottom = std::min(bottom, clip.y / clip.w);
            top = std::max(top, clip.y / clip.w);
        }
        EXPECT_GT(left, -1.f);
        EXPECT_LT(right, 1.f);
        EXPECT_GT(bottom, -1.f);
        EXPECT_LT(top, 1.f);
        EXPECT_NEAR(top, -bottom, 1e-4f);
        EXPECT_NEAR(right, -left, 1e-4f);
        // The picture is 2 units wide and high whatever its pixels, so these are twice the real
        // sizes, and the factor cancels in the ratio. In an 800 x 600 window a sphere 0.6 wide and
        // 0.8 high gives 480 / 480, which is round.
        const float widthInPixels = (right - left) * float(context->getWidth());
        const float heightInPixels = (top - bottom) * float(context->getHeight());
        EXPECT_NEAR(widthInPixels / heightInPixels, 1.f, 1e-3f);
    }

    TEST_F(MaterialPreview, WheelNotchesZoomAndClicksStartAndEndTheDrag)
    {
        auto* window = as<qvWinUi::Window>("EDITOR_MATERIAL_0_PREVIEW_WINDOW");
        qvWinUi::WheelEventData wheel;
        wheel.delta = 1.f;
        // The callback is called by hand, as the window would on a real wheel event, and again
        // below for the clicks.
        window->getWheelCallback()(window, wheel);
        qvWinUi::ClickEventData press;
        press.button = 1;
        press.pressed = true;
        window->getClickCallback()(window, press);
        // Nothing selected: ignored.
        EXPECT_EQ(pendingRequests(), 0u);

        createAndSelectMaterial("mat");
        window->getWheelCallback()(window, wheel);
        settleMaterials();
        // One notch moves the camera 0.3 towards the sphere, from -5 to -4.7.
        expectAt(previewCamera("EDITOR_MATERIAL_0_CAMERA"), 0.f, 0.f, -4.7f);
        wheel.delta = -2.f;
        window->getWheelCallback()(window, wheel);
        settleMaterials();
        // Two notches the other way take 0.6 off again: -4.7 becomes -5.3. The zoom builds on the
        // camera's present place and not on its starting one.
        expectAt(previewCamera("EDITOR_MATERIAL_0_CAMERA"), 0.f, 0.f, -5.3f);

        // The event still says pressed, so it is the button alone that keeps this click from
        // starting a drag.
        press.button = 2;
        window->getClickCallback()(window, press);
        EXPECT_EQ(pendingRequests(), 0u);
        press.button = 1;
        window->getClickCallback()(window, press);
        // The leave callback is set during the click itself, while the window's registration with
        // the engine goes through a message and is checked after settleMaterials.
        ASSERT_TRUE(window->getMouseLeaveCallback());
        settleMaterials();
        EXPECT_GE(qvEditor::EngineHandler::getInstance()->getWindowIndex(window), 0);

        // Leaving to the left during the drag: the same height, the width less 3 to the right.
        const qvMaths::Point corner = window->getPositionInScreen();
        const float width = std::floor(window->getWidth()) - 3.f;
        // The cursor is 4 left of the window and 10 below its top, so only x has to wrap.
        window->getMouseLeaveCallback()(window, qvMaths::Point(corner.x - 4.f, corner.y + 10.f));
        const qvMaths::Point moved = qvWinUi::CursorUtils::getCursorPosition();
        // The lower bound of 1 mirrors the wrapping of very small windows, where the width less 3
        // would be zero or negative.
        EXPECT_FLOAT_EQ(moved.x, corner.x - 4.f + std::max(width, 1.f));
        EXPECT_FLOAT_EQ(moved.y, corner.y + 10.f);

        press.pressed = false;
        window->getClickCallback()(window, press);
        // Ending the drag takes the leave callback off, so that the cursor can leave the window
        // freely again.
        EXPECT_FALSE(window->getMouseLeaveCallback());
        settleMaterials();
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getWindowIndex(window), -1);
    }

    TEST(MaterialPreviewCursorWrap, EachEdgeWrapsToTheOppositeOne)
    {
        using qvEditor::PreviewDrag::wrappedCursor;
        // A cursor position and where it must be put, both in the same coordinates as the window's
        // corner.
        struct WrapCase
        {
            qvMaths::Point cursor;
            qvMaths::Point expected;
        };
        // A 103 x 53 window whose inner corner is at (11, 21): it wraps by 100 and 50.
        const WrapCase cases[] = {
            {{11.f, 30.f}, {111.f, 30.f}},  {{111.f, 30.f}, {11.f, 30.f}}, {{50.f, 21.f}, {50.f, 71.f}},
            {{50.f, 71.f}, {50.f, 21.f}},   {{50.f, 40.f}, {50.f, 40.f}},  {{5.f, 80.f}, {105.f, 30.f}},
        };
        for (const WrapCase& test : cases)
        {
            // The height is 53.5 to show that the fraction is dropped before 3 is taken off;
            // otherwise the wrap would be 50.5.
            const qvMaths::Point wrapped = wrappedCursor(qvMaths::Point(11.f, 21.f), 103.f, 53.5f, test.cursor);
            EXPECT_FLOAT_EQ(wrapped.x, test.expected.x) << test.cursor.x << ", " << test.cursor.y;
            EXPECT_FLOAT_EQ(wrapped.y, test.expected.y) << test.cursor.x << ", " << test.cursor.y;
        }
        // A window too small to wrap by its size moves the cursor by 1.
        const qvMaths::Point tiny = wrappedCursor(qvMaths::Point(0.f, 0.f), 2.f, 2.f, qvMaths::Point(0.f, 0.5f));
        EXPECT_FLOAT_EQ(tiny.x, 1.f);
    }

    // The mesh preview on its own: the panels' base names, a window of the test's.
    class MeshPreviewTest : public qvEditorTests::MaterialDataTest
    {
    protected:
        // The same name gives back the same window, so tests that need two windows must use two
        // names.
        qvWinUi::Window* meshPreviewWindow(const char* name)
        {
            return static_cast<qvWinUi::Window*>(components()->createOrRetrieve(name, qvWinUi::WINDOW));
        }

        // A loaded mesh of one triangle whose bounds are the box given.
        static qvGraphics::Mesh* boxedMesh(const char* name, const qvMaths::Vector& centre, const qvMaths::Vector& half)
        {
            // Static because the buffer view only points at these floats, and the mesh stays in
            // its manager after this function returns.
            static const float triangle[9] = {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f};
            qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->createOrRetrieve(name);
            // Nine floats are 36 bytes, and the stride of 12 makes them three vertices. The cast
            // removes const only because the view's type asks for it.
            mesh->addVertexBuffer(qvMemory::BufferView<unsigned char>(
                                      reinterpret_cast<unsigned char*>(const_cast<float*>(triangle)), sizeof(triangle)),
                                  12);
            mesh->setVertexCount(3);
            qvGraphics::MeshInputLayout layout;
            qvGraphics::MeshInputLayoutAttribute position;
            position._name = "POSITION";
            // Three 32-bit floats, which must agree with the 12-byte stride above.
            position._format = qvGraphics::R32G32B32_FLOAT;
            layout.addAttribute(position);
            mesh->setInputLayout(layout);
            EXPECT_TRUE(mesh->load());
            // Set after the load so that the box given is the one the preview reads. It need not
            // fit the triangle, which lets a test choose the depth freely.
            mesh->setBounds(qvGraphics::BoundingBox(centre, half));
            return mesh;
        }

        void postMesh(qvEditor::Message* request) { postMaterialRequest(request); }
    };

    TEST_F(MeshPreviewTest, TheCameraStartsBehindAndResetsFromTheMeshsDepth)
    {
        qvWinUi::Window* window = meshPreviewWindow("MESH_PREVIEW_TEST_WINDOW");
        // An empty mesh name still builds the camera, the compositor and the context. There is no
        // mesh to measure, so the reset leaves the camera at its starting place.
        postMesh(new qvEditor::UpdateMeshPreviewMessage("EDITOR_MESH_0", "", window, true));
        expectAt(previewCamera("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_CAMERA"), 0.f, 1.f, -5.f);
        EXPECT_TRUE(previewCamera("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_CAMERA")->getHidden());
        qvGraphics::Compositor* compositor =
            qvGraphics::CompositorManager::getInstance()->get("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_COMPOSITOR");
        ASSERT_NE(compositor, nullptr);
        EXPECT_TRUE(compositor->getHidden());
        // The cast relies on the clear being the very first pass of the first operations of the
        // first node, so a pass added before it needs a change here.
        auto* clear = static_cast<qvGraphics::ClearTargetsPass*>(compositor->getNode(0)->getOperations(0)->getPass(0));
        EXPECT_TRUE(clear->getShouldClearColor());
        expectVector(clear->getClearColor(), 0.05f, 0.05f, 0.07f, 1.f, "clear colour");
        EXPECT_NE(qvGraphics::RenderContextManager::getInstance()->getRenderContextOf(window), nullptr);

        boxedMesh("deep", qvMaths::Vector(0.f, 0.5f, 0.f, 1.f), qvMaths::Vector(1.f, 1.f, 1.f, 0.f));
        // The last argument asks for a camera reset. With false the mesh changes and the camera
        // stays where it was.
        postMesh(new qvEditor::UpdateMeshPreviewMessage("EDITOR_MESH_0", "deep", window, false));
        expectAt(previewCamera("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_CAMERA"), 0.f, 1.f, -5.f);
        postMesh(new qvEditor::UpdateMeshPreviewMessage("EDITOR_MESH_0", "deep", window, true));
        qvGraphics::Camera* camera = previewCamera("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_CAMERA");
        // The camera takes its height from the box's centre, 0.5, and its distance from the box's
        // depth: a half depth of 1 gives 3.4. It has moved to the other side of the mesh, so it
        // now looks along -z.
        expectAt(camera, 0.f, 0.5f, 3.4f);
        const qvMaths::Vector front = camera->getAbsoluteFront();
        EXPECT_NEAR(front.z, -1.f, 1e-4f);
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_RQ");
        ASSERT_EQ(queue->getEntityCount(), 1u);
        EXPECT_EQ(queue->getEntity(0)->getRenderInfo().getSlot(0)->getLod(0)->getMesh(),
                  qvGraphics::MeshManager::getInstance()->get("deep"));

        boxedMesh("flat", qvMaths::Vector(0.f, 2.f, 0.f, 1.f), qvMaths::Vector(1.f, 1.f, 0.f, 0.f));
        postMesh(new qvEditor::UpdateMeshPreviewMessage("EDITOR_MESH_0", "flat", window, true));
        // A box without depth would put the camera in the mesh's own plane, so the distance does
        // not go below 1. The pointer fetched earlier is still used, which also shows that updates
        // keep the same camera.
        expectAt(camera, 0.f, 2.f, 1.f);
        boxedMesh("tiny", qvMaths::Vector(0.f, 0.f, 0.f, 1.f), qvMaths::Vector(0.1f, 0.1f, 0.1f, 0.f));
        postMesh(new qvEditor::UpdateMeshPreviewMessage("EDITOR_MESH_0", "tiny", window, true));
        // In proportion to the 3.4 above, a half depth of 0.1 would give 0.34, which is again held
        // at 1.
        expectAt(camera, 0.f, 0.f, 1.f);

        // An unloaded mesh draws nothing and moves nothing.
        qvGraphics::MeshManager::getInstance()->createOrRetrieve("unloaded");
        const size_t frames = materialPreviewFrames();
        postMesh(new qvEditor::UpdateMeshPreviewMessage("EDITOR_MESH_0", "unloaded", window, true));
        EXPECT_EQ(materialPreviewFrames(), frames);
        EXPECT_EQ(queue->getEntity(0)->getRenderInfo().getSlot(0)->getLod(0)->getMesh(),
                  qvGraphics::MeshManager::getInstance()->get("tiny"));
    }

    TEST_F(MeshPreviewTest, TwoPanelsZoomTheirOwnCameras)
    {
        // No camera yet: nothing.
        postMesh(new qvEditor::ZoomMeshPreviewMessage("EDITOR_MESH_0", 1.f));
        // Zooming changes a camera that exists and does not create one.
        EXPECT_EQ(previewCamera("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_CAMERA"), nullptr);
        qvWinUi::Window* first = meshPreviewWindow("MESH_PREVIEW_FIRST");
        qvWinUi::Window* second = meshPreviewWindow("MESH_PREVIEW_SECOND");
        postMesh(new qvEditor::UpdateMeshPreviewMessage("EDITOR_MESH_0", "", first, false));
        postMesh(new qvEditor::UpdateMeshPreviewMessage("EDITOR_MESH_1", "", second, false));
        postMesh(new qvEditor::ZoomMeshPreviewMessage("EDITOR_MESH_0", 1.f));
        // The first camera moves by the same 0.3 a notch as in the material preview, while the
        // second, addressed by another base name, stays at -5.
        expectAt(previewCamera("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_CAMERA"), 0.f, 1.f, -4.7f);
        expectAt(previewCamera("EDITOR_MESH_1_EDITOR_MESH_PREVIEW_CAMERA"), 0.f, 1.f, -5.f);
        postMesh(new qvEditor::ZoomMeshPreviewMessage("EDITOR_MESH_0", -1.f));
        expectAt(previewCamera("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_CAMERA"), 0.f, 1.f, -5.f);
        EXPECT_NE(qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_MESH_0_EDITOR_MESH_PREVIEW_RQ"),
                  qvGraphics::RenderQueueManager::getInstance()->get("EDITOR_MESH_1_EDITOR_MESH_PREVIEW_RQ"));

        postMesh(new qvEditor::PreviewWindowRegistrationMessage(first, true));
        // Index 0 shows that no other window was registered before this one.
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getWindowIndex(first), 0);
        postMesh(new qvEditor::PreviewWindowRegistrationMessage(first, false));
        // Unregistering the window brings back -1, the index of a window the engine does not know.
        EXPECT_EQ(qvEditor::EngineHandler::getInstance()->getWindowIndex(first), -1);
    }
}
