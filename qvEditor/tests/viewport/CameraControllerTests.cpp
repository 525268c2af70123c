// The camera controllers and the gizmo drag on scripted devices: a view of the null renderer with its own
// render camera, switched as the view's clicks switch it, stepped as the graphics loop steps it.

#include <qvEditor/tests/graph/GraphTestSupport.h>
#include <qvEditor/tests/ViewTestSupport.h>
#include <qvEditor/tests/scripts/ScriptedInputDevices.h>

#include <qvEditor/core/InputTracker.h>
#include <qvEditor/picking/EngineWindowPickRequestMessage.h>
#include <qvEditor/viewport/AxisControlMouseHandler.h>
#include <qvEditor/viewport/FreeCamKeyboardHandler.h>
#include <qvEditor/viewport/FreeCamMouseHandler.h>
#include <qvEditor/viewport/OrbitalController.h>
#include <qvEditor/viewport/SwitchInputControllerMessage.h>

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarMaths/Quaternion.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>

#include <cmath>

using namespace qvEditorTests;
using namespace qvEditor;
using qvMaths::Quaternion;
using qvMaths::Vector;

namespace
{
    constexpr float CAMERA_TOLERANCE = 1e-4f;
    constexpr int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;

    // The w component is left out, so points with w = 1 and directions with w = 0 can both be
    // compared.
    void expectSamePoint(const Vector& actual, const Vector& expected, const std::string& what)
    {
        EXPECT_NEAR(actual.x, expected.x, CAMERA_TOLERANCE) << what;
        EXPECT_NEAR(actual.y, expected.y, CAMERA_TOLERANCE) << what;
        EXPECT_NEAR(actual.z, expected.z, CAMERA_TOLERANCE) << what;
    }

