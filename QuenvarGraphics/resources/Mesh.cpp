/*
 * Keeps a mesh's CPU-side vertex buffers, indices, input layout and bounds, and prepares them for
 * loading. Data comes in through the buffer setters or from a decoded model file; load() then
 * checks it, tells MeshDataLinkTracker when the layout differs from the last loaded one, and
 * records that layout. Buffers are either views of the caller's memory or bytes the mesh owns, and
 * the getters hide which. A loaded mesh can take one more vertex buffer without a full reload:
 * beginLoadedVertexBuffer may prepare the upload early, and addLoadedVertexBuffer completes it.
 */
#include <QuenvarGraphics/resources/Mesh.h>

#include <QuenvarGraphics/meshes/MeshCompositeEncoder.h>
#include <QuenvarGraphics/meshes/MeshLog.h>
#include <QuenvarGraphics/meshes/MeshModelFile.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarGraphics/resources/MeshDataLinkTracker.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarResources/ResourceManager.h>

#include <limits>

namespace qvGraphics
{
    Mesh::Mesh() { _resourceType = MESH; }

    Mesh::~Mesh() = default;

    void Mesh::setResourcePath(const qvMemory::StringView& path)
    {
        Resource::setResourcePath(path);
        // Clears the mark that makes load skip the file, so the next load decodes the one at the
        // new path.
        _decodedAtImport = false;
    }

    // The layout and bounds stay. _indexIsView can be left alone, as both index holders end up
    // empty and getIndexBuffer gives an empty view either way.
    void Mesh::freeShadowBuffers()
    {
        _vertexBuffers.clear();
        _indexData.clear();
        _indexView = qvMemory::BufferView<unsigned char>();
    }

    void Mesh::_addVertexBufferEntry(VertexBufferEntry&& entry) { _vertexBuffers.push_back(std::move(entry)); }

    // Keeps only a view, so the caller's bytes have to stay in place while the mesh holds this
    // entry. A stride of 0 is accepted and stands for the one computed from the layout.
    void Mesh::addVertexBuffer(const qvMemory::BufferView<unsigned char>& data, uint32_t stride)
    {
        if (data.getSize() == 0)
        {
            logMesh(qvMemory::String("Trying to add an empty vertex buffer view to mesh '") + getResourceName() +
                    "'. Aborting.");
            return;
        }
        VertexBufferEntry entry;
        entry._view = data;
        entry._stride = stride;
        entry._isView = true;
        _addVertexBufferEntry(std::move(entry));
    }

    void Mesh::addVertexBufferCopy(const qvMemory::BufferView<unsigned char>& data, uint32_t stride)
    {
        if (data.getSize() == 0)
        {
            logMesh(qvMemory::String("Trying to add an empty vertex buffer copy to mesh '") + getResourceName() +
                    "'. Aborting.");
            return;
        }
        VertexBufferEntry entry;
        entry._ownedData = qvMemory::Buffer(data.getData(), data.getSize());
        entry._stride = stride;
        _addVertexBufferEntry(std::move(entry));
    }

    void Mesh::addVertexBufferForward(qvMemory::Buffer&& data, uint32_t stride)
    {
        if (data.getSize() == 0)
        {
            logMesh(qvMemory::String("Trying to add an empty vertex buffer forward to mesh '") + getResourceName() +
                    "'. Aborting.");
            return;
        }
        VertexBufferEntry entry;
        entry._ownedData = std::move(data);
        entry._stride = stride;
        _addVertexBufferEntry(std::move(entry));
    }

    // Refuses sizes that are not a whole number of vertices or exceed 32 bits: with a stride of
    // 12, 1200 bytes pass and 1000 (remainder 4) do not. The zero stride test has to precede the
    // remainder, which would divide by zero. A null result is not fatal, as addLoadedVertexBuffer
    // can upload without a prepared one.
    std::unique_ptr<AddedVertexBufferUpload> Mesh::beginLoadedVertexBuffer(size_t bytes, uint32_t stride)
    {
        if (_loadState != LOADED || stride == 0 || bytes == 0 || bytes % stride != 0 ||
            bytes > std::numeric_limits<uint32_t>::max())
            return nullptr;
        return _beginLoadedVertexBuffer(bytes, stride);
    }

