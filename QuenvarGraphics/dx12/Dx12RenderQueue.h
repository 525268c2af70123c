#pragma once

#include <QuenvarGraphics/dx12/Dx12RaytracingState.h>
#include <QuenvarGraphics/scene/NodeChangeListener.h>
#include <QuenvarGraphics/scene/RenderQueue.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12BakedCommandList;
        class Dx12RenderQueue;
        class Dx12RenderQueueChangeListener;

        // Registered on the node of every entity of a raytraced queue: a node that starts moving asks for a
        // new TLAS, which reads the transforms when it is recorded.
        class QV_GRAPHICS_API Dx12NodeChangeListener : public NodeChangeListener
        {
        public:
            explicit Dx12NodeChangeListener(Dx12RenderQueue* owner) : owner(owner) {}
            void onNodeChanged() override;

            Dx12RenderQueue* owner;
        };

        // The back-end's render queue. While raytraced it keeps its acceleration structures in step with its
        // entities and their nodes, and passes every change to the raytracing passes that trace it.
        class QV_GRAPHICS_API Dx12RenderQueue : public RenderQueue
        {
        public:
            Dx12RenderQueue();
            ~Dx12RenderQueue() override;

            // Draws are recorded by the compositor's render-scene passes, not here.
            void render(Shader*) override {}

            // Appends the draws of this frame to a pass's cleared sequence: BIND_SHADER at each shader change,
            // BIND_MESH at each mesh change, one instanced draw per run of instances of one chunk. Each shader is
            // prepared once per recording, with the cameras the pass made active.
            void recordCommands(Dx12BakedCommandList& list, Shader* overrideShader);

            // Null where the device has no raytracing.
            Buffer* getAccelerationStructureBuffer() const override;
            void setName(const qvMemory::StringView& name) override;
            void setRaytraced(bool raytraced) override;
            Entity* addEntity() override;
            void eraseEntity(Entity* entity) override;
            void clearQueue() override;
            void updateEntityNode(Entity* entity, Node* previousNode) override;
            void updateEntityRenderInfo(Entity* entity, EntityRenderInfo* previous, EntityRenderInfo* current) override;
            void updateMesh(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod, Mesh* previous,
                            Mesh* current) override;
            void updateShaderRaytracing(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod,
                                        Shader* previous, Shader* current) override;

            Dx12RaytracingState& getRaytracingState() { return _raytracing; }
            void requestTlasBuild() { _raytracing.requestTlasBuild(); }

            // The raytracing bindings of the passes tracing this queue add and remove themselves; not owned.
            std::vector<Dx12RenderQueueChangeListener*> changeListeners;
            // The draw recording's own state.
            std::unordered_map<const void*, uint64_t> recordingMap;
            uint64_t recordingCounter = 0;

        private:
            void _registerOnNodes(bool registering);

            Dx12RaytracingState _raytracing;
            Dx12NodeChangeListener _nodeListener;
        };
    }
}