    // q and -q turn alike.
    void expectSameOrientation(const Quaternion& actual, const Quaternion& expected, const std::string& what)
    {
        // For unit quaternions the dot product is the cosine of half the angle between them, and
        // its sign is dropped for the reason above. The tolerance is looser than it looks: 1e-4
        // off 1 still allows about 0.028 rad between the two orientations.
        const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, CAMERA_TOLERANCE) << what;
    }

    // Gives each test a 64 by 64 view with its own context and camera, scripted devices and a
    // clock the test can move. Tests enter a mode with switchTo(), script the devices and call
    // turn() for each step.
    class CameraControllerTest : public GraphEditorTest
    {
    protected:
        void SetUp() override
        {
            GraphEditorTest::SetUp();
            view = makeTestViewWindow("CAMERA_VIEW", 64.f, 64.f);
            context = qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
                qvGraphics::RenderContextDescriptor(view));
            ASSERT_NE(context, nullptr);
            camera = new qvGraphics::Camera();
            camera->setName("CAMERA_VIEW_CAMERA");
            // The manager uses the camera for this context, but the fixture owns it and deletes it
            // in TearDown().
            qvGraphics::CameraManager::getInstanceRef().setContextRenderCam(context, camera);
            // Turned, so that moves along its own axes differ from the world's.
            camera->setPositionAbsolute(Vector(1.0f, 2.0f, 3.0f, 1.0f));
            camera->setOrientationAbsolute(Quaternion(Vector(0.0f, 1.0f, 0.0f, 0.0f), 0.7f));
        }

        void TearDown() override
        {
            // The order matters: the handlers go while the context and camera they work on still
            // exist, the camera is detached from the context before it is deleted, and the base
            // fixture is taken down last.
            destroyDeviceHandlers();
            InputTracker::kill();
            qvGraphics::CameraManager::getInstanceRef().setContextRenderCam(context, nullptr);
            delete camera;
            GraphEditorTest::TearDown();
        }

        // Runs the message on the spot, without a queue, so the tracker is already changed when
        // this returns.
        void switchTo(int32_t mode) { SwitchInputControllerMessage(mode, view).executeForEngine(); }

        // One turn of the graphics loop for the tracked view.
        void turn()
        {
            // A released view has null handlers, and turn() then does nothing. The mouse goes
            // first, so keys held in the same turn move the camera along axes that are already
            // turned.
            InputTracker* tracker = InputTracker::getInstance();
            if (tracker->mouseHandler != nullptr)
                tracker->mouseHandler->update();
            if (tracker->keyboardHandler != nullptr)
                tracker->keyboardHandler->update();
        }

        // The free camera on a clock the test moves.
        void enterFreeCamera()
        {
            // The clock is set before the switch because the switch marks the time from which the
            // first step counts. The lambda holds this fixture, and TearDown() destroys the
            // handlers before the fixture goes.
            FreeCamKeyboardHandler::getInstance()->setClock([this] { return now; });
            switchTo(SwitchInputControllerMessage::FREE_CAMERA);
        }

        // The primary button as the windowing system reports it at this moment.
        void holdPrimaryButton(bool held)
        {
            qvWinUi::MainSystem* ui = qvGraphics::MainSystem::getInstanceRef().getUiSystem();
            ASSERT_NE(ui, nullptr);
            // The assertions leave this helper alone, so a failure here does not end the test that
            // called it.
            auto* utils = dynamic_cast<qvTestSupport::RecordingComponentUtils*>(ui->getComponentUtils());
            ASSERT_NE(utils, nullptr);
            utils->primaryButtonHeld = held;
        }

        // A node with an entity where the camera looks.
        qvGraphics::Node* nodeBeforeTheCamera(int32_t& entityId)
        {
            // Replaces the camera pose set in SetUp(): the camera stands at (3, 4, -6) and looks
            // straight at the node, which puts the node in the middle of the view. The entity's id
            // comes back through the parameter.
            const int32_t nodeId = createNode();
            entityId = createEntity(nodeId);
            qvGraphics::Node* placed = node(nodeId);
            placed->setPositionAbsolute(Vector(0.5f, 0.25f, 0.0f, 1.0f));
            camera->setPositionAbsolute(Vector(3.0f, 4.0f, -6.0f, 1.0f));
            camera->lookAt(Vector(0.5f, 0.25f, 0.0f, 1.0f), Vector(0.0f, 0.0f, 0.0f, 0.0f));
            return placed;
        }

        // The entity selected, its X handle taken at (32, 32) with the button held, and the view switched to
        // the drag.
        void takeXHandle(int32_t entityId)
        {
            // The selection is made by the entity's id and goes through both sides, since
            // beginDrag() below relies on a selected node. Its first argument, 1, is the X axis,
            // and (32, 32) is the middle of the 64 by 64 view.
            roundTrip(std::make_unique<EngineWindowPickRequestMessage>(0, 0, nullptr, "", uint32_t(entityId)));
            ASSERT_NE(graph()->selectedNode, nullptr);
            ASSERT_TRUE(InteractionManager::getInstance()->beginDrag(1, 32, 32, camera, context));
            // Held before the switch, because a drag step depends on the button still being
            // reported as down.
            holdPrimaryButton(true);
            switchTo(SwitchInputControllerMessage::GIZMO_DRAG);
        }

        // The device is dereferenced, so its handler must have opened it first; tests reach for it
        // after a switch to the free camera.
        ScriptedKeyboard& keyboard() { return *devices.keyboard(FreeCamKeyboardHandler::DEVICE_NAME); }
        ScriptedMouse& freeMouse() { return *devices.mouse(FreeCamMouseHandler::DEVICE_NAME); }

        ScriptedDeviceSource devices;
        qvWinUi::Window* view = nullptr;
        qvGraphics::RenderContext* context = nullptr;
        qvGraphics::Camera* camera = nullptr;
        // In nanoseconds. Time stands still unless a test adds to it.
        int64_t now = 0;
    };
}

