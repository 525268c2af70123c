#pragma once

namespace qvEditor
{
    constexpr const char* BASIC_COMPOSITOR_NAME = "EDITOR_BASIC_COMPOSITOR";
    constexpr const char* AXIS_DEPTH_STATE_NAME = "EDITOR_COMMAND_AXIS_DEPTH_STATE";

    // The engine objects the editor draws with and keeps out of the panels' lists: its compositor, which
    // clears to the editor's night blue before drawing the scene, and the depth state of its axes, which are
    // drawn over everything.
    void createEditorEngineObjects();
    // Puts the active render camera five units in front of the origin, a little above, looking at it.
    // False when the renderer has no active render camera.
    bool placeEditorCamera();
}
