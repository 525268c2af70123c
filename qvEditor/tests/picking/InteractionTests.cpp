// The gizmo's drag maths: a camera looking at the selected node from an oblique point, the plane hits of
// the rays through the pixels worked out here, and the node's transform after each step.

#include <qvEditor/tests/graph/GraphTestSupport.h>

#include <qvEditor/picking/EngineWindowPickRequestMessage.h>

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarMaths/Quaternion.h>

#include <cmath>

using namespace qvEditorTests;
using namespace qvEditor;
using qvMaths::Vector;

namespace
{
    constexpr float TOLERANCE = 1e-4f;

    // Sets w to 0, which makes a direction of the vector; the x, y and z parts stay as they are.
    Vector dir(const Vector& v) { return Vector(v.x, v.y, v.z, 0.0f); }
    float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    Vector cross(const Vector& a, const Vector& b)
    {
        return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
    }
    // Divides by the length, so a vector of length zero has no valid result here.
    Vector unit(const Vector& v) { return dir(v) / std::sqrt(dot(v, v)); }

    void expectNear(const Vector& actual, const Vector& expected, const std::string& what)
    {
        EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << what;
        EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << what;
        EXPECT_NEAR(actual.z, expected.z, TOLERANCE) << what;
    }

    // Quaternions q and -q turn alike.
    void expectSameTurn(const qvMaths::Quaternion& actual, const qvMaths::Quaternion& expected, const std::string& what)
    {
        // A negative dot product means that the two quaternions lie on opposite sides; flipping
        // the expected one lets the parts be compared one by one.
        const float sign = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(actual.x, sign * expected.x, TOLERANCE) << what;
        EXPECT_NEAR(actual.y, sign * expected.y, TOLERANCE) << what;
        EXPECT_NEAR(actual.z, sign * expected.z, TOLERANCE) << what;
        EXPECT_NEAR(actual.w, sign * expected.w, TOLERANCE) << what;
    }

    // Fixture with one selected node, the gizmo on it and a camera. Its helpers work out rays,
    // planes and hits from the camera and the gizmo's node, so the tests compare the drag steps
    // with a separate calculation.
    class DragTest : public GraphEditorTest
    {
    protected:
        void SetUp() override
        {
            GraphEditorTest::SetUp();
            nodeId = createNode();
            entityId = createEntity(nodeId);
            selected = node(nodeId);
            // Away from the world's origin, so a step that left out the gizmo's own position would
            // give a different result.
            selected->setPositionAbsolute(Vector(0.5f, 0.25f, 0.0f, 1.0f));
            // 64 by 64 pixels: the tests' pixel coordinates run from 0 to 63.
            context = qvGraphics::RenderContextManager::getInstance()->createRenderContext(
                qvGraphics::RenderContextDescriptor(64, 64, true, false));
            ASSERT_NE(context, nullptr);
            camera = qvGraphics::CameraManager::getInstance()->getActiveRenderCam();
            ASSERT_NE(camera, nullptr);
            // The view direction is (-2.5, -3.75, 6). It has a part along each world axis, so none
            // of them is parallel or perpendicular to it.
            camera->setPositionAbsolute(Vector(3.0f, 4.0f, -6.0f, 1.0f));
            camera->lookAt(Vector(0.5f, 0.25f, 0.0f, 1.0f), Vector(0.0f, 0.0f, 0.0f, 0.0f));
            // Picked from the panel: the gizmo sits on the node.
            roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(entityId)));
            interaction = InteractionManager::getInstance();
            ASSERT_NE(interaction->gizmoNode, nullptr);
        }

        Vector ray(int x, int y) { return dir(camera->getDirectionAtPixelWorld(x, y, context)); }
        Vector gizmoAxis(int32_t handle)
        {
            qvGraphics::Node* g = interaction->gizmoNode;
            // Handles 1, 2 and 3 stand for right, up and front; other values would also give
            // front.
            return dir(handle == 1 ? g->getAbsoluteRight() : handle == 2 ? g->getAbsoluteUp() : g->getAbsoluteFront());
        }
        // The crossing of the ray through the pixel with the plane through the gizmo's origin.
        Vector hit(int x, int y, const Vector& normal)
        {
            const Vector c = camera->getPositionAbsolute();
            const Vector o = interaction->gizmoNode->getPositionAbsolute();
            const Vector r = ray(x, y);
            // Solves normal · (c + r * t - o) = 0 for t. With normal (0, 0, 1), c.z = -6, o.z = 0
            // and r.z = 1, t is 6. The length of the normal cancels out, so it need not be a unit
            // vector, but a ray parallel to the plane divides by zero.
            const float t = dot(normal, o - c) / dot(r, normal);
            return Vector(c.x + r.x * t, c.y + r.y * t, c.z + r.z * t, 1.0f);
        }
        Vector translationNormal(int32_t handle, int x, int y)
        {
            const Vector r = ray(x, y);
            Vector q = gizmoAxis(handle);
            // Handle 2's own axis may come close to the camera's up, where the cross product
            // shrinks to nothing. Right or front replaces it, whichever has the smaller signed dot
            // product with the ray.
            if (handle == 2)
                q = dot(r, gizmoAxis(1)) > dot(r, gizmoAxis(3)) ? gizmoAxis(3) : gizmoAxis(1);
            return cross(q, dir(camera->getAbsoluteUp()));
        }
        bool begin(int32_t handle, int x, int y) { return interaction->beginDrag(handle, x, y, camera, context); }

        int32_t nodeId = 0;
        int32_t entityId = 0;
        qvGraphics::Node* selected = nullptr;
        qvGraphics::RenderContext* context = nullptr;
        qvGraphics::Camera* camera = nullptr;
        InteractionManager* interaction = nullptr;
    };
}