    // Appends the buffer, then acts by load state. An unloaded mesh only stores the data and
    // layout for a later load; a loaded one uploads just the new buffer, through `upload` when
    // that fits; in any other state the whole mesh loads again. False means an empty buffer, or a
    // reload or upload that failed.
    bool Mesh::addLoadedVertexBuffer(qvMemory::Buffer&& data, uint32_t stride, const MeshInputLayout& layout,
                                     std::unique_ptr<AddedVertexBufferUpload> upload)
    {
        const unsigned int count = getVertexBufferCount();
        addVertexBufferForward(std::move(data), stride);
        if (getVertexBufferCount() == count)
            return false;
        if (_loadState == UNLOADED)
        {
            _inputLayout = layout;
            return true;
        }
        // Uploads still running would be overtaken by this one's: the mesh loads again whole, from the data it
        // holds now rather than from its file, which would drop the new buffer.
        if (_loadState != LOADED)
        {
            _inputLayout = layout;
            const bool decoded = _decodedAtImport;
            // Makes load() skip the file; the earlier value is put back so that later loads choose
            // as before.
            _decodedAtImport = true;
            const bool loaded = load();
            _decodedAtImport = decoded;
            return loaded;
        }
        const MeshInputLayout previous = _inputLayout;
        _inputLayout = layout;
        // The indices and the buffers already checked are as the last load left them: only what the new
        // layout reads is checked again.
        _repairStrides();
        _repairAttributes();
        const bool fits =
            upload != nullptr && upload->fits(*this, getVertexBuffer(count), getVertexBufferStride(count));
        // On failure the buffer and the layout go back together, since the new layout may read the
        // slot being removed.
        if (!(fits ? _adoptAddedVertexBuffer(*upload) : _uploadAddedVertexBuffer()))
        {
            removeVertexBuffer(count);
            _inputLayout = previous;
            return false;
        }
        if (_inputLayout.getHash() != _loadedLayout.getHash())
            MeshDataLinkTracker::getInstance()->meshLayoutUpdated(this);
        _loadedLayout = _inputLayout;
        return true;
    }

    // Later buffers move down one slot, while the layout's buffer indices stay as they are: after
    // removing buffer 0 of three, the former buffer 2 is at slot 1. An index past the end is
    // ignored.
    void Mesh::removeVertexBuffer(unsigned int index)
    {
        if (index < _vertexBuffers.size())
            _vertexBuffers.erase(_vertexBuffers.begin() + index);
    }

    qvMemory::BufferView<unsigned char> Mesh::getVertexBuffer(unsigned int index) const
    {
        return index < _vertexBuffers.size() ? _vertexBuffers[index].getData() : qvMemory::BufferView<unsigned char>();
    }

    uint32_t Mesh::getVertexBufferStride(unsigned int index) const
    {
        return index < _vertexBuffers.size() ? _getBufferStride(_vertexBuffers[index], index, _inputLayout) : 0;
    }

    // View and owned bytes sit in separate members, and the flag decides which one getIndexBuffer
    // returns; an earlier owned copy stays held but is no longer returned.
    void Mesh::setIndexBuffer(const qvMemory::BufferView<unsigned char>& data)
    {
        _indexView = data;
        _indexIsView = true;
    }

    void Mesh::setIndexBufferCopy(const qvMemory::BufferView<unsigned char>& data)
    {
        _indexData = qvMemory::Buffer(data.getData(), data.getSize());
        _indexIsView = false;
    }

    void Mesh::setIndexBufferForward(qvMemory::Buffer&& data)
    {
        _indexData = std::move(data);
        _indexIsView = false;
    }

    qvMemory::BufferView<unsigned char> Mesh::getIndexBuffer() const
    {
        return _indexIsView ? _indexView
                            : qvMemory::BufferView<unsigned char>(_indexData.getData(), _indexData.getSize());
    }

    uint32_t Mesh::_getBufferStride(const VertexBufferEntry& entry, unsigned int slot,
                                    const MeshInputLayout& layout) const
    {
        return entry._stride != 0 ? entry._stride : layout.getComputedBufferStride(slot);
    }

    // An automatic offset is the end of the nearest earlier attribute in the same buffer. Three
    // automatic attributes of 12, 12 and 8 bytes start at 0, 12 and 24; were the second fixed at
    // 16, the third would start at 28. An index without an attribute gives 0.
    uint32_t Mesh::_getAttributeOffset(const MeshInputLayout& layout, unsigned int n) const
    {
        // Walked forward rather than recursively, so that a long layout costs one pass.
        const MeshInputLayoutAttribute* target = layout.getAttribute(n);
        if (target == nullptr)
            return 0;
        if (target->_offset != MeshInputLayoutAttribute::AUTOMATIC_OFFSET)
            return target->_offset;
        uint32_t offset = 0;
        for (unsigned int i = 0; i < n; ++i)
        {
            const MeshInputLayoutAttribute* previous = layout.getAttribute(i);
            if (previous->_bufferIndex != target->_bufferIndex)
                continue;
            const uint32_t start =
                previous->_offset != MeshInputLayoutAttribute::AUTOMATIC_OFFSET ? previous->_offset : offset;
            offset = start + previous->getByteSize();
        }
        return offset;
    }

