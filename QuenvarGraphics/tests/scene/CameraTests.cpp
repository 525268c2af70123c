/*
 * Drives cameras and their manager on a null graphics back-end and compares matrices, directions
 * and roles with numbers worked out by hand. Position, orientation and parent nodes feed the view
 * matrix, the lens settings feed the projection matrix, and the frustum and the corner and screen
 * rays follow from them. Results are brought up to date when read, so a test changes a setting and
 * reads straight away. The manager hands out cameras by name and keeps render, culling and lod
 * roles, both per context and active, with a default camera as the last fallback.
 */
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/BoundingBox.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/core/RenderContext.h>

#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using qvGraphics::Camera;
using qvGraphics::CameraManager;
using qvMaths::Matrix;
using qvMaths::Quaternion;
using qvMaths::Vector;

namespace
{
    // Leaves w out, so that the same helper serves points and directions.
    void expectNearXyz(const Vector& actual, const Vector& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    // Unit lengths and zero dot products alone would also accept a mirrored basis; the cross
    // product at the end pins the handedness.
    void expectOrthonormal(Camera* camera)
    {
        const Vector f = camera->getAbsoluteFront();
        const Vector u = camera->getAbsoluteUp();
        const Vector r = camera->getAbsoluteRight();
        EXPECT_NEAR(f.getLengthVec3(), 1.0f, 1e-5f);
        EXPECT_NEAR(u.getLengthVec3(), 1.0f, 1e-5f);
        EXPECT_NEAR(r.getLengthVec3(), 1.0f, 1e-5f);
        EXPECT_NEAR(Vector::dotVec3(f, u), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector::dotVec3(f, r), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector::dotVec3(u, r), 0.0f, 1e-5f);
        // Left-handed: right = up × front.
        expectNearXyz(u.getCrossVec3(f), r);
    }

    class CameraTest : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        void SetUp() override { restart(qvGraphics::D3D11); }

        // The main system started afresh on the null back-end of the API.
        void restart(qvGraphics::RENDERING_API api)
        {
            qvGraphics::MainSystem::kill();
            qvTestSupport::NullGraphicsFixture::SetUp();
            probe.present = {"d3d11.dll", "d3d12.dll", "opengl32.dll"};
            ASSERT_TRUE(start(api));
        }

        // Asking twice for one name gives the same camera, so a test that needs two cameras has to
        // use two names.
        Camera* camera(const char* name) { return CameraManager::getInstance()->createOrRetrieve(name); }

        static qvGraphics::RenderContext* makeContext(unsigned int width, unsigned int height)
        {
            return qvGraphics::RenderContextManager::getInstance()->createRenderContext(
                qvGraphics::RenderContextDescriptor(width, height, true, false));
        }
    };
}

TEST_F(CameraTest, ProjectionElementsPerBackEnd)
{
    struct Case
    {
        qvGraphics::RENDERING_API api;
        float m11, m22, m23;
    };
    // An untouched camera has a field of view of 45 degrees, near 0.1, far 100 and aspect 1, and 1
    // / tan(22.5°) = 2.4142. Direct3D maps depth to 0..w: at z = 0.1 the row gives (10 - 10) /
    // 99.9 = 0. The GLES row maps to -w..w: (10.01 - 20) / 99.9 = -0.1, which is -w there. GLES
    // also flips the sign of y.
    const Case cases[] = {
        {qvGraphics::D3D11, 2.4142137f, 100.0f / 99.9f, -10.0f / 99.9f},
        {qvGraphics::D3D12, 2.4142137f, 100.0f / 99.9f, -10.0f / 99.9f},
        {qvGraphics::GLES, -2.4142137f, 100.1f / 99.9f, -20.0f / 99.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.api);
        restart(c.api);
        // Fetched after the restart, so that the projection is built for the back-end of this
        // case.
        Camera* cam = camera("cam");
        const Matrix& p = cam->getProjectionMatrix();
        EXPECT_NEAR(p.m[0][0], 2.4142137f, 1e-5f);
        EXPECT_NEAR(p.m[1][1], c.m11, 1e-5f);
        EXPECT_NEAR(p.m[2][2], c.m22, 1e-5f);
        EXPECT_NEAR(p.m[2][3], c.m23, 1e-5f);
        // This row copies view-space z into w, which makes the later division by w a perspective
        // one.
        EXPECT_EQ(p.m[3][2], 1.0f);
        EXPECT_EQ(p.m[3][3], 0.0f);
        // The frustum is the same whatever the back-end's depth range: the near plane keeps z >= 0 at w
        // -1 in Direct3D terms, the far plane z <= 100.
        const qvGraphics::Frustum& frustum = cam->getFrustum();
        EXPECT_NEAR(frustum.getPlane(5).z, -1.0f, 1e-5f);
        EXPECT_NEAR(frustum.getPlane(5).w, 100.0f, 1e-3f);
    }
}