TEST_F(DragTest, ATranslationAlongEachHandleFollowsThePlaneHit)
{
    for (int32_t handle = 1; handle <= 3; ++handle)
    {
        const Vector start = selected->getPositionAbsolute();
        const Vector a = gizmoAxis(handle);
        // Worked out before the drag begins, while the gizmo is still at its starting place.
        const Vector h0 = hit(30, 34, translationNormal(handle, 30, 34));
        ASSERT_TRUE(begin(handle, 30, 34));
        EXPECT_EQ(interaction->activeAxis, handle);
        const Vector o = interaction->gizmoNode->getPositionAbsolute();
        // The normal is taken from the new pixel's ray, so for handle 2 the plane may differ from
        // the one at the press.
        const Vector h1 = hit(40, 28, translationNormal(handle, 40, 28));
        interaction->translateStep(40, 28);
        // Only the movement along the axis counts, and the place of the press is subtracted so
        // that the node does not jump. Pressed at 0.3 along the axis and moved to 0.5, it shifts
        // by 0.2.
        const Vector expected = o + a * dot(a, h1 - o) - a * dot(a, h0 - o);
        expectNear(selected->getPositionAbsolute(), expected, "handle " + std::to_string(handle));
        expectNear(interaction->gizmoNode->getPositionAbsolute(), expected, "gizmo follows");
        // Makes sure that the node really moved; without this, two equal hits would let the
        // comparison pass.
        EXPECT_GT(std::fabs(dot(a, selected->getPositionAbsolute() - start)), 0.01f) << handle;
    }
}

TEST_F(DragTest, EachRotationStepTurnsByTheMovementSinceThePreviousStepWithItsHandlesSign)
{
    SwitchAxisControlsMessage(InteractionManager::ROTATION).executeForEngine();
    // The first step changes x alone, the second y alone.
    const int points[3][2] = {{20, 40}, {44, 40}, {44, 22}};
    for (int32_t handle = 1; handle <= 3; ++handle)
    {
        // Each handle starts from an unturned node, and the gizmo has to be placed again before
        // its axis is read, or the previous handle's turn would carry over.
        selected->setOrientationAbsolute(qvMaths::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
        interaction->placeGizmo(selected);
        const Vector a = gizmoAxis(handle);
        const Vector o = interaction->gizmoNode->getPositionAbsolute();
        ASSERT_TRUE(begin(handle, points[0][0], points[0][1]));
        qvMaths::Quaternion expected(0.0f, 0.0f, 0.0f, 1.0f);
        Vector s = unit(hit(points[0][0], points[0][1], a) - o);
        // The cursor held still turns nothing.
        interaction->rotateStep(points[0][0], points[0][1]);
        expectSameTurn(selected->getOrientationAbsolute(), expected, "still " + std::to_string(handle));
        for (int step = 1; step < 3; ++step)
        {
            const Vector e = unit(hit(points[step][0], points[step][1], a) - o);
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // gives NaN, hence the clamp.
            float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot(s, e))));
            // acos gives only the size of the turn; f and g give its sign. For handle 1, going
            // from (0, 1, 0) to (0, 0.8, 0.6) makes f true, as z grows, and g false, as y is not
            // negative. They differ, so the angle of about 0.64 stays positive.
            const bool f = handle == 1 ? e.z > s.z : handle == 2 ? e.x > s.x : s.x > e.x;
            const bool g = handle == 1 ? e.y < 0.0f : handle == 2 ? e.z < 0.0f : e.y < 0.0f;
            if (f == g)
                angle = -angle;
            expected = qvMaths::Quaternion(a, angle) * expected;
            interaction->rotateStep(points[step][0], points[step][1]);
            expectSameTurn(selected->getOrientationAbsolute(), expected,
                           "handle " + std::to_string(handle) + " step " + std::to_string(step));
            // The next step is measured from here; measuring from the press again would count this
            // turn twice.
            s = e;
        }
    }
}

