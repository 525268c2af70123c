#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueueChangeListener.h>
#include <QuenvarGraphics/dx12/Dx12RtPso.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/Dx12ShaderProgramChangeListener.h>

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvGraphics
{
    class EntityRenderLodSlot;
    class Mesh;
    class Program;
    class Shader;

    namespace dx12
    {
        class Dx12Buffer;
        class Dx12HitShaderChangeListener;
        class Dx12RenderQueue;

        // The shader-visible descriptor tables a shader binds: its heaps, prepared for this use.
        struct Dx12ShaderDescriptorHeaps
        {
            ID3D12DescriptorHeap* resources = nullptr;
            ID3D12DescriptorHeap* samplers = nullptr;
        };
        // Answered by the back-end's shaders, which prepare their tables for this use first (CPU-only heaps for a
        // raytracing program); a shader without tables answers two nulls and its records carry no handle.
        using Dx12ShaderHeapLookup = std::function<Dx12ShaderDescriptorHeaps(Shader& shader)>;
        QV_GRAPHICS_API Dx12ShaderHeapLookup& dx12ShaderHeapLookup();

        // Hears about the pass's raygen/miss shader and its program.
        class QV_GRAPHICS_API Dx12RaygenMissChangeListener : public Dx12ShaderProgramChangeListener, public Dx12ShaderChangeListener
        {
        public:
            explicit Dx12RaygenMissChangeListener(Dx12HitShaderChangeListener* owner) : owner(owner) {}
            void programUpdated(Dx12Program* program) override;
            void shaderProgramChanged(Program* previous, Program* current) override;

            Dx12HitShaderChangeListener* owner;
        };

        // Hears about the traced queue.
        class QV_GRAPHICS_API Dx12RtRenderQueueChangeListener : public Dx12RenderQueueChangeListener
        {
        public:
            explicit Dx12RtRenderQueueChangeListener(Dx12HitShaderChangeListener* owner) : owner(owner) {}
            void raytracedChanged(bool raytraced) override;
            void updateEntityRenderInfo(Entity* entity, EntityRenderInfo* previous, EntityRenderInfo* current) override;
            void queueCleared() override;
            void updateMesh(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod, Mesh* previous,
                            Mesh* current) override;
            void updateShader(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot*, Shader*, Shader*) override {}
            void updateShaderRaytracing(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod, Shader* previous,
                                        Shader* current) override;
            void queueDestroyed() override;

            Dx12HitShaderChangeListener* owner;
        };

        // One hit-group table record: the identifier of its shader's hit group, and the level's mesh when the
        // tables were built.
        struct Dx12HitRecord
        {
            const void* identifier = nullptr;
            Shader* shader = nullptr;
            Mesh* mesh = nullptr;
        };

        // What a raytracing pass needs besides its settings: the traced queue's levels grouped by raytracing
        // shader, the registrations that report changes of the queue, the shaders and their programs, the
        // pipeline and the three shader tables. Registrations always mirror what is tracked, and nothing stays
        // registered once it is destroyed. Without raytracing on the device the pipeline is never built and
        // the tables stay unloaded.
        class QV_GRAPHICS_API Dx12HitShaderChangeListener : public Dx12ShaderProgramChangeListener, public Dx12ShaderChangeListener
        {
        public:
            using HitShaders = std::map<uint32_t, std::pair<std::vector<EntityRenderLodSlot*>, Shader*>>;

            Dx12HitShaderChangeListener();
            Dx12HitShaderChangeListener(const Dx12HitShaderChangeListener&) = delete;
            Dx12HitShaderChangeListener& operator=(const Dx12HitShaderChangeListener&) = delete;
            ~Dx12HitShaderChangeListener() override;

            void setRenderQueue(Dx12RenderQueue* queue);
            // The same shader again registers it once.
            void setRaygenMissShader(Shader* shader);
            void setMaxTraceRecursionDepth(unsigned int depth);
            void _unregisterRaygenMissShader();

            void addHitLod(EntityRenderLodSlot* lod);
            bool removeHitLod(EntityRenderLodSlot* lod);
            void moveHitLod(EntityRenderLodSlot* lod, Shader* previous, Shader* current);
            void clearHitLods();

            void rebuildPipeline();
            // Waits until the GPU is idle: for editing events, not for frames.
            void rebuildShaderTables();
            void rebuild()
            {
                rebuildPipeline();
                rebuildShaderTables();
            }
            // Fresh table memory for one dispatch, with each record's own copy of its shader's descriptors in
            // the two shader-visible heaps (either null when its count is 0).
            void writeShaderTables(ID3D12DescriptorHeap* resourceHeap, ID3D12DescriptorHeap* samplerHeap);

            void programUpdated(Dx12Program* program) override;
            void shaderProgramChanged(Program* previous, Program* current) override;

            Dx12RenderQueue* getRenderQueue() const { return _queue; }
            Shader* getRaygenMissShader() const { return _raygenMissShader; }
            const HitShaders& getHitShaders() const { return _hitShaders; }
            const std::vector<Dx12HitRecord>& getHitRecords() const { return _hitRecords; }
            const std::unordered_map<uint32_t, uint32_t>& getProgramUseCounts() const { return _programUseCounts; }
            uint64_t getResourceDescriptorCount() const { return _resourceDescriptorCount; }
            uint64_t getSamplerDescriptorCount() const { return _samplerDescriptorCount; }
            Dx12Buffer& getRaygenTable() const { return *_raygenTable; }
            Dx12Buffer& getMissTable() const { return *_missTable; }
            Dx12Buffer& getHitGroupTable() const { return *_hitGroupTable; }
            Dx12RtPso& getPipeline() { return _pipeline; }
            const void* getRaygenIdentifier() const { return _raygenIdentifier; }
            const void* getMissIdentifier() const { return _missIdentifier; }

        private:
            friend class Dx12RaygenMissChangeListener;

            void _registerHitShader(Shader* shader);
            void _unregisterHitShader(Shader* shader);
            void _countProgram(Program* program);
            void _uncountProgram(Program* program);
            void _detachHitShaders();
            void _raygenMissProgramChanged(Program* previous, Program* current);
            void _unloadTables();

            std::unordered_map<uint32_t, uint32_t> _programUseCounts;
            Dx12HitShaderChangeListener* _owner;
            Dx12RaygenMissChangeListener _raygenMissListener;
            Dx12RtRenderQueueChangeListener _queueListener;
            Dx12Buffer* _raygenTable;
            Dx12Buffer* _missTable;
            Dx12Buffer* _hitGroupTable;
            Dx12RtPso _pipeline;
            Dx12RenderQueue* _queue = nullptr;
            Shader* _raygenMissShader = nullptr;
            // The program the raygen/miss listener is on, which is the shader's until it tells of a change.
            Program* _raygenMissProgram = nullptr;
            const void* _raygenIdentifier = nullptr;
            const void* _missIdentifier = nullptr;
            HitShaders _hitShaders;
            std::vector<Dx12HitRecord> _hitRecords;
            uint64_t _resourceDescriptorCount = 0;
            uint64_t _samplerDescriptorCount = 0;
        };
    }
}
