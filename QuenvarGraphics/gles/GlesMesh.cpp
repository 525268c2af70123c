/*
 * Turns a mesh's vertex and index bytes into GL buffer objects and records where each named
 * attribute starts inside its vertex. Loading releases the old objects, lets the core load, then
 * makes the vertex buffers in order, the index buffer and the offset table; a refused buffer drops
 * what was made. A vertex buffer added later is uploaded from the mesh's bytes or adopted from a
 * store written beforehand, and both paths end by appending it and rebuilding the table. The
 * object list runs parallel to the mesh's vertex buffers, so an index means the same in both.
 */
#include <QuenvarGraphics/gles/GlesMesh.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/MappedVertexBufferUpload.h>
#include <QuenvarGraphics/resources/MeshEnumUtils.h>

#include <string>

namespace qvGraphics::gles
{
    namespace
    {
        void logMesh(const qvMemory::StringView& message) { LogManager::getInstanceRef().log(message, "GlesMesh"); }
    }

    GlesMesh::GlesMesh() : _indexObject(std::make_unique<GlesBuffer>()) {}

    GlesMesh::~GlesMesh() { _releaseBufferObjects(); }

    bool GlesMesh::load()
    {
        // Loading has to start from nothing: _createBufferObjects appends to the list and
        // _fillAttributeOffsets keeps existing entries, so leftovers of an earlier load would
        // shift the indices and hold stale offsets.
        unload();
        if (!Mesh::load())
            return false;
        if (getAutoComputeBounds())
            computeBounds(_inputLayout.getPositionAttributeName());
        // A mesh drawn with part of its buffers would read whatever the missing ones leave bound.
        if (!_createBufferObjects())
        {
            _releaseBufferObjects();
            return false;
        }
        _fillAttributeOffsets();
        _loadState = LOADED;
        return true;
    }

    std::unique_ptr<GlesBuffer> GlesMesh::_createVertexObject(unsigned int i, bool& created)
    {
        const qvMemory::StringView meshName = getResourceName();
        const std::string index = std::to_string(i);
        const uint32_t stride = getVertexBufferStride(i);
        // A skipped buffer counts as success: with strides 32, 0 and 16 the list becomes object,
        // null, object, and buffer 2 is still found at index 2.
        created = true;
        if (stride == 0)
        {
            // No attribute reads it, so there is nothing to draw from it; the null keeps the indices.
            logMesh(qvMemory::String("Vertex buffer ") + index.c_str() + " of mesh '" + meshName +
                    "' has a stride of 0 and no attribute reads it. Skipping it.");
            return nullptr;
        }
        const qvMemory::BufferView<unsigned char> data = getVertexBuffer(i);
        std::unique_ptr<GlesBuffer> object = _describeVertexObject(i, stride, data.getSize());
        object->setCpuData(data);
        created = object->load();
        if (!created)
            logMesh(qvMemory::String("Failed to create Mesh Vertex Buffer for mesh '") + meshName +
                    "'. This will hold unexpected results.");
        return object;
    }

    bool GlesMesh::_createBufferObjects()
    {
        for (unsigned int i = 0; i < getVertexBufferCount(); ++i)
        {
            bool created = false;
            // Appended before the check, so a refused object is in the list too when this returns
            // false; load() then clears the whole list.
            _vertexObjects.push_back(_createVertexObject(i, created));
            if (!created)
                return false;
        }
        return _createIndexBufferObject();
    }

    std::unique_ptr<GlesBuffer> GlesMesh::_describeVertexObject(unsigned int i, uint32_t stride, size_t bytes) const
    {
        auto object = std::make_unique<GlesBuffer>();
        object->setResourceName(qvMemory::String(getResourceName()) + "_vBuf_" + std::to_string(i).c_str());
        object->setBindFlags(BIND_VERTEX_BUFFER);
        object->setUsage(USAGE_IMMUTABLE);
        object->setElementByteSize(stride);
        // The stride must not be 0 here. A trailing part of a vertex is not counted: 100 bytes at
        // stride 32 give 3 elements.
        object->setElementCount(static_cast<unsigned int>(bytes / stride));
        return object;
    }