TEST_F(DragTest, ScalingFollowsTheAxisAndStopsAtTheSmallestScalePastTheOrigin)
{
    SwitchAxisControlsMessage(InteractionManager::SCALING).executeForEngine();
    // A different value on each axis, so a change to the wrong one shows.
    selected->setScaleAbsolute(Vector(1.0f, 2.0f, 3.0f, 0.0f));
    const Vector a = gizmoAxis(1);
    const Vector o = interaction->gizmoNode->getPositionAbsolute();
    const float d0 = dot(a, hit(40, 32, translationNormal(1, 40, 32)) - o);
    ASSERT_TRUE(begin(1, 40, 32));
    const float d1 = dot(a, hit(36, 32, translationNormal(1, 36, 32)) - o);
    interaction->scaleStep(36, 32);
    // The distance moved along the axis is added to the starting scale: from 0.4 to 0.1 gives 1 -
    // 0.3 = 0.7. The other two axes keep 2 and 3.
    expectNear(selected->getScaleAbsolute(), Vector(1.0f + (d1 - d0), 2.0f, 3.0f), "along the axis");
    // The gizmo is not placed again while scaling.
    expectNear(interaction->gizmoNode->getPositionAbsolute(), o, "gizmo stays");

    // The screen edge on the side where the axis points away: far past the node's origin.
    const float dLeft = dot(a, hit(0, 32, translationNormal(1, 0, 32)) - o);
    const float dRight = dot(a, hit(63, 32, translationNormal(1, 63, 32)) - o);
    const int past = dLeft < dRight ? 0 : 63;
    // Precondition of the next step: without a limit, this pixel would take the scale below 0.01.
    ASSERT_LT(1.0f + std::fmin(dLeft, dRight) - d0, 0.01f);
    interaction->scaleStep(past, 32);
    expectNear(selected->getScaleAbsolute(), Vector(0.01f, 2.0f, 3.0f), "past the origin");
}

TEST_F(DragTest, DegenerateRaysAndMissingStateChangeNothing)
{
    // Handle 1's axis along the camera's up: its plane normal has no length, every ray runs along it.
    const Vector up = dir(camera->getAbsoluteUp());
    const Vector right = gizmoAxis(1);
    const Vector turnAxis = unit(cross(right, up));
    // Turns the right axis onto the camera's up, about the vector perpendicular to both and by the
    // angle between them.
    selected->setOrientationAbsolute(qvMaths::Quaternion(turnAxis, std::acos(dot(unit(right), unit(up)))));
    interaction->placeGizmo(selected);
    ASSERT_NEAR(std::fabs(dot(unit(gizmoAxis(1)), unit(up))), 1.0f, 1e-4f);
    const Vector before = selected->getPositionAbsolute();
    // The press itself is accepted; it is the step that must leave the node where it is.
    ASSERT_TRUE(begin(1, 30, 30));
    interaction->translateStep(40, 40);
    const Vector after = selected->getPositionAbsolute();
    // Checked apart from the position, so that a division by zero is told from a wrong but finite
    // place.
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
    expectNear(after, before, "parallel plane");

    // No active axis (an entity pick clears it), or no selection: no step does anything.
    interaction->activeAxis = 0;
    interaction->translateStep(10, 10);
    expectNear(selected->getPositionAbsolute(), before, "no axis");
    graph()->selectById(0);
    EXPECT_FALSE(begin(1, 30, 30));
    // Set by hand, as the refused press sets no drag up; now only the missing selection can stop
    // the step.
    interaction->activeAxis = 1;
    interaction->translateStep(10, 10);
    expectNear(selected->getPositionAbsolute(), before, "no selection");
}
