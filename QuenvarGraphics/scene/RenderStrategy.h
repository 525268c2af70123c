#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/scene/RenderCommandQueue.h>

namespace qvGraphics
{
    class Entity;
    class EntityRenderInfoSlot;
    class Shader;

    // Decides what a render queue draws and in which order; it is told of every render slot of the queue.
    class QV_GRAPHICS_API RenderStrategy
    {
    public:
        virtual ~RenderStrategy();

        virtual RenderCommandQueue bakeRenderCommandQueue(Shader* overrideShader, bool backToFront) = 0;
        virtual void updateAddRenderSlot(Entity* entity, const EntityRenderInfoSlot* slot) = 0;
        virtual void updateEraseRenderSlot(Entity* entity, const EntityRenderInfoSlot* slot) = 0;
    };
}
