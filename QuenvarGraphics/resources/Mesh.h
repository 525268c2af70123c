#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/AddedVertexBufferUpload.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/resources/Resource.h>
#include <QuenvarGraphics/scene/BoundingBox.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvGraphics
{
    // The geometry resource: vertex buffers read through an input layout, optional indices, counts, topology
    // and bounds. The base keeps the CPU data, repairs it before upload, decodes it from a mesh file when a
    // resource path is set and tells the levels of detail drawing the mesh when its layout or bounds change.
    // A back-end's load calls Mesh::load first and uploads what it leaves.
    class QV_GRAPHICS_API Mesh : public Resource, public qvExport::Exportable
    {
    public:
        // One vertex buffer slot: borrowed or owned bytes, and a manual stride (0: from the layout).
        struct VertexBufferEntry
        {
            qvMemory::Buffer _ownedData;
            qvMemory::BufferView<unsigned char> _view;
            uint32_t _stride = 0;
            bool _isView = false;

            qvMemory::BufferView<unsigned char> getData() const
            {
                return _isView ? _view
                               : qvMemory::BufferView<unsigned char>(_ownedData.getData(), _ownedData.getSize());
            }
        };

        Mesh();
        Mesh(const Mesh&) = delete;
        Mesh& operator=(const Mesh&) = delete;
        ~Mesh() override;

        // A new path is decoded at the next load, even when a declaration had decoded the previous one.
        void setResourcePath(const qvMemory::StringView& path) override;
        // Repairs the CPU data (decoding the resource file first when it has not been), refuses data that
        // cannot be drawn, and tells the levels of detail when the layout changed since the last load.
        bool load() override;
        // Drops every vertex buffer and the index data.
        virtual void freeShadowBuffers();

        // Borrowed: the caller keeps the bytes alive as long as the mesh uses them.
        void addVertexBuffer(const qvMemory::BufferView<unsigned char>& data, uint32_t stride);
        void addVertexBufferCopy(const qvMemory::BufferView<unsigned char>& data, uint32_t stride);
        void addVertexBufferForward(qvMemory::Buffer&& data, uint32_t stride);
        // Appends a vertex buffer taking over the bytes, with the layout that now reads the mesh, to a mesh that
        // may be on the device: a loaded mesh uploads that buffer alone and keeps the ones it has there, where
        // a load would upload them all again. An unloaded mesh keeps both for its next load, and one whose
        // uploads are still running loads again whole. False, with the mesh as it was, for an empty buffer, or
        // when the device refuses it. Given an upload begun on this mesh for bytes of that size and stride, the
        // buffer goes into its store, which the mesh keeps; an upload for another mesh, size or stride is
        // dropped and the store made here.
        bool addLoadedVertexBuffer(qvMemory::Buffer&& data, uint32_t stride, const MeshInputLayout& layout,
                                   std::unique_ptr<AddedVertexBufferUpload> upload = nullptr);
        // Makes on the device the store of a vertex buffer of `bytes` bytes, `stride` a vertex, that this loaded
        // mesh is to get once they are generated (see AddedVertexBufferUpload). Null where the mesh is not
        // loaded, the bytes do not end on a whole vertex, the device refuses, or the back-end takes whole buffers
        // only: addLoadedVertexBuffer then makes the store after the generation.
        std::unique_ptr<AddedVertexBufferUpload> beginLoadedVertexBuffer(size_t bytes, uint32_t stride);
        // Later slots move down by one; past the end nothing changes.
        void removeVertexBuffer(unsigned int index);
        // Empty past the end.
        qvMemory::BufferView<unsigned char> getVertexBuffer(unsigned int index) const;
        // The manual stride, else the layout's; 0 past the end.
        uint32_t getVertexBufferStride(unsigned int index) const;
        unsigned int getVertexBufferCount() const { return static_cast<unsigned int>(_vertexBuffers.size()); }

        // Borrowed; owned data set before is kept until replaced.
        void setIndexBuffer(const qvMemory::BufferView<unsigned char>& data);
        void setIndexBufferCopy(const qvMemory::BufferView<unsigned char>& data);
        void setIndexBufferForward(qvMemory::Buffer&& data);
        qvMemory::BufferView<unsigned char> getIndexBuffer() const;

        const MeshInputLayout& getInputLayout() const { return _inputLayout; }
        void setInputLayout(const MeshInputLayout& layout) { _inputLayout = layout; }

        uint32_t getId() const { return _id; }
        void setId(uint32_t id) { _id = id; }
        uint32_t getVertexCount() const { return _vertexCount; }
        void setVertexCount(uint32_t count) { _vertexCount = count; }
        // 0: not indexed.
        uint32_t getIndexCount() const { return _indexCount; }
        void setIndexCount(uint32_t count) { _indexCount = count; }
        PRIMITIVE_TOPOLOGY getTopology() const { return _topology; }
        void setTopology(PRIMITIVE_TOPOLOGY topology) { _topology = topology; }
        INDEX_FORMAT getIndexFormat() const { return _indexFormat; }
        void setIndexFormat(INDEX_FORMAT format) { _indexFormat = format; }
        // Whether the back-end computes the bounds when it loads.
        bool getAutoComputeBounds() const { return _autoComputeBounds; }
        void setAutoComputeBounds(bool value) { _autoComputeBounds = value; }
        const BoundingBox& getBounds() const { return _bounds; }
        // Tells nobody: computeBounds is what refreshes the levels of detail.
        void setBounds(const BoundingBox& bounds) { _bounds = bounds; }

        // The box around the positions of the first attribute of that name; the levels of detail drawing
        // the mesh take it. Logged and left unchanged when the attribute or its buffer is missing.
        void computeBounds(const qvMemory::StringView& positionAttributeName);

        // The name, and the resource path when there is one: a declared mesh always comes from a file.
        void exportClassToTree(qvExport::Node* node) override;
        // The resource path, decoded at once, then the normals, binormals and tangents the entry asks for.
        void importClassFromTree(qvExport::Node* node) override;

    protected:
        // The back-end's side of addLoadedVertexBuffer: the last vertex buffer is new and the layout already
        // the new one; the buffers before it are on the device. False leaves it to the base to take them back.
        virtual bool _uploadAddedVertexBuffer() { return true; }
        // The same into the store of an upload that fits the new buffer, begun by this back-end.
        virtual bool _adoptAddedVertexBuffer(AddedVertexBufferUpload&) { return _uploadAddedVertexBuffer(); }
        // The back-end's side of beginLoadedVertexBuffer, for a loaded mesh and whole vertices of a size a
        // buffer can hold; null where it takes whole buffers only.
        virtual std::unique_ptr<AddedVertexBufferUpload> _beginLoadedVertexBuffer(size_t, uint32_t) { return nullptr; }
        uint32_t _getBufferStride(const VertexBufferEntry& entry, unsigned int slot,
                                  const MeshInputLayout& layout) const;
        // Byte offset of attribute n in its vertex, automatic offsets resolved.
        uint32_t _getAttributeOffset(const MeshInputLayout& layout, unsigned int n) const;

        BoundingBox _bounds;
        std::vector<VertexBufferEntry> _vertexBuffers;
        qvMemory::Buffer _indexData;
        qvMemory::BufferView<unsigned char> _indexView;
        bool _indexIsView = false;
        MeshInputLayout _inputLayout;
        MeshInputLayout _loadedLayout;
        uint32_t _id = 0;
        uint32_t _vertexCount = 0;
        uint32_t _indexCount = 0;
        PRIMITIVE_TOPOLOGY _topology = PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        INDEX_FORMAT _indexFormat = UINT32;
        bool _decodedAtImport = false;
        bool _autoComputeBounds = true;

    private:
        bool _decodeResourceFile();
        void _importResourceFile(qvExport::Node* node);
        void _generateDeclaredAttributes(qvExport::Node* node);
        bool _repairCpuData();
        void _repairStrides();
        void _repairAttributes();
        void _repairIndexCount();
        bool _indicesWithinVertexCount() const;
        // 1, 2 or 4 bytes, from the index format.
        uint32_t _getIndexByteSize() const { return _indexFormat == UINT8 ? 1 : _indexFormat == UINT16 ? 2 : 4; }
        void _addVertexBufferEntry(VertexBufferEntry&& entry);
    };
}