TEST_F(CameraTest, OrthographicProjectionAndScaleIsIgnored)
{
    Camera* cam = camera("cam");
    // Height 2 at aspect 1.5 makes the view 3 wide, so the x scale is 2/3 and the y scale 2/2 = 1.
    cam->setOrthographicHeight(2.0f);
    cam->setAspectRatio(1.5f);
    cam->setProjectionType(qvGraphics::ORTHOGRAPHIC);
    EXPECT_NEAR(cam->getProjectionMatrix().m[0][0], 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(cam->getProjectionMatrix().m[1][1], 1.0f, 1e-6f);
    // A scaled camera would distort its view matrix, so both the setter and the relative change
    // have to leave the scale at 1.
    cam->setScaleRelative(Vector(2, 2, 2));
    cam->applyScale(Vector(3, 3, 3));
    EXPECT_EQ(cam->getScaleRelative(), Vector(1, 1, 1, 0));
}

TEST_F(CameraTest, ViewProjectionIsProjectionTimesView)
{
    Camera* cam = camera("cam");
    cam->setPositionRelative(Vector(1, 2, -5));
    // A point straight ahead at the far distance lands at clip depth w.
    const Vector clip = cam->getViewProjMatrix() * Vector(1, 2, 95);
    EXPECT_NEAR(clip.z / clip.w, 1.0f, 1e-5f);
    EXPECT_NEAR(clip.x, 0.0f, 1e-5f);
    EXPECT_NEAR(clip.y, 0.0f, 1e-5f);
}

TEST_F(CameraTest, ViewMatrixFollowsAncestorsAndReParenting)
{
    Camera* cam = camera("cam");
    qvGraphics::Node* rig = qvGraphics::NodeManager::getInstance()->createOrRetrieve("rig");
    // The camera's own relative position stays at zero throughout, so what the view matrix shows
    // is the rig's move alone.
    cam->setParentNode(rig);
    rig->setPositionRelative(Vector(0, 0, -10));
    // The view matrix takes the rig's move at the next read.
    expectNearXyz(cam->getViewMatrix() * Vector(0, 0, 0), Vector(0, 0, 10));
    // Even when something else read the node's transform in between.
    rig->setPositionRelative(Vector(0, 0, -20));
    // This read brings the node's transform up to date. A view matrix that relied on the transform
    // still being stale would miss the move, so it needs its own way of noticing.
    cam->getAbsoluteTransform();
    expectNearXyz(cam->getViewMatrix() * Vector(0, 0, 0), Vector(0, 0, 20));
    // And the frustum with it: a box 90 ahead of the origin is beyond the far distance from the rig.
    qvGraphics::BoundingBox box(Vector(0, 0, 90), 1.0f);
    EXPECT_FALSE(box.checkAgainst(cam->getFrustum()));
    cam->setParentNode(nullptr);
    expectNearXyz(cam->getViewMatrix() * Vector(0, 0, 0), Vector(0, 0, 0));
    EXPECT_TRUE(box.checkAgainst(cam->getFrustum()));
}

TEST_F(CameraTest, LookAtKeepsPositionAndStaysOrthonormal)
{
    Camera* cam = camera("cam");
    // A zero up vector leaves the roll to the camera. For a level direction it settles on world
    // up.
    cam->lookAt(Vector(0, 0, 10), Vector(0, 0, 0, 0));
    expectNearXyz(cam->getAbsoluteFront(), Vector(0, 0, 1));
    expectNearXyz(cam->getAbsoluteUp(), Vector(0, 1, 0));

    struct Case
    {
        const char* what;
        Vector target;
    };
    // The two vertical targets are the hard ones: world up is parallel to the direction there, so
    // their cross product is zero and cannot give a right axis.
    const Case cases[] = {{"straight up", Vector(0, 5, 0)},
                          {"straight down", Vector(0, -5, 0)},
                          {"sideways", Vector(3, 1, -2)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cam->setPositionRelative(Vector(0, 0, 0));
        cam->lookAt(c.target, Vector(0, 0, 0, 0));
        expectNearXyz(cam->getAbsoluteFront(), c.target.getNormalizedVec3());
        expectOrthonormal(cam);
        expectNearXyz(cam->getPositionAbsolute(), Vector(0, 0, 0));
    }
    // Turned straight up again after the sideways case, to show that the roll chosen depends on
    // the direction and not on where the camera looked before.
    cam->lookAt(Vector(0, 5, 0), Vector(0, 0, 0, 0));
    // The (-1, 0, 0) helper axis: right = dir × helper normalised, up = right × dir.
    expectNearXyz(cam->getAbsoluteUp(), Vector(-1, 0, 0));
}

// The directions are worked out here from the target alone, not through the node or quaternion code.
TEST_F(CameraTest, LookAtTurnsExactlyTowardsTiltedTargets)
{
    Camera* cam = camera("cam");
    cam->setAspectRatio(1.5f);
    const float pi = 3.14159265f;
    // Yaw turns from +z towards +x and pitch lifts towards +y, so yaw 0 and pitch 30 degrees give
    // (0, 0.5, 0.866). The result has unit length, and w is 0 so that adding it to a position
    // leaves the position's w alone.
    auto towards = [](float yaw, float pitch) {
        return Vector(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch), 0.0f);
    };
    struct Case
    {
        const char* what;
        Vector direction;
        Vector up;
    };
    const Vector worldUp(0, 1, 0, 0);
    const Vector zero(0, 0, 0, 0);
    // The last two rows repeat the first direction with a zero and a non-unit up vector; both have
    // to give the same basis as unit world up.
    const Case cases[] = {{"up 30 degrees", towards(0, pi / 6), worldUp},
                          {"down 30 degrees", towards(0, -pi / 6), worldUp},
                          {"up 45 degrees", towards(0, pi / 4), worldUp},
                          {"down 60 degrees", towards(0, -pi / 3), worldUp},
                          {"left 40 degrees", towards(-0.7f, 0), worldUp},
                          {"diagonal right and up", towards(0.9f, 0.5f), worldUp},
                          {"diagonal behind and down", towards(2.5f, -0.6f), worldUp},
                          {"up 30 degrees, up vector chosen", towards(0, pi / 6), zero},
                          {"up 30 degrees, up vector not unit", towards(0, pi / 6), Vector(0, 3, 0, 0)}};
    const Vector position(2, -1, 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set in absolute terms and away from the origin, so that a lookAt that took the target
        // itself for the direction would be caught.
        cam->setPositionAbsolute(position);
        const float distance = 7.0f;
        cam->lookAt(position + c.direction * distance, c.up);

        const Vector front = c.direction.getNormalizedVec3();
        // The expected basis is built from world up, which works because none of the directions in
        // the table is vertical. For front (0, 0, 1) it gives right (1, 0, 0) and up (0, 1, 0).
        const Vector right = Vector(0, 1, 0).getCrossVec3(front).getNormalizedVec3();
        const Vector up = front.getCrossVec3(right);
        expectNearXyz(cam->getAbsoluteFront(), front);
        expectNearXyz(cam->getAbsoluteUp(), up);
        expectOrthonormal(cam);
        expectNearXyz(cam->getPositionAbsolute(), position);

        // The target lies straight ahead in view space, the points above and to the right of the camera
        // straight up and right.
        auto point = [&](const Vector& offset) {
            // With w at 1 the view matrix's translation applies to the point; with 0 only its
            // rotation would.
            Vector p = position + offset;
            p.w = 1.0f;
            return p;
        };
        const Matrix& view = cam->getViewMatrix();
        expectNearXyz(view * point(front * distance), Vector(0, 0, distance), 1e-4f);
        expectNearXyz(view * point(up), Vector(0, 1, 0), 1e-4f);
        expectNearXyz(view * point(right), Vector(1, 0, 0), 1e-4f);

        // The corner rays effects receive: top-left, top-right, bottom-right, bottom-left.
        const float h = std::tan(cam->getFov() * 0.5f);
        const float w = h * 1.5f;
        const Vector expected[4] = {front + up * h - right * w, front + up * h + right * w,
                                    front - up * h + right * w, front - up * h - right * w};
        Vector corners[4];
        cam->getFrustumCornersDirectionsWorld(corners[0], corners[1], corners[2], corners[3]);
        // Both sides are normalised, because the corner rays are checked for direction and not for
        // length.
        for (int k = 0; k < 4; ++k)
            expectNearXyz(corners[k].getNormalizedVec3(), expected[k].getNormalizedVec3(), 1e-4f);
        // Screen coordinate (0, 0) is the top-left corner. The world-space ray is compared as it
        // comes, so it has to have unit length already.
        expectNearXyz(cam->getDirectionAtScreenCoordWorld(0.0f, 0.0f), expected[0].getNormalizedVec3(), 1e-4f);
    }

    // An up vector along the direction says nothing of the roll: the camera picks one as for a zero up.
    cam->setPositionAbsolute(Vector(0, 0, 0));
    cam->lookAt(Vector(0, 5, 0), Vector(0, 2, 0, 0));
    expectNearXyz(cam->getAbsoluteFront(), Vector(0, 1, 0));
    expectNearXyz(cam->getAbsoluteUp(), Vector(-1, 0, 0));
    expectOrthonormal(cam);
}

TEST_F(CameraTest, PlaneCornersAndScreenRays)
{
    Camera* cam = camera("cam");
    Vector tl, tr, br, bl;
    cam->getNearPlanePoints(tl, tr, br, bl);
    // The half height is the distance times tan(22.5°): 0.1 gives 0.0414 and 100 gives 41.42. The
    // far corner is checked more loosely because its values are larger.
    expectNearXyz(tl, Vector(-0.0414214f, 0.0414214f, 0.1f));
    expectNearXyz(br, Vector(0.0414214f, -0.0414214f, 0.1f));
    cam->getFarPlanePoints(tl, tr, br, bl);
    expectNearXyz(tr, Vector(41.4214f, 41.4214f, 100.0f), 1e-3f);

    expectNearXyz(cam->getDirectionAtScreenCoordView(0.5f, 0.5f), Vector(0, 0, 1));
    // The turn and the move show that a world-space ray follows the camera's orientation but not
    // its position.
    cam->setOrientationRelative(Quaternion(Vector(0, 1, 0), 0.7f));
    cam->setPositionRelative(Vector(4, 5, 6));
    expectNearXyz(cam->getDirectionAtScreenCoordWorld(0.5f, 0.5f), cam->getAbsoluteFront());

    // Screen corners map to the view-space corner directions.
    Vector a, b, c, d;
    cam->getFrustumCornersDirectionsView(a, b, c, d);
    // View-space rays are left at depth 1 instead of unit length, unlike the world-space ray from
    // the same screen coordinate.
    expectNearXyz(a, Vector(-0.41421357f, 0.41421357f, 1.0f));
    expectNearXyz(cam->getDirectionAtScreenCoordView(0.0f, 0.0f), a);
    expectNearXyz(cam->getDirectionAtScreenCoordView(1.0f, 1.0f), c);

    // Pixel (200, 100) of a 200 by 100 context is screen coordinate (1, 1), the bottom-right
    // corner. The context only scales the pixel; the camera keeps its aspect ratio of 1, or the
    // ray would differ from c.
    qvGraphics::RenderContext* context = makeContext(200, 100);
    expectNearXyz(cam->getDirectionAtPixelView(200, 100, context), c);
}

TEST_F(CameraTest, ContextSizeSetsTheAspectRatioUnlessZero)
{
    Camera* cam = camera("cam");
    cam->prepareForContext(makeContext(1920, 1080));
    EXPECT_NEAR(cam->getAspectRatio(), 1.7777778f, 1e-6f);
    const Matrix before = cam->getProjectionMatrix();
    // A zero height would make the ratio infinite, and a zero width would make it 0, by which the
    // projection then divides. In both cases the previous projection has to stay.
    for (auto size : {std::pair<int, int>(0, 1080), std::pair<int, int>(1920, 0)})
    {
        cam->prepareForContext(makeContext(size.first, size.second));
        EXPECT_EQ(cam->getProjectionMatrix(), before);
        EXPECT_TRUE(std::isfinite(cam->getAspectRatio()));
    }
}

TEST_F(CameraTest, DeclarationsRoundTrip)
{
    Camera* cam = camera("cam");
    cam->setFov(1.0f);
    cam->setNear(0.5f);
    cam->setPositionRelative(Vector(1, 2, 3));
    qvExport::Node tree;
    cam->exportClassToTree(&tree);
    const qvMemory::String text = qvExport::JsonExporter::exportTreeIntoString(&tree);
    // Built from pointer and length, so the text need not end in a null character.
    const std::string json(text.getData(), text.getSize());
    // The camera's own name once, after "fov".
    EXPECT_EQ(json.find("\"name\""), json.rfind("\"name\""));
    EXPECT_LT(json.find("\"fov\""), json.find("\"name\": \"cam\""));

    Camera* copy = camera("copy");
    qvExport::ExporterLoadResult loaded = qvExport::JsonExporter::importIntoTree(text);
    // Stops here if the text did not parse, since the next line passes the root on.
    ASSERT_NE(loaded.root.get(), nullptr);
    copy->importClassFromTree(loaded.root.get());
    EXPECT_FLOAT_EQ(copy->getFov(), 1.0f);
    EXPECT_FLOAT_EQ(copy->getNear(), 0.5f);
    // The import takes the lens and the transform but not the name, so the copy stays registered
    // under its own.
    EXPECT_EQ(copy->getName(), "copy");
    EXPECT_EQ(copy->getProjectionMatrix(), cam->getProjectionMatrix());
    // The camera's position lands on the view-space origin only if the import also restored the
    // relative position.
    expectNearXyz(copy->getViewMatrix() * Vector(1, 2, 3), Vector(0, 0, 0));

    // Only float-typed values are taken.
    qvExport::ExporterLoadResult ints = qvExport::JsonExporter::importIntoTree(R"({ "far": 7 })");
    copy->importClassFromTree(ints.root.get());
    EXPECT_FLOAT_EQ(copy->getFar(), 100.0f);
}

TEST_F(CameraTest, ManagerRolesPerContextWithFallbacks)
{
    CameraManager* manager = CameraManager::getInstance();
    Camera* fallback = camera("default");
    Camera* render = camera("render");
    Camera* culling = camera("culling");
    manager->setDefaultCam(fallback);
    qvGraphics::RenderContext* ctx = makeContext(1920, 1080);

    // A role is looked up in steps: the context's own camera for it, then the context's render
    // camera, then the default. Here nothing is set yet, so the default answers.
    EXPECT_EQ(manager->getContextRenderCam(ctx), fallback);
    EXPECT_EQ(manager->getContextCullingCam(ctx), fallback);
    manager->setContextRenderCam(ctx, render);
    EXPECT_EQ(manager->getContextCullingCam(ctx), render);
    EXPECT_EQ(manager->getContextLodCam(ctx), render);
    manager->setContextCullingCam(ctx, culling);
    EXPECT_EQ(manager->getContextCullingCam(ctx), culling);

    // With automatic updates off the render camera keeps aspect 1, while the culling camera takes
    // 1920 / 1080 from the same context.
    render->setAutoUpdateOnContextSwitch(false);
    manager->prepareForContext(ctx);
    EXPECT_EQ(manager->getActiveRenderCam(), render);
    EXPECT_EQ(manager->getActiveCullingCam(), culling);
    EXPECT_EQ(manager->getActiveLodCam(), render);
    EXPECT_EQ(manager->getActiveContextCam(), render);
    EXPECT_FLOAT_EQ(render->getAspectRatio(), 1.0f);
    EXPECT_NEAR(culling->getAspectRatio(), 1.7777778f, 1e-6f);

    // An active role can be changed without touching the context's own setting, which is what the
    // reset goes back to.
    manager->setActiveRenderCam(culling);
    manager->resetRenderCamToActiveContext();
    EXPECT_EQ(manager->getActiveRenderCam(), render);
    // This goes straight to the default camera, even though the context has a culling camera of
    // its own.
    manager->resetCullingCamToDefault();
    EXPECT_EQ(manager->getActiveCullingCam(), fallback);
}

TEST_F(CameraTest, ErasingACameraLeavesNoRoleWithIt)
{
    CameraManager* manager = CameraManager::getInstance();
    Camera* fallback = camera("default");
    Camera* render = camera("render");
    qvGraphics::RenderContext* ctx = makeContext(10, 10);
    manager->setDefaultCam(fallback);
    manager->setContextRenderCam(ctx, render);
    // The camera holds two context roles and, after the preparation, the active ones too, so
    // erasing it has to clear both sets or leave dangling pointers.
    manager->setContextCullingCam(ctx, render);
    manager->prepareForContext(ctx);
    manager->erase("render");
    EXPECT_EQ(manager->get("render"), nullptr);
    EXPECT_EQ(manager->getContextCullingCam(ctx), fallback);
    EXPECT_EQ(manager->getActiveRenderCam(), fallback);
    EXPECT_EQ(manager->getActiveCullingCam(), fallback);
    EXPECT_EQ(manager->getActiveLodCam(), fallback);
    EXPECT_EQ(manager->getActiveContextCam(), fallback);

    // Given the role explicitly, to show that erasing clears it just as it clears a role reached
    // by fallback.
    manager->setActiveLodCam(fallback);
    manager->erase("default");
    EXPECT_EQ(manager->getDefaultCam(), nullptr);
    EXPECT_EQ(manager->getActiveLodCam(), nullptr);
    EXPECT_EQ(manager->getActiveRenderCam(), nullptr);
    // With no camera at all a context preparation leaves the roles empty.
    manager->prepareForContext(ctx);
    EXPECT_EQ(manager->getActiveRenderCam(), nullptr);
}

TEST_F(CameraTest, ManagerRegistry)
{
    CameraManager* manager = CameraManager::getInstance();
    // The renderer's own camera: hidden, the default and the active render camera.
    Camera* own = manager->get("QUENVAR_DEFAULT_CAMERA");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->getHidden());
    EXPECT_TRUE(own->getAutoUpdateOnContextSwitch());
    EXPECT_EQ(manager->getDefaultCam(), own);
    EXPECT_EQ(manager->getActiveRenderCam(), own);
    // Indices count visible cameras only. The hidden one takes up no index, so index 0 is still
    // empty.
    EXPECT_EQ(manager->getByIndex(0), nullptr);

    Camera* a = camera("a");
    EXPECT_EQ(camera("a"), a);
    EXPECT_EQ(a->getName(), "a");
    Camera* hidden = camera("hidden");
    hidden->setHidden(true);
    EXPECT_EQ(manager->getByIndex(0), a);
    EXPECT_EQ(manager->getByIndex(1), nullptr);
    // Renaming moves the registry entry and updates the camera's own name together; the pointer
    // stays valid.
    manager->rename("a", "b");
    EXPECT_EQ(manager->get("a"), nullptr);
    EXPECT_EQ(manager->get("b"), a);
    EXPECT_EQ(a->getName(), "b");
}