TEST_F(CameraControllerTest, HeldKeysMoveTheRenderCameraAlongItsOwnAxesAtTheirSpeed)
{
    struct KeyCase
    {
        std::set<uint32_t> keys;
        int64_t frameNanoseconds;
        int frames;
        // Given in the camera's own axes: x along its right, z along its front. The y is not used.
        Vector ownDisplacement;
        // Two thousand small steps add up float rounding.
        float tolerance = CAMERA_TOLERANCE;
    };
    // The speed is 2 units a second along each axis, and key 42 multiplies it by ten. Two
    // half-second frames with key 31 add up to the same 2 units as one full second. Keys 30 and 17
    // together give 2 on both axes, so the diagonal is not shortened to a length of 2.
    const KeyCase cases[] = {
        {{17}, NANOSECONDS_PER_SECOND, 1, Vector(0.0f, 0.0f, 2.0f, 0.0f)},
        {{17, 42}, NANOSECONDS_PER_SECOND, 1, Vector(0.0f, 0.0f, 20.0f, 0.0f)},
        {{31}, NANOSECONDS_PER_SECOND / 2, 2, Vector(0.0f, 0.0f, -2.0f, 0.0f)},
        {{30, 17}, NANOSECONDS_PER_SECOND, 1, Vector(-2.0f, 0.0f, 2.0f, 0.0f)},
        {{32}, NANOSECONDS_PER_SECOND, 1, Vector(2.0f, 0.0f, 0.0f, 0.0f)},
        // Half-millisecond frames: two thousand a second still move the camera.
        {{17}, 500'000, 2000, Vector(0.0f, 0.0f, 2.0f, 0.0f), 2e-3f},
        {{}, NANOSECONDS_PER_SECOND, 1, Vector(0.0f, 0.0f, 0.0f, 0.0f)},
    };
    enterFreeCamera();
    for (const KeyCase& c : cases)
    {
        // The cases share one camera, each starting where the last one left it, so position and
        // axes are read again here.
        const Vector start = camera->getPositionAbsolute();
        const Vector right = camera->getAbsoluteRight();
        const Vector front = camera->getAbsoluteFront();
        keyboard().held = c.keys;
        for (int i = 0; i < c.frames; ++i)
        {
            // Time moves before the turn, because the step covers the time since the previous one.
            now += c.frameNanoseconds;
            turn();
        }
        const Vector expected = start + right * c.ownDisplacement.x + front * c.ownDisplacement.z;
        const Vector actual = camera->getPositionAbsolute();
        const std::string what = "keys " + std::to_string(c.keys.size()) + ", " + std::to_string(c.frames) + " frames";
        EXPECT_NEAR(actual.x, expected.x, c.tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, c.tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, c.tolerance) << what;
    }
}

// Guards against a jump when the free camera is entered after a pause.
TEST_F(CameraControllerTest, TheFirstStepAfterEnteringTheFreeCameraCountsFromTheSwitch)
{
    enterFreeCamera();
    switchTo(SwitchInputControllerMessage::NO_INPUT);
    // Idle for ten seconds with W already down, then the right button goes down again.
    keyboard().held = {17};
    now += 10 * NANOSECONDS_PER_SECOND;
    switchTo(SwitchInputControllerMessage::FREE_CAMERA);
    const Vector start = camera->getPositionAbsolute();
    const Vector front = camera->getAbsoluteFront();
    now += NANOSECONDS_PER_SECOND / 4;
    turn();
    // A quarter second at 2 units a second is 0.5. Counted from the first switch instead, the step
    // would span 10.25 seconds and move the camera 20.5 units.
    expectSamePoint(camera->getPositionAbsolute(), start + front * 0.5f, "a quarter second after the switch");
}

TEST_F(CameraControllerTest, MouseMovesTurnAboutTheWorldsVerticalAndTheCamerasOwnRight)
{
    enterFreeCamera();
    const float factor = FreeCamMouseHandler::getInstance()->rotationFactor;
    EXPECT_FLOAT_EQ(factor, 0.0034888889f);

    // A move made before the switch is not the free camera's.
    freeMouse().move(500, 500);
    // Switching to the mode again drops what the mouse had gathered. Otherwise the next turn would
    // rotate the camera by 500 * 0.0034888889, about 1.74 rad.
    switchTo(SwitchInputControllerMessage::FREE_CAMERA);
    const Quaternion start = camera->getOrientationAbsolute();
    turn();
    expectSameOrientation(camera->getOrientationAbsolute(), start, "movement before the switch");

    freeMouse().move(120, 0);
    turn();
    // Multiplying on the left turns about the world's axis, here by 120 * 0.0034888889, about
    // 0.419 rad. The vertical move below multiplies on the right, which turns about the camera's
    // own axis; swapping the sides would fail, as the camera starts out turned.
    const Quaternion afterX = Quaternion(Vector(0.0f, 1.0f, 0.0f, 0.0f), 120 * factor) * start;
    expectSameOrientation(camera->getOrientationAbsolute(), afterX, "dx about the world's y");

    freeMouse().move(0, -45);
    turn();
    expectSameOrientation(camera->getOrientationAbsolute(), afterX * Quaternion(Vector(1.0f, 0.0f, 0.0f, 0.0f), -45 * factor),
                          "dy about the camera's own x");
}

TEST_F(CameraControllerTest, TheOrbitTurnsAboutTheOriginFacingIt)
{
    // Ten units from the origin and facing it, so the radius to be kept is 10 and the angle can be
    // read from x and z.
    camera->setPositionAbsolute(Vector(0.0f, 0.0f, -10.0f, 1.0f));
    camera->lookAt(Vector(0.0f, 0.0f, 0.0f, 1.0f), Vector(0.0f, 0.0f, 0.0f, 0.0f));
    switchTo(SwitchInputControllerMessage::ORBIT);
    ScriptedMouse& mouse = *devices.mouse(OrbitalController::DEVICE_NAME);
    mouse.move(300, 0);
    turn();
    const Vector turned = camera->getPositionAbsolute();
    // 300 x 0.0015 = 0.45 rad about y.
    EXPECT_NEAR(std::fabs(std::atan2(turned.x, -turned.z)), 0.45f, CAMERA_TOLERANCE);
    EXPECT_NEAR(turned.y, 0.0f, CAMERA_TOLERANCE);
    mouse.move(0, 200);
    turn();
    const Vector position = camera->getPositionAbsolute();
    // Turning about the origin must not change the distance to it.
    EXPECT_NEAR(std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z), 10.0f, 1e-3f);
    // 200 * 0.0015 is 0.3 rad, which lifts or lowers the camera by about 10 * sin(0.3) = 2.96,
    // well above the bound of 1. The sign is left open.
    EXPECT_GT(std::fabs(position.y), 1.0f) << "dy turned about the camera's right";
    // The position negated and divided by the radius of 10 is the unit vector towards the origin.
    expectSamePoint(camera->getAbsoluteFront(), Vector(-position.x, -position.y, -position.z, 0.0f) * 0.1f,
                    "still facing the origin");
}

