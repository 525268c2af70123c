#pragma once

#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>

namespace qvGraphics
{
    class RenderQueue;
    class Shader;

    namespace dx12
    {
        // The own command sequence of a pass that draws a render queue: refilled from the queue by every
        // frame's barrier analysis, then executed into the compositor's command list.
        class QV_GRAPHICS_API Dx12ScenePassCommands
        {
        public:
            virtual ~Dx12ScenePassCommands() = default;

            // Clears the sequence and records the queue's draws into it (nothing without a back-end queue).
            Dx12BakedCommandList* recordSceneCommands();
            Dx12BakedCommandList& getSceneCommands() { return _sceneCommands; }

        protected:
            virtual RenderQueue* sceneQueue() const = 0;
            // Null draws every entity with its own shader.
            virtual Shader* sceneOverrideShader() const = 0;

        private:
            Dx12BakedCommandList _sceneCommands{Dx12BakedCommandList::SequenceOnly{}};
        };
    }
}