    void GlesMesh::_addVertexObject(std::unique_ptr<GlesBuffer> object)
    {
        _vertexObjects.push_back(std::move(object));
        // emplace does not overwrite, so without this clear a name already in the table would keep
        // its offset from the previous layout.
        _attributeOffsets.clear();
        _fillAttributeOffsets();
    }

    bool GlesMesh::_uploadAddedVertexBuffer()
    {
        bool created = false;
        // The mesh already counts the new buffer, so it is the last entry: with 3 buffers, index
        // 2.
        std::unique_ptr<GlesBuffer> object = _createVertexObject(getVertexBufferCount() - 1, created);
        if (!created)
            return false;
        _addVertexObject(std::move(object));
        return true;
    }

    // Here the new buffer is not counted yet, so the count itself is its index: with 2 buffers
    // present the store gets the suffix 2, the same name _uploadAddedVertexBuffer would give it
    // later.
    std::unique_ptr<AddedVertexBufferUpload> GlesMesh::_beginLoadedVertexBuffer(size_t bytes, uint32_t stride)
    {
        // Loaded without CPU data: the driver makes the store (and touches it) now, the bytes come at the end.
        // Immutable buffers take their bytes when made; the driver is told the same static use.
        std::unique_ptr<GlesBuffer> store = _describeVertexObject(getVertexBufferCount(), stride, bytes);
        store->setUsage(USAGE_DEFAULT);
        if (!store->load())
            return nullptr;
        return MappedVertexBufferUpload<GlesBuffer>::begin(*this, stride, std::move(store));
    }

    bool GlesMesh::_adoptAddedVertexBuffer(AddedVertexBufferUpload& upload)
    {
        // A null result sends the buffer down the ordinary upload path, which reads the mesh's own
        // bytes for its last entry.
        std::unique_ptr<GlesBuffer> object = MappedVertexBufferUpload<GlesBuffer>::finishLastOf(upload, *this);
        if (object == nullptr)
        {
            logMesh(qvMemory::String("The driver lost the vertex buffer written for mesh '") + getResourceName() +
                    "'. Uploading it again.");
            return _uploadAddedVertexBuffer();
        }
        _addVertexObject(std::move(object));
        return true;
    }

    bool GlesMesh::_createIndexBufferObject()
    {
        GlesBuffer& indices = *_indexObject;
        indices.unload();
        indices.setResourceName(qvMemory::String(getResourceName()) + "_iBuf");
        indices.setBindFlags(BIND_INDEX_BUFFER);
        indices.setElementByteSize(IndexFormatUtils::getFormatByteSize(getIndexFormat()));
        indices.setElementCount(getIndexCount());
        indices.setCpuData(getIndexBuffer());
        // A mesh without indices succeeds here, and its index object stays unloaded.
        if (getIndexCount() == 0 || indices.load())
            return true;
        logMesh(qvMemory::String("Failed to create Mesh Index Buffer, for mesh '") + getResourceName() +
                "'. Aborting.");
        return false;
    }

    void GlesMesh::_fillAttributeOffsets()
    {
        const unsigned int count = _inputLayout.getAttributeCount();
        _attributeOffsets.reserve(count);
        for (unsigned int i = 0; i < count; ++i)
        {
            const qvMemory::StringView name = _inputLayout.getAttribute(i)->_name;
            // The first attribute of a name wins, as the layout's own lookup by name does.
            _attributeOffsets.emplace(std::string(name.getData(), name.getSize()),
                                      _getAttributeOffset(_inputLayout, i));
        }
    }

    bool GlesMesh::findAttributeOffset(const qvMemory::StringView& name, unsigned int& offset) const
    {
        const auto found = _attributeOffsets.find(std::string(name.getData(), name.getSize()));
        if (found == _attributeOffsets.end())
            return false;
        offset = found->second;
        return true;
    }

    void GlesMesh::_releaseBufferObjects()
    {
        // Each buffer's own unload frees its pending map and deletes its object after the error check.
        _vertexObjects.clear();
        _attributeOffsets.clear();
        // Unloaded but not reset, because getIndexBufferObject() dereferences the pointer and the
        // next load reuses the object.
        _indexObject->unload();
    }

    void GlesMesh::unload()
    {
        _releaseBufferObjects();
        _loadState = UNLOADED;
    }
}
