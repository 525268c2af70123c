/*
 * Checks the cameras panel against the engine's CameraManager and the UI side's
 * CameraUiDataTracker. The position in the panel is a snapshot held by the tracker: it changes
 * when a load or a copy sends a reply, not when the camera moves in the engine. Tests post a
 * message or click, call runBothSides, then compare the engine camera, the tracker entry and the
 * three position edits. The messages for loading and copying are posted straight to the engine,
 * without going through a dialog or a button.
 */
#include <qvEditor/tests/resourcePanels/KindPanelTestSupport.h>
#include <qvEditor/tests/resourcePanels/PanelTemplateChecker.h>

#include <QuenvarGraphics/scene/CameraManager.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // Setup opens panel 0; a test that needs two panels opens the second itself and reaches it
    // through the panel argument of part.
    class CamerasPanel : public qvEditorTests::KindPanelTest
    {
    protected:
        void SetUp() override
        {
            KindPanelTest::SetUp();
            // If the panel cannot be opened this fatal failure keeps the test body from running.
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_CAMERA), nullptr);
        }

        // Panels are numbered in the order they are opened, so part("_LIST", 1) is
        // EDITOR_CAMERA_1_LIST. The default suits tests that open no further panel.
        qvWinUi::Component* part(const std::string& suffix, int panel = 0) const
        {
            return partOf("EDITOR_CAMERA_" + std::to_string(panel), suffix);
        }
        // The engine's own cameras, as opposed to the descriptions in the tracker below; the two
        // can differ until a reply brings the new values over.
        static qvGraphics::CameraManager* engineCameras() { return qvGraphics::CameraManager::getInstance(); }
        static qvEditor::CameraUiDataTracker* cameras() { return qvEditor::CameraUiDataTracker::getInstance(); }

        void loadFixture()
        {
            // This string lives until both sides have run, so the characters behind the view stay
            // in place while the message is handled.
            const std::string path = fixture("oneCamera.qvca");
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(
                new qvEditor::LoadCameraDeclMessage(qvMemory::StringView(path.data(), path.size())));
            runBothSides();
        }

        // Reads panel 0, in x, y, z order, as text: an empty edit gives "" and not a number, which
        // tells a cleared panel from a camera at the origin.
        std::vector<std::string> shownPosition() const
        {
            return {labelOf(part("_STATE_X")), labelOf(part("_STATE_Y")), labelOf(part("_STATE_Z"))};
        }
    };

    TEST_F(CamerasPanel, TheTemplateIsExpandedWithItsRelativeStateGroup)
    {
        using Row = qvEditorTests::TemplateComponentRow;
        const std::string root = "EDITOR_CAMERA_0";
        EXPECT_EQ(text(panels[0]->getTitle()), "Cameras");
        // The root keeps the toolkit's own label: the template gives it none.
        EXPECT_EQ(labelOf(part("")), labelOf(components()->createOrRetrieve("UNLABELLED_WINDOW", qvWinUi::WINDOW)));
        // The five "_STATE_" parts after the group have a null parent and zero cells because they
        // are not placed in a grid; their container and neighbours are checked by
        // checkTemplateRelative below.
        qvEditorTests::checkTemplateComponents(
            root, std::vector<Row>{
                      {"_LIST_GROUP", qvWinUi::GROUP_BOX, "Existing Resources", "", 0, 0, 1, 2},
                      {"_LIST", qvWinUi::LIST_BOX, "", "_LIST_GROUP", 0, 0, 2, 1},
                      {"_ADD", qvWinUi::BUTTON, "+", "_LIST_GROUP", 0, 1, 1, 1},
                      {"_DEL", qvWinUi::BUTTON, "-", "_LIST_GROUP", 1, 1, 1, 1},
                      {"_NAME_GROUP", qvWinUi::GROUP_BOX, "Naming", "", 1, 0, 1, 1},
                      {"_NAME_EDIT", qvWinUi::EDIT_BOX, "Name", "_NAME_GROUP", 0, 0, 1, 1},
                      {"_NAME_BUTTON", qvWinUi::BUTTON, "Change", "_NAME_GROUP", 1, 0, 1, 1},
                      {"_SAVE_GROUP", qvWinUi::GROUP_BOX, "Saving", "", 2, 0, 1, 1},
                      {"_SAVE_BUTTON", qvWinUi::BUTTON, "Save", "_SAVE_GROUP", 0, 0, 1, 1},
                      {"_STATE_GROUP", qvWinUi::GROUP_BOX, "State", "", 1, 1, 2, 1},
                      {"_STATE_X", qvWinUi::EDIT_BOX, "x", nullptr, 0, 0, 0, 0},
                      {"_STATE_Y", qvWinUi::EDIT_BOX, "y", nullptr, 0, 0, 0, 0},
                      {"_STATE_Z", qvWinUi::EDIT_BOX, "z", nullptr, 0, 0, 0, 0},
                      {"_STATE_UPDATE", qvWinUi::BUTTON, "Ok", nullptr, 0, 0, 0, 0},
                      {"_STATE_FROM_ACTIVE", qvWinUi::BUTTON, "From active Camera", nullptr, 0, 0, 0, 0},
                  });
        qvEditorTests::checkTemplateGrids(root, {
                                                    {"", 3, 2, 2.f, 2.f, {{0, 200.f}, {2, 100.f}}, {{0, 65.f}}},
                                                    {"_LIST_GROUP", 2, 2, 2.f, 2.f, {}, {{1, 30.f}}},
                                                    {"_NAME_GROUP", 2, 1, 2.f, 2.f, {{1, 100.f}}, {}},
                                                    {"_SAVE_GROUP", 1, 1, 0.f, 0.f, {}, {}},
                                                });
        // A row names the part, its container, the neighbour it is placed against and the side.
        // "_STATE_X" has no neighbour and starts the chain: y goes right of x, z right of y and
        // the update button right of z, while "_STATE_FROM_ACTIVE" goes below x. Renaming or
        // moving one part therefore affects those that refer to it.
        qvEditorTests::checkTemplateRelative(
            root, {
                      {"_STATE_X", "_STATE_GROUP", nullptr, qvWinUi::NO_RELATION, 2.f, 2.f, 100.f, 54.f},
                      {"_STATE_Y", "_STATE_GROUP", "_STATE_X", qvWinUi::RIGHT, 2.f, 0.f, 100.f, 54.f},
                      {"_STATE_Z", "_STATE_GROUP", "_STATE_Y", qvWinUi::RIGHT, 2.f, 0.f, 100.f, 54.f},
                      {"_STATE_UPDATE", "_STATE_GROUP", "_STATE_Z", qvWinUi::RIGHT, 20.f, 27.f, 50.f, 54.f},
                      {"_STATE_FROM_ACTIVE", "_STATE_GROUP", "_STATE_X", qvWinUi::BOTTOM, 75.f, 27.f, 150.f, 54.f},
                  });
        // The cap of 24 is lower than the 30 given to the buttons' row in the list group's grid,
        // so they do not fill its height.
        for (const char* button : {"_ADD", "_DEL"})
            EXPECT_EQ(part(button)->getMaxHeight(), 24.f) << button;
    }

    TEST_F(CamerasPanel, SaveDoesNothingAndTheStateButtonsStayDisabled)
    {
        createThrough("CAMERA_CREATION", "cam1");
        select(part("_LIST"), "cam1");
        // An empty callback is what makes these two buttons do nothing; "_STATE_FROM_ACTIVE"
        // differs in that it is bound but disabled.
        EXPECT_FALSE(part("_SAVE_BUTTON")->getClickCallback());
        EXPECT_FALSE(part("_STATE_UPDATE")->getClickCallback());
        EXPECT_FALSE(part("_STATE_UPDATE")->isEnabled());
        EXPECT_FALSE(part("_STATE_FROM_ACTIVE")->isEnabled());
        EXPECT_EQ(pendingRequests(), 0u);
        // Its binding stays for the day it is enabled: with a selection it asks for the copy.
        click(part("_STATE_FROM_ACTIVE"));
        // The click helper reaches the callback even though the button is disabled, so one request
        // is queued. It is left unhandled here; the copy itself has its own test.
        EXPECT_EQ(pendingRequests(), 1u);
    }

    TEST_F(CamerasPanel, ALoadedCameraIsAddedOrOverwrittenInPlaceAndShowsItsPosition)
    {
        // Opens a second panel, so the loop below can show that one load reaches the lists of
        // both.
        ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_CAMERA), nullptr);
        loadFixture();
        qvEditor::CameraUiData* stored = cameras()->find("cam1");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(history().back(), "[Editor] Camera loaded : cam1.");
        for (int panel : {0, 1})
            EXPECT_EQ(labels(part("_LIST", panel)), std::vector<std::string>{"cam1"}) << panel;
        // The pop-up holds an entry of its own, "0. ENGINE_CONTEXT_CAM", ahead of the cameras
        // listed by the panels.
        EXPECT_EQ(labels(component("CAMERA_POP_UP_LISTLISTBOX")),
                  (std::vector<std::string>{"0. ENGINE_CONTEXT_CAM", "cam1"}));
        select(part("_LIST"), "cam1");
        // Coordinates are shown with six decimals, so 2.5 reads "2.500000"; a change of format
        // breaks these comparisons even when the values are right.
        EXPECT_EQ(shownPosition(), (std::vector<std::string>{"1.000000", "2.500000", "-3.000000"}));

        // Moving the camera in the engine shows nowhere until the file is loaded again.
        engineCameras()->get("cam1")->setPositionAbsolute(qvMaths::Vector(7.f, 8.f, 9.f));
        EXPECT_EQ(shownPosition(), (std::vector<std::string>{"1.000000", "2.500000", "-3.000000"}));
        loadFixture();
        // The reload writes into the existing description: same address and still one entry, so a
        // pointer taken before the load remains usable.
        EXPECT_EQ(cameras()->find("cam1"), stored);
        EXPECT_EQ(cameras()->getCount(), 1u);
        EXPECT_EQ(shownPosition(), (std::vector<std::string>{"1.000000", "2.500000", "-3.000000"}));

        select(part("_LIST"), "cam1");
        click(part("_DEL"));
        runBothSides();
        // Erasing the selected camera blanks the edits rather than leaving the last position or
        // showing zeros.
        EXPECT_EQ(shownPosition(), (std::vector<std::string>{"", "", ""}));
    }

    TEST_F(CamerasPanel, CopyTakesTheFirstWindowCamerasPlaceOrDoesNothing)
    {
        createThrough("CAMERA_CREATION", "cam1");
        select(part("_LIST"), "cam1");
        qvGraphics::Camera* target = engineCameras()->get("cam1");
        // Held by value, so it keeps the starting position while the target may change.
        const qvMaths::Vector before = target->getPositionAbsolute();
        // Posted directly since the button that would send it is disabled.
        auto copy = [] {
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::CopyCameraParamMessage("cam1"));
        };

        // Without the source camera, and for an unknown target, nothing changes and no line is logged.
        const size_t lines = history().size();
        // The source camera does not exist yet, so this request for a known target must come to
        // nothing; the next one fails on its target as well.
        copy();
        qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::CopyCameraParamMessage("unknown"));
        runBothSides();
        EXPECT_EQ(target->getPositionAbsolute().x, before.x);
        EXPECT_EQ(history().size(), lines);
        // The request for "unknown" must not add a description either.
        EXPECT_EQ(cameras()->getCount(), 1u);

        qvGraphics::Camera* source = engineCameras()->createOrRetrieve(qvEditor::CopyCameraParamMessage::SOURCE_CAMERA);
        source->setPositionAbsolute(qvMaths::Vector(4.f, -5.5f, 6.f));
        // A unit quaternion, as an orientation has to be: 0.7071068 squared is about 0.5, and two
        // of them add up to 1. Being different from no rotation, it shows that the copy takes the
        // orientation along with the position.
        const qvMaths::Quaternion turned(0.f, 0.7071068f, 0.f, 0.7071068f);
        source->setOrientationAbsolute(turned);
        copy();
        runBothSides();
        const qvMaths::Vector moved = target->getPositionAbsolute();
        EXPECT_FLOAT_EQ(moved.x, 4.f);
        EXPECT_FLOAT_EQ(moved.y, -5.5f);
        EXPECT_FLOAT_EQ(moved.z, 6.f);
        const qvMaths::Quaternion facing = target->getOrientationAbsolute();
        // Read back from the source instead of using the value set above, so the comparison is
        // between two cameras that went through the same storage. The small tolerance allows for
        // rounding in the rotation.
        const qvMaths::Quaternion wanted = source->getOrientationAbsolute();
        EXPECT_NEAR(facing.x, wanted.x, 1e-5f);
        EXPECT_NEAR(facing.y, wanted.y, 1e-5f);
        EXPECT_NEAR(facing.z, wanted.z, 1e-5f);
        EXPECT_NEAR(facing.w, wanted.w, 1e-5f);
        // "cam1" has been selected since the start, so the reply refreshes the edits without a new
        // selection.
        EXPECT_EQ(shownPosition(), (std::vector<std::string>{"4.000000", "-5.500000", "6.000000"}));
        // The source is not one of the panel's cameras: it was made behind the panels' back.
        EXPECT_EQ(cameras()->find(qvEditor::CopyCameraParamMessage::SOURCE_CAMERA), nullptr);
    }
}
