#pragma once

#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/startup/EditorStartup.h>

namespace qvEditorTests
{
    // Resource panels whose kinds also fill or open the start-up's target choosers (textures, buffers, UAVs).
    // The kind's own singletons go once its panels are closed, since the panels listen to them, and before
    // the renderer and the UI go.
    class TargetChooserPanelTest : public ResourcePanelTest
    {
    protected:
        void SetUp() override
        {
            ResourcePanelTest::SetUp();
            qvEditor::fillTargetPopupLists();
        }

        void TearDown() override
        {
            panels.clear();
            killKindSingletons();
            ResourcePanelTest::TearDown();
        }

        virtual void killKindSingletons() = 0;
    };
}
