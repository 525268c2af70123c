#pragma once

#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/Dx11Buffer.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarMemory/Buffer.h>

#include <memory>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        // A mesh whose vertex buffers and indices live in immutable and default Direct3D 11 buffers, with the
        // arrays the input assembler is bound from: vertex buffer n goes to input slot n + 1, slot 0 being the
        // shaders' per-instance data. The GPU buffers borrow the base mesh's data (or the widened indices).
        class QV_GRAPHICS_API Dx11Mesh : public Mesh
        {
        public:
            Dx11Mesh();
            ~Dx11Mesh() override;

            // Rebuilds every GPU buffer from the base data. A vertex buffer the device refuses is logged and
            // left as a null entry, so that the buffer, stride and offset arrays stay aligned with the vertex
            // buffer entries; an index buffer it refuses leaves the mesh unloaded.
            bool load() override;
            void unload() override;

            // One entry per vertex buffer entry, null where its buffer could not be made.
            const std::vector<ID3D11Buffer*>& getApiVertexBuffers() const { return _apiVertexBuffers; }
            const std::vector<UINT>& getStrides() const { return _strides; }
            const std::vector<UINT>& getOffsets() const { return _offsets; }
            // Null past the end.
            Dx11Buffer* getGpuVertexBuffer(unsigned int index) const
            {
                return index < _gpuVertexBuffers.size() ? _gpuVertexBuffers[index].get() : nullptr;
            }
            Dx11Buffer& getGpuIndexBuffer() const { return *_indexBuffer; }
            // The format the index buffer is read in: 8-bit indices are uploaded widened to 16 bits.
            DXGI_FORMAT getApiIndexFormat() const
            {
                return _indexFormat == UINT32 ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R16_UINT;
            }

        protected:
            // The device-side creation of one of the mesh's buffers.
            virtual bool _createGpuBuffer(Dx11Buffer& buffer) { return buffer.load(); }
            bool _uploadAddedVertexBuffer() override;
            bool _adoptAddedVertexBuffer(AddedVertexBufferUpload& upload) override;
            std::unique_ptr<AddedVertexBufferUpload> _beginLoadedVertexBuffer(size_t bytes, uint32_t stride) override;

        private:
            // Entry i's vertex buffer of `bytes` bytes, `stride` a vertex, its usage and data not yet set.
            std::unique_ptr<Dx11Buffer> _describeVertexBuffer(unsigned int i, UINT stride, size_t bytes) const;
            void _addVertexBuffer(std::unique_ptr<Dx11Buffer> buffer);
            // Entry i's buffer (immutable, or default when large), made from its bytes; `created` says whether
            // the device took it.
            std::unique_ptr<Dx11Buffer> _createVertexBuffer(unsigned int i, UINT stride, bool& created);
            void _createVertexBuffers();
            bool _createIndexBuffer();

            std::vector<std::unique_ptr<Dx11Buffer>> _gpuVertexBuffers;
            std::unique_ptr<Dx11Buffer> _indexBuffer;
            qvMemory::Buffer _widenedIndices;
            std::vector<ID3D11Buffer*> _apiVertexBuffers;
            std::vector<UINT> _strides;
            std::vector<UINT> _offsets;
        };
    }
}