// Walks one view through the modes and reads the tracker after each switch, with no turn in
// between.
TEST_F(CameraControllerTest, SwitchesSetTheTrackerAndReleaseClearsIt)
{
    switchTo(SwitchInputControllerMessage::FREE_CAMERA);
    InputTracker* tracker = InputTracker::getInstance();
    EXPECT_EQ(tracker->activeRenderContext, context);
    EXPECT_EQ(tracker->mouseHandler, FreeCamMouseHandler::getInstance());
    EXPECT_EQ(tracker->keyboardHandler, FreeCamKeyboardHandler::getInstance());

    // A left press while the right button is held: the gizmo takes the mouse, the keys keep moving.
    switchTo(SwitchInputControllerMessage::GIZMO_DRAG);
    EXPECT_EQ(tracker->mouseHandler, AxisControlMouseHandler::getInstance());
    EXPECT_EQ(tracker->keyboardHandler, FreeCamKeyboardHandler::getInstance());
    EXPECT_EQ(AxisControlMouseHandler::getInstance()->getRenderContext(), context);

    switchTo(7);
    EXPECT_EQ(tracker->mouseHandler, AxisControlMouseHandler::getInstance()) << "an unknown mode changes nothing";

    // Clears the context and both handlers in the tracker, including the keyboard handler that the
    // gizmo drag had left in place.
    switchTo(SwitchInputControllerMessage::NO_INPUT);
    EXPECT_EQ(tracker->activeRenderContext, nullptr);
    EXPECT_EQ(tracker->mouseHandler, nullptr);
    EXPECT_EQ(tracker->keyboardHandler, nullptr);
    // The handlers keep their binding, ready for the next press.
    EXPECT_EQ(FreeCamKeyboardHandler::getInstance()->getRenderContext(), context);
}

TEST_F(CameraControllerTest, DestroyingTheHandlersErasesTheirDevicesByName)
{
    // Goes through the three modes so that their handlers exist and have opened their devices; the
    // list below expects one keyboard and three mice.
    for (int32_t mode : {1, 2, 3})
        switchTo(mode);
    // TearDown() calls this again, so a second call with no handlers left has to be harmless.
    destroyDeviceHandlers();
    // Compared as a list, so the order of destruction is checked along with the names.
    EXPECT_EQ(devices.erased, (std::vector<std::string>{"erase mouse qvEditor_axis", "erase keyboard qvEditor_free",
                                                        "erase mouse qvEditor_free", "erase mouse qvEditor_orbital"}));
    EXPECT_EQ(InputTracker::getInstance()->mouseHandler, nullptr);
    EXPECT_TRUE(devices.keyboards.empty());
    EXPECT_TRUE(devices.mice.empty());
}

TEST_F(CameraControllerTest, WithoutADeviceSourceTheHandlersMoveNothing)
{
    // Removed before the switch, so that the handlers look for their devices while there is no
    // source.
    InputDeviceSource::install(nullptr);
    switchTo(SwitchInputControllerMessage::FREE_CAMERA);
    const Vector start = camera->getPositionAbsolute();
    turn();
    expectSamePoint(camera->getPositionAbsolute(), start, "no devices");
    EXPECT_EQ(FreeCamKeyboardHandler::getInstance()->getDevice(), nullptr);
    // The handlers without devices are destroyed before the source returns, so none of them
    // outlives this test.
    destroyDeviceHandlers();
    InputDeviceSource::install(&devices);
}

