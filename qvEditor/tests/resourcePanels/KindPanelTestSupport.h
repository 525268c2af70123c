#pragma once

#include "ResourcePanelTestSupport.h"

#include <qvEditor/buffers/BufferInterface.h>
#include <qvEditor/cameras/CameraInterface.h>
#include <qvEditor/renderQueues/RenderQueueInterface.h>
#include <qvEditor/startup/EditorStartup.h>

#include <string>

namespace qvEditorTests
{
    // The buffer, camera and render-queue panels over the resource panel fixture with the target choosers,
    // each kind numbered from 0 in each test.
    class KindPanelTest : public ResourcePanelTest
    {
    protected:
        void SetUp() override
        {
            ResourcePanelTest::SetUp();
            // Buffers and raytraced queues are offered in the pass windows' target choosers too.
            qvEditor::fillTargetPopupLists();
            qvEditor::BufferInterfaceCreator::resetInstanceCounter();
            qvEditor::CameraInterfaceCreator::resetInstanceCounter();
            qvEditor::RenderQueueInterfaceCreator::resetInstanceCounter();
            qvEditor::BufferInterface::registerCreator();
            qvEditor::CameraInterface::registerCreator();
            qvEditor::RenderQueueInterface::registerCreator();
        }

        void TearDown() override
        {
            panels.clear();
            qvEditor::BufferUiDataTracker::kill();
            qvEditor::CameraUiDataTracker::kill();
            qvEditor::RenderQueueUiDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        // "<root><suffix>", the root being the panel's prefix and number ("EDITOR_RQ_0").
        qvWinUi::Component* partOf(const std::string& root, const std::string& suffix) const
        {
            return component(root + suffix);
        }
        qvWinUi::ListBox* listBox(const std::string& name) const { return as<qvWinUi::ListBox>(name); }

        // Through the kind's creation window, as a user creates it, with both sides run.
        void createThrough(const std::string& creationSuffix, const std::string& name)
        {
            component("EDITOR_VALIDATION_NAME_EDIT_" + creationSuffix)
                ->setLabel(qvMemory::StringView(name.data(), name.size()));
            click(component("EDITOR_VALIDATION_CREATE_" + creationSuffix));
            runBothSides();
        }

        static bool isChecked(qvWinUi::Component* check) { return static_cast<qvWinUi::CheckBox*>(check)->isChecked(); }
        static std::string labelOf(qvWinUi::Component* part) { return text(part->getLabel()); }
    };
}
