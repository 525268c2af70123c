#pragma once

namespace qvGraphics
{
    class Camera;
    class Shader;
    class ShaderPassMemorySlot;
}

namespace qvEditor
{
    namespace ShaderMessageInternals
    {
        // Graphics thread: announces to the UI, before the shader itself is announced, the program, the
        // textures and buffers of its texture slots (back-buffer textures skipped), its visible samplers and,
        // for a compute shader, its UAV buffers, each to its kind's tracker and choosers.
        void postUsedResourcesToUi(qvGraphics::Shader* shader);

        // Graphics thread: gives the pass slot the kind (the renderer's numbers 1 to 14) with the editor's
        // starting value: (0, 0, 0, 1), identity, no camera, a texture-size hook on the default texture, a
        // period of 1000 ms. False, changing nothing, for any other number.
        bool setPassSlotType(qvGraphics::ShaderPassMemorySlot* slot, unsigned int kind);

        // The setter of a pass-slot kind whose value reads a camera (null: the rendering camera); null for a
        // kind that reads none.
        using CameraSetter = void (qvGraphics::ShaderPassMemorySlot::*)(qvGraphics::Camera*);
        CameraSetter cameraSetterOf(unsigned int kind);
    }
}
