#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/Dx12MeshViews.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarMemory/Buffer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Buffer;
        class Dx12Mesh;

        // What drawing a mesh binds: vertex buffer n at input slot n + 1, the index buffer, the counts, and the
        // hash of the input layout the pipeline was made for. Until its uploads are done a mesh draws with a
        // copy of the default mesh of its topology class, so drawing it never fails.
        struct Dx12MeshDrawInfo
        {
            // Borrowed from the mesh's buffers.
            std::vector<ID3D12Resource*> vertexResources;
            // Null when the mesh is not indexed.
            ID3D12Resource* indexResource = nullptr;
            std::vector<D3D12_VERTEX_BUFFER_VIEW> vertexBufferViews;
            // Shared with the copies made of a default mesh's record; null when the mesh is not indexed.
            std::shared_ptr<const D3D12_INDEX_BUFFER_VIEW> indexBufferView;
            uint32_t vertexCount = 0;
            // 0: drawn non-indexed, with the vertex count.
            uint32_t indexCount = 0;
            uint64_t layoutHash = 0;
        };

        // The load a queued post-load was made for. Unloading, loading again or destroying the mesh forgets
        // it, so a request still queued finds no mesh and ends without effect.
        struct Dx12MeshLoadTicket
        {
            Dx12Mesh* mesh = nullptr;
        };

        // The back-end's mesh: a default-heap buffer per vertex buffer and one for the indices (8-bit indices
        // widened to 16 bits, which the input assembler reads), filled through the resource engine's copy
        // queue; the draw record is the mesh's own once those copies are done.
        class QV_GRAPHICS_API Dx12Mesh : public Mesh, public Dx12MeshViews
        {
        public:
            Dx12Mesh();
            ~Dx12Mesh() override;

            // Unloads, validates through the base, then queues the uploads and the post-load: true with the
            // mesh LOADING, false with it UNLOADED.
            bool load() override;
            // The GPU side goes once no frame in flight uses it; the CPU data stays.
            void unload() override;
            // While the uploads are queued the CPU data goes only after them.
            void freeShadowBuffers() override;
            // The copies are done: the draw record becomes the mesh's own and the mesh LOADED.
            void postLoad();

            const Dx12MeshDrawInfo& getDrawInfo() const { return *_drawInfo; }
            // What a baked command list binds: the streams and indices of the current draw record.
            const D3D12_VERTEX_BUFFER_VIEW* getVertexBufferViews() const override
            {
                return _drawInfo->vertexBufferViews.data();
            }
            uint32_t getVertexBufferViewCount() const override
            {
                return static_cast<uint32_t>(_drawInfo->vertexBufferViews.size());
            }
            const D3D12_INDEX_BUFFER_VIEW* getIndexBufferView() const override
            {
                return _drawInfo->indexBufferView.get();
            }
            unsigned int getGpuVertexBufferCount() const { return static_cast<unsigned int>(_vertexBuffers.size()); }
            // Null past the end.
            Dx12Buffer* getGpuVertexBuffer(unsigned int index) const
            {
                return index < _vertexBuffers.size() ? _vertexBuffers[index].get() : nullptr;
            }
            Dx12Buffer& getGpuIndexBuffer() const { return *_indexBuffer; }

            // The records of the renderer's three default meshes, which meshes not on the GPU draw with; null
            // until published, and then a mesh keeps the record it had.
            static void setDefaultDrawInfos(const Dx12MeshDrawInfo* point, const Dx12MeshDrawInfo* line,
                                            const Dx12MeshDrawInfo* triangle);
            static const Dx12MeshDrawInfo* defaultDrawInfoFor(PRIMITIVE_TOPOLOGY topology);

        protected:
            // The device-side creation of one of the mesh's buffers.
            virtual bool _createGpuBuffer(Dx12Buffer& buffer);
            bool _createGpuBuffers();
            // The new buffer's copy, then a post-load: the draw record takes it once the copy is done.
            bool _uploadAddedVertexBuffer() override;

        private:
            // Entry i's default-heap buffer, its upload queued; false (logged) when it cannot be made.
            bool _createVertexBuffer(unsigned int i, const std::string& name);
            bool _createVertexBuffers();
            bool _createIndexBuffer();
            void _copyDefaultDrawInfo();

            std::unique_ptr<Dx12MeshDrawInfo> _drawInfo;
            qvMemory::Buffer _widenedIndices;
            std::vector<std::unique_ptr<Dx12Buffer>> _vertexBuffers;
            // Lives as long as the mesh, unloaded and loaded again in place.
            std::unique_ptr<Dx12Buffer> _indexBuffer;
            std::shared_ptr<Dx12MeshLoadTicket> _ticket;
        };
    }
}
