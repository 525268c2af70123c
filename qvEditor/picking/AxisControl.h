#pragma once

#include <qvEditor/core/Message.h>

#include <cstdint>

namespace qvEditor
{
    constexpr const char* AXIS_CONTROL_NAME = "EDITOR_AXIS_CONTROL";
    // POSITION then COLOR, four floats each.
    constexpr unsigned int AXIS_VERTEX_BYTES = 32;

    // The gizmo's meshes, programs, shaders, its hidden node and render queue, and its three handle entities
    // X, Y and Z, registered in the graph manager in that order. Made at start-up right after the picking
    // resources and before anything else is registered, so that the handles get ids 1, 2 and 3.
    void createAxisControl();

    // The gizmo's mode: 0 translation, 1 rotation, any other scaling. The handles' meshes and shader and the
    // handle picking program change at once; the gizmo stays where it is. Nothing comes back to the UI.
    class SwitchAxisControlsMessage : public Message
    {
    public:
        explicit SwitchAxisControlsMessage(int32_t mode) : m_mode(mode) {}
        void executeForEngine() override;

    private:
        int32_t m_mode;
    };

    // 1: the gizmo keeps the world's axes; 0: it takes the node's. The gizmo is placed again on the
    // selected node, if any.
    class ChangeInteractionRefMessage : public Message
    {
    public:
        explicit ChangeInteractionRefMessage(int32_t flag) : m_flag(flag) {}
        void executeForEngine() override;

    private:
        int32_t m_flag;
    };
}