// Tries the conditions of a drag step one at a time: no selection, no active axis, everything
// present, and no mouse movement.
TEST_F(CameraControllerTest, AGizmoDragStepMovesTheSelectedNodeAndPostsItsTransform)
{
    int32_t entityId = 0;
    qvGraphics::Node* selected = nodeBeforeTheCamera(entityId);
    const int32_t nodeId = int32_t(graph()->getNodeId(selected));
    InteractionManager* interaction = InteractionManager::getInstance();

    // Nothing selected yet: a move steps nothing and posts nothing.
    switchTo(SwitchInputControllerMessage::GIZMO_DRAG);
    // This reference stays in use after takeXHandle() switches to the drag again, so the device
    // has to survive a repeated switch.
    ScriptedMouse& mouse = *devices.mouse(AxisControlMouseHandler::DEVICE_NAME);
    mouse.moveTo(30, 30);
    listener.events.clear();
    turn();
    drainUi();
    EXPECT_TRUE(listener.events.empty());

    ASSERT_NO_FATAL_FAILURE(takeXHandle(entityId));

    // No active axis: nothing either.
    interaction->activeAxis = 0;
    const Vector before = selected->getPositionAbsolute();
    mouse.moveTo(44, 30);
    listener.events.clear();
    turn();
    drainUi();
    EXPECT_TRUE(listener.events.empty());
    expectSamePoint(selected->getPositionAbsolute(), before, "no active axis");

    interaction->activeAxis = 1;
    // The view sits at the screen's origin, so client and screen coordinates meet.
    mouse.moveTo(40, 30);
    turn();
    const Vector moved = selected->getPositionAbsolute();
    // Any displacement will do: the distance depends on how the axis lies in the view, so no exact
    // amount is expected.
    EXPECT_GT(std::fabs(moved.x - before.x) + std::fabs(moved.y - before.y) + std::fabs(moved.z - before.z), 1e-3f);
    // The engine has moved the node already; the listener and the snapshot follow when the UI side
    // is drained.
    drainUi();
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(interaction->elementId, uint32_t(entityId));
    // The event names the entity, while the snapshot below is found by the node's id.
    EXPECT_EQ(listener.events.back(), "updated " + std::to_string(entityId));
    expectSamePoint(tracker()->find(nodeId)->transform->positionAbsolute, moved, "the snapshot shown");

    // Without a move there is no step.
    listener.events.clear();
    // The pointer has stayed at (40, 30) since the last step, so the button and the axis alone
    // must not cause another.
    turn();
    drainUi();
    EXPECT_TRUE(listener.events.empty());
}

// The button released while the view's window has not read the release yet (a busy editor reads it frames
// later), and the pointer gone elsewhere at once, as to a button beside the view: the node stays where the drag
// left it, and nothing is posted for it.
TEST_F(CameraControllerTest, AMoveAfterTheButtonsReleaseDoesNotDragTheNode)
{
    int32_t entityId = 0;
    qvGraphics::Node* selected = nodeBeforeTheCamera(entityId);
    ASSERT_NO_FATAL_FAILURE(takeXHandle(entityId));
    ScriptedMouse& mouse = *devices.mouse(AxisControlMouseHandler::DEVICE_NAME);
    // The first turn happens where the handle was taken, so the drag starts from there and the
    // next one covers the 8 pixels to x = 40.
    mouse.moveTo(32, 32);
    turn();
    mouse.moveTo(40, 32);
    turn();
    const Vector dragged = selected->getPositionAbsolute();
    // Delivers the drag's own events now, so that the list cleared below can hold nothing but what
    // follows the release.
    drainUi();

    // Changes the reported button state alone. No switch is made, so the drag handler still
    // receives the turn and has to notice the release by itself.
    holdPrimaryButton(false);
    listener.events.clear();
    // Far from the last drag position, so a step taken by mistake would clearly move the node.
    mouse.moveTo(8, 60);
    turn();
    drainUi();
    expectSamePoint(selected->getPositionAbsolute(), dragged, "after the release");
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(InputTracker::getInstance()->mouseHandler, AxisControlMouseHandler::getInstance())
        << "the release's switch has not come yet";
}
