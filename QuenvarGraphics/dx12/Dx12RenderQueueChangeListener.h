#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Entity;
    class EntityRenderInfo;
    class EntityRenderInfoSlot;
    class EntityRenderLodSlot;
    class Mesh;
    class Shader;

    namespace dx12
    {
        // Told by a raytraced render queue of the changes that shape what a raytracing pass traces. Queues never
        // delete their listeners, hence no virtual destructor.
        class QV_GRAPHICS_API Dx12RenderQueueChangeListener
        {
        public:
            virtual void raytracedChanged(bool raytraced) = 0;
            virtual void updateEntityRenderInfo(Entity* entity, EntityRenderInfo* previous, EntityRenderInfo* current) = 0;
            virtual void queueCleared() = 0;
            virtual void updateMesh(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod, Mesh* previous,
                                    Mesh* current) = 0;
            virtual void updateShader(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod, Shader* previous,
                                      Shader* current) = 0;
            virtual void updateShaderRaytracing(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod,
                                                Shader* previous, Shader* current) = 0;
            // The queue is being destroyed: nothing may keep pointing at it.
            virtual void queueDestroyed() = 0;

        protected:
            ~Dx12RenderQueueChangeListener() = default;
        };
    }
}
