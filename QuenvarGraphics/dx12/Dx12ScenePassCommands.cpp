/*
 * Rebuilds a pass's draw commands from its render queue on each call and returns a pointer to the
 * one member sequence it overwrites.
 */
#include <QuenvarGraphics/dx12/Dx12ScenePassCommands.h>

#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12BakedCommandList* Dx12ScenePassCommands::recordSceneCommands()
        {
            _sceneCommands.clear();
            if (auto* queue = dynamic_cast<Dx12RenderQueue*>(sceneQueue()))
                queue->recordCommands(_sceneCommands, sceneOverrideShader());
            return &_sceneCommands;
        }
    }
}
