#pragma once

#include <QuenvarGraphics/gles/GlesBuffer.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarMemory/NamedRegistry.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvGraphics::gles
{
    // A mesh whose vertex buffers and indices live in GL buffer objects filled straight from the mesh's own
    // bytes. The index buffer object is made with the mesh and kept for its whole life.
    class QV_GRAPHICS_API GlesMesh : public Mesh
    {
    public:
        GlesMesh();
        ~GlesMesh() override;

        // Stays unloaded, with no buffer object left, when a vertex or index buffer object cannot be made.
        bool load() override;
        void unload() override;

        // One per vertex buffer, in the mesh's order; null for a buffer skipped for its stride of 0.
        unsigned int getVertexBufferObjectCount() const { return static_cast<unsigned int>(_vertexObjects.size()); }
        GlesBuffer* getVertexBufferObject(unsigned int index) const
        {
            return index < _vertexObjects.size() ? _vertexObjects[index].get() : nullptr;
        }
        GlesBuffer& getIndexBufferObject() const { return *_indexObject; }
        // The byte offset of the first attribute of that name inside its vertex, or false when no attribute
        // of the loaded layout has that name.
        bool findAttributeOffset(const qvMemory::StringView& name, unsigned int& offset) const;

    protected:
        bool _uploadAddedVertexBuffer() override;
        bool _adoptAddedVertexBuffer(AddedVertexBufferUpload& upload) override;
        std::unique_ptr<AddedVertexBufferUpload> _beginLoadedVertexBuffer(size_t bytes, uint32_t stride) override;

    private:
        // Entry i's immutable buffer object of `bytes` bytes, `stride` a vertex, not yet loaded.
        std::unique_ptr<GlesBuffer> _describeVertexObject(unsigned int i, uint32_t stride, size_t bytes) const;
        void _addVertexObject(std::unique_ptr<GlesBuffer> object);
        // Entry i's buffer object; null for a stride of 0 (logged), and `created` false when GL refused it.
        std::unique_ptr<GlesBuffer> _createVertexObject(unsigned int i, bool& created);
        bool _createBufferObjects();
        bool _createIndexBufferObject();
        void _fillAttributeOffsets();
        void _releaseBufferObjects();

        std::vector<std::unique_ptr<GlesBuffer>> _vertexObjects;
        std::unique_ptr<GlesBuffer> _indexObject;
        std::unordered_map<std::string, unsigned int, qvCommon::NameHash> _attributeOffsets;
    };
}
