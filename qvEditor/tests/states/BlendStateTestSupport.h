/*
 * Drives blend-state panels through their UI components, so a test can act as a user and then
 * check the outcome in two places: the tracker for the editor's descriptions and the manager for
 * the graphics states. Components are found by names built from a prefix, a panel number and a
 * suffix. Those numbers hold only because setup resets the instance counter before a test opens a
 * panel.
 */
#pragma once

#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/states/BlendStateInterface.h>

#include <QuenvarGraphics/resources/BlendStateManager.h>

namespace qvEditorTests
{
    // Blend-state panels over the resource panel fixture, numbered from 0 in each test.
    class BlendStatePanelTest : public ResourcePanelTest
    {
    protected:
        void SetUp() override
        {
            ResourcePanelTest::SetUp();
            qvEditor::BlendStateInterfaceCreator::resetInstanceCounter();
            qvEditor::BlendStateInterface::registerCreator();
        }

        void TearDown() override
        {
            // Panels are cleared while the tracker still exists, and the base fixture is torn down
            // last.
            panels.clear();
            qvEditor::BlendStateUiDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        qvEditor::Interface* openBlend() { return open(qvEditor::INTERFACE_CONTAINER_TYPE_BLEND_STATE); }

        // "EDITOR_BLEND_<panel><suffix>"
        qvWinUi::Component* part(const std::string& suffix, int panel = 0) const
        {
            return component("EDITOR_BLEND_" + std::to_string(panel) + suffix);
        }
        qvWinUi::Component* targetPart(const std::string& suffix, int target, int panel = 0) const
        {
            // The target number ends the suffix: "_SRC_EDIT_" with target 2 on panel 0 gives
            // "EDITOR_BLEND_0_SRC_EDIT_2".
            return part(suffix + std::to_string(target), panel);
        }
        qvWinUi::Component* creation(const std::string& prefix) const { return component(prefix + "BLEND_CREATION"); }

        // Through the creation window, as a user creates it, with both sides run.
        void createState(const std::string& name)
        {
            // The name has to be in the edit before the click that submits it.
            creation("EDITOR_VALIDATION_NAME_EDIT_")->setLabel(qvMemory::StringView(name.data(), name.size()));
            click(creation("EDITOR_VALIDATION_CREATE_"));
            runBothSides();
        }

        qvEditor::BlendStateUiDataTracker* tracker() { return qvEditor::BlendStateUiDataTracker::getInstance(); }
        static qvGraphics::BlendStateManager* states() { return qvGraphics::BlendStateManager::getInstance(); }
        static unsigned int stateCount()
        {
            unsigned int count = 0;
            // Counts up to the first null index, so an empty manager gives 0.
            while (states()->getByIndex(count) != nullptr)
                ++count;
            return count;
        }
        qvWinUi::Component* chooser() const { return component("BLEND_POP_UP_LISTLISTBOX"); }
    };
}
