#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace qvGraphics
{
    class Entity;
    class EntityRenderLodSlot;
    class Mesh;

    namespace dx12
    {
        class Dx12Buffer;
        class Dx12RenderQueue;
        class Dx12TlasBuildRequest;

        // The acceleration structures of one render queue: a BLAS per tracked level of detail, rebuilt only when
        // its mesh changes, and a TLAS rebuilt on the GPU after any change, behind one buffer object whose GPU
        // side is exchanged when a newer TLAS is ready. Without raytracing on the device there is no TLAS buffer
        // and every operation does nothing.
        //
        // A process-wide default state, made by the renderer when the device raytraces, holds one instance of
        // the default triangle; every queue not raytraced shares its TLAS.
        class QV_GRAPHICS_API Dx12RaytracingState
        {
        public:
            struct LodEntry
            {
                Entity* entity = nullptr;
                EntityRenderLodSlot* lod = nullptr;
                // Owned; null until built and after anything that invalidates it.
                Dx12Buffer* blas = nullptr;
            };

            // Null: the default state.
            explicit Dx12RaytracingState(Dx12RenderQueue* queue);
            Dx12RaytracingState(const Dx12RaytracingState&) = delete;
            Dx12RaytracingState& operator=(const Dx12RaytracingState&) = delete;
            ~Dx12RaytracingState();

            // Destroys what the state owns; requests already with the resource engine end without effect.
            void release();

            void addEntity(Entity* entity);
            void eraseEntity(Entity* entity);
            // Shares the default TLAS again; queued requests still complete, over it.
            void clear();
            // Coalesced: while the newest request has not been recorded, it will read the changes too.
            void requestTlasBuild();
            void recordTlasBuild(ID3D12GraphicsCommandList* list);
            void completeTlasBuild();

            // The queue's hooks keep the entries in step with the scene.
            void appendEntry(Entity* entity, EntityRenderLodSlot* lod);
            bool holdsLod(const EntityRenderLodSlot* lod) const;
            // The entity's BLAS are all rebuilt by the next TLAS build.
            void dropBlasOf(const Entity* entity);

            Dx12Buffer* getTlasBuffer() const { return _tlasBuffer; }
            const std::vector<LodEntry>& getEntries() const { return _entries; }
            const std::deque<Dx12TlasBuildRequest*>& getRequests() const { return _requests; }
            // The instances of the last recorded build, as they were uploaded.
            const std::vector<D3D12_RAYTRACING_INSTANCE_DESC>& getRecordedInstances() const { return _recordedInstances; }
            // Where the next TLAS build puts the level; entries the builds do not hold are not traced.
            std::vector<const EntityRenderLodSlot*> sortedLods() const;

            // The default triangle that the default BLAS is built from, as the default resources publish it;
            // until they do, the mesh manager's mesh of that name.
            static void setDefaultTriangleMesh(Mesh* mesh);

            static Dx12RaytracingState* getDefault();
            // Made only where the device raytraces; both log what they do.
            static void createDefault();
            static void releaseDefault();

        private:
            void _sortEntries();
            Dx12Buffer* _buildDefaultBlas(ID3D12GraphicsCommandList* list);
            Dx12Buffer* _buildLodBlas(EntityRenderLodSlot* lod, ID3D12GraphicsCommandList* list);
            Dx12Buffer* _buildBlas(Mesh* mesh, const char* name, const char* prebuildMessage, const char* loadMessage,
                                   ID3D12GraphicsCommandList* list);
            bool _fillGeometryDesc(Mesh& mesh, D3D12_RAYTRACING_GEOMETRY_DESC& geometry);
            Dx12Buffer* _createInstanceDescs(uint32_t& count);
            Dx12Buffer* _createDefaultInstanceDescs(Dx12Buffer* defaultBlas, uint32_t& count);
            // The upload buffer of the instances (null, logged, when it does not load) and their count.
            Dx12Buffer* _uploadInstances(std::vector<D3D12_RAYTRACING_INSTANCE_DESC> descs, const char* failure, uint32_t& count);
            void _shareDefaultTlas();
            void _destroyBlas();

            std::vector<LodEntry> _entries;
            Dx12Buffer* _tlasBuffer = nullptr;
            std::deque<Dx12TlasBuildRequest*> _requests;
            std::vector<D3D12_RAYTRACING_INSTANCE_DESC> _recordedInstances;
        };
    }
}