    // Finds the attribute by name, resolves its offset and stride, and has MeshUtils scan that
    // buffer. A missing attribute or buffer is logged and leaves the old bounds, with no notice to
    // the tracker.
    void Mesh::computeBounds(const qvMemory::StringView& positionAttributeName)
    {
        unsigned int index = 0;
        while (index < _inputLayout.getAttributeCount() &&
               _inputLayout.getAttribute(index)->_name != positionAttributeName)
            ++index;
        if (index == _inputLayout.getAttributeCount())
        {
            qvMemory::String message =
                qvMemory::String("Requested a mesh bound computing with position attribute named '") +
                positionAttributeName + "', but attribute is nowhere to be found in mesh '" + getResourceName() +
                "'. Available attributes are";
            for (unsigned int i = 0; i < _inputLayout.getAttributeCount(); ++i)
                message = message + (i == 0 ? " " : ", ") + _inputLayout.getAttribute(i)->_name;
            logMesh(message + ". Aborting.");
            return;
        }
        // A copy, so that the resolved offset can be written into it without changing the layout.
        MeshInputLayoutAttribute position = *_inputLayout.getAttribute(index);
        if (position._bufferIndex >= _vertexBuffers.size())
        {
            logMesh(qvMemory::String("Requested a mesh bound computing with position attribute at slot ") +
                    meshDecimal(position._bufferIndex) + " but mesh currently has " +
                    meshDecimal(_vertexBuffers.size()) + " buffers available. Aborting.");
            return;
        }
        position._offset = _getAttributeOffset(_inputLayout, index);
        const VertexBufferEntry& entry = _vertexBuffers[position._bufferIndex];
        uint64_t nonFinite = 0;
        _bounds = MeshUtils::computeBounds(
            entry.getData(), _getBufferStride(entry, position._bufferIndex, _inputLayout), position, &nonFinite);
        if (nonFinite != 0)
            logMesh(qvMemory::String("Mesh '") + getResourceName() + "' has " + meshDecimal(nonFinite) +
                    " positions with infinite or NaN components. Its bounds leave them out.");
        // Comes after _bounds is assigned, so that the tracker finds the new values.
        MeshDataLinkTracker::getInstance()->meshBoundsUpdated(this);
    }

    // Checks existence, decodability and mesh content in turn, logging each failure. The mesh's
    // own data is touched only in the last step, so a failure leaves it as it was.
    bool Mesh::_decodeResourceFile()
    {
        const MeshModelFile file(getResourcePath());
        if (!file.exists())
        {
            logMesh(qvMemory::String("File '") + getResourcePath() + "' (searched at '" + file.absolutePath() +
                    "') is nowhere to be found. Cannot load mesh '" + getResourceName() + "'. Aborting.");
            return false;
        }
        qvMemory::Buffer bytes = file.read();
        const qvMemory::BufferView<unsigned char> view(bytes.getData(), bytes.getSize());
        if (!CompositeEncoder::canDecode(view))
        {
            logMesh(qvMemory::String("Can't decode content of file '") + getResourcePath() + "' (searched at '" +
                    file.absolutePath() + "'). Aborting.");
            return false;
        }
        DecodedData decoded = CompositeEncoder::decode(view, file.decodeOptions(ObjDecodeOptions()));
        if (decoded._meshes.empty())
        {
            logMesh(qvMemory::String("Decoded content of file '") + getResourcePath() + "' (searched at '" +
                    file.absolutePath() + "') has no mesh information. Aborting.");
            return false;
        }
        // A mesh holds one set of vertex buffers under one layout: the file's other meshes are not drawn.
        if (decoded._meshes.getSize() > 1)
            logMesh(qvMemory::String("File '") + getResourcePath() + "' holds " + meshDecimal(decoded._meshes.getSize()) +
                    " meshes: mesh '" + getResourceName() + "' takes the first, " +
                    meshDecimal(decoded._meshes.getSize() - 1) + " are left out.");
        MeshFillOptions options;
        options._transferMode = 1;
        MeshUtils::fillMeshFromDecodedData(decoded._meshes[0], this, options);
        return true;
    }

    // Decodes the file when a path is set and _decodedAtImport is not, then repairs the data, then
    // records the layout; a failure in either of the first two ends the load.
    bool Mesh::load()
    {
        if (!getResourcePath().empty() && !_decodedAtImport && !_decodeResourceFile())
            return false;
        // Decoded files are outside input too: they are held to the same rules as data set by hand.
        if (!_repairCpuData())
            return false;
        // Compared before the assignment below, which would make the two equal and lose the
        // change.
        if (_inputLayout.getHash() != _loadedLayout.getHash())
            MeshDataLinkTracker::getInstance()->meshLayoutUpdated(this);
        _loadedLayout = _inputLayout;
        return true;
    }
}
