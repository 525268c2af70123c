/*
 * Prepares a mesh for upload in a fixed order: missing buffers or attributes refuse it at once,
 * then strides, attributes and index count are repaired in the mesh's own fields, and last the
 * indices are scanned. The order matters, because attribute offsets are measured against strides
 * that were already raised, and the scan reads as many indices as the clamped count allows.
 * Repairs stay in the mesh even when the scan then refuses it.
 */
#include <QuenvarGraphics/resources/Mesh.h>

#include <QuenvarGraphics/meshes/MeshLog.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <cstring>
#include <unordered_map>

// The checks a mesh's CPU data passes before a back-end uploads it: what can be repaired is repaired with a
// log line, what cannot be drawn refuses the load.
namespace qvGraphics
{
    namespace
    {
        // Read byte-wise: borrowed index data need not be aligned.
        template <class Index>
        bool findIndexOutside(const unsigned char* bytes, uint32_t count, uint32_t vertexCount, uint32_t& position,
                              uint32_t& value)
        {
            // Stops at the first index outside; position and value are written only in that case.
            for (uint32_t i = 0; i < count; ++i)
            {
                Index index;
                // Widening i before the multiplication keeps the byte offset from wrapping at 32
                // bits where size_t is larger.
                std::memcpy(&index, bytes + size_t(i) * sizeof(Index), sizeof(Index));
                // With 4 vertices, index 3 is the last one accepted and 4 is reported.
                if (uint32_t(index) >= vertexCount)
                {
                    position = i;
                    value = uint32_t(index);
                    return true;
                }
            }
            return false;
        }
    }

    bool Mesh::_repairCpuData()
    {
        // _repairAttributes also depends on this check: it clamps slots to the buffer count minus
        // one, which would wrap around for a count of zero.
        if (_vertexBuffers.empty())
        {
            logMesh(qvMemory::String("Mesh ") + getResourceName() +
                    " has no vertex buffer attached. Preventing load as empty meshes cannot be rendered.");
            return false;
        }
        // Without attributes the loop in _repairAttributes would have nothing to check, so the
        // mesh is turned away here.
        if (_inputLayout.getAttributeCount() == 0)
        {
            logMesh(qvMemory::String("Mesh ") + getResourceName() +
                    " has an empty input layout. Preventing load as data cannot be interpreted.");
            return false;
        }
        _repairStrides();
        _repairAttributes();
        _repairIndexCount();
        return _indicesWithinVertexCount();
    }

    void Mesh::_repairStrides()
    {
        for (unsigned int i = 0; i < _vertexBuffers.size(); ++i)
        {
            VertexBufferEntry& entry = _vertexBuffers[i];
            const uint32_t minimal = _inputLayout.getComputedBufferStride(i);
            // A stride of 0 is left alone, as it stands for the automatic one. A larger stride
            // than needed is kept as padding: with a minimum of 20, a manual 32 stays and a manual
            // 12 becomes 20.
            if (entry._stride == 0 || entry._stride >= minimal)
                continue;
            logMesh(qvMemory::String("Vertex buffer at slot ") + meshDecimal(i) + " has a manual stride of " +
                    meshDecimal(entry._stride) + " which is lower than detected minimal stride for layout (" +
                    meshDecimal(minimal) + "). Defaulting stride to automatic, for mesh '" + getResourceName() + "'.");
            entry._stride = minimal;
        }
    }

    void Mesh::_repairAttributes()
    {
        const uint32_t bufferCount = static_cast<uint32_t>(_vertexBuffers.size());
        // Granularity by buffer slot, set by the first attribute that uses the slot; later
        // attributes of that slot are made to follow it.
        std::unordered_map<uint32_t, ATTRIBUTE_GRANULARITY> slotGranularity;
        for (unsigned int index = 0; index < _inputLayout.getAttributeCount(); ++index)
        {
            // A working copy: each repair below has to be written back with setAttribute, since
            // the offset and stride are computed from the layout itself.
            MeshInputLayoutAttribute attribute = *_inputLayout.getAttribute(index);
            // With 2 buffers, an attribute asking for slot 3 is moved to slot 1. This comes first
            // because the granularity lookup and the stride below both use the slot, the latter to
            // index the vertex buffers.
            if (attribute._bufferIndex >= bufferCount)
            {
                logMesh(qvMemory::String("Attribute '") + attribute._name + "' needs data from buffer at slot " +
                        meshDecimal(attribute._bufferIndex) + " while only " + meshDecimal(bufferCount - 1) +
                        "buffers are available. Clamping value, for mesh '" + getResourceName() + "'.");
                attribute._bufferIndex = bufferCount - 1;
                _inputLayout.setAttribute(attribute, index);
            }

            // emplace leaves an existing entry as it is, so this yields either the granularity
            // just stored or the one an earlier attribute set.
            const auto slot = slotGranularity.emplace(attribute._bufferIndex, attribute._granularity).first;
            if (attribute._granularity != slot->second)
            {
                logMesh(qvMemory::String("Attribute '") + attribute._name + "' describes data at slot " +
                        meshDecimal(attribute._bufferIndex) +
                        ", with a granularity different from another attribute at the same buffer slot. "
                        "This is not supported, attributes having different granularity should be in different buffer "
                        "slots. "
                        "Defaulting the granularity of this attribute.");
                attribute._granularity = slot->second;
                _inputLayout.setAttribute(attribute, index);
            }

            const uint32_t offset = _getAttributeOffset(_inputLayout, index);
            const uint32_t stride =
                _getBufferStride(_vertexBuffers[attribute._bufferIndex], attribute._bufferIndex, _inputLayout);
            const uint32_t size = TextureUtils::getFormatByteSize(attribute._format);
            // The first test keeps the unsigned subtraction from wrapping. With a stride of 20 and
            // a 12-byte format the last offset that fits is 8, so an offset of 12 is pulled back
            // to 8.
            if (stride >= size && offset > stride - size)
            {
                logMesh(qvMemory::String("Attribute '") + attribute._name + "' gives an offset of " +
                        meshDecimal(offset) + ", which exceeds the buffer stride, once its format size is deducted (" +
                        meshDecimal(stride) + " - " + meshDecimal(size) + " = " + meshDecimal(stride - size) +
                        "). Defaulting to the clamped maximum buffer possible.");
                attribute._offset = stride - size;
                _inputLayout.setAttribute(attribute, index);
            }
        }
    }

    void Mesh::_repairIndexCount()
    {
        const uint64_t available = getIndexBuffer().getSize();
        const uint32_t size = _getIndexByteSize();
        // A count of zero needs no index bytes, so there is nothing to repair.
        if (_indexCount == 0)
            return;
        if (available == 0)
        {
            logMesh(qvMemory::String("Mesh '") + getResourceName() + "' has an index count of " +
                    meshDecimal(_indexCount) + " but no buffer linked. Resetting index count to 0.");
            _indexCount = 0;
            return;
        }
        // Computed in 64 bits: 1073741824 indices of 4 bytes need 4294967296 bytes, which would
        // wrap to 0 in 32 bits and pass the test.
        const uint64_t needed = uint64_t(_indexCount) * size;
        if (available >= needed)
            return;
        logMesh(qvMemory::String("Index buffer of mesh '") + getResourceName() + "' needs to be at least " +
                meshDecimal(needed) + " bytes wide (" + meshDecimal(_indexCount) + " indices of " + meshDecimal(size) +
                " bytes). However, given buffer is " + meshDecimal(available) +
                " bytes wide. Clamping index count to maximum count possible from buffer size.");
        // The division drops an incomplete last index: 30 bytes of 4-byte indices give a count of
        // 7.
        _indexCount = static_cast<uint32_t>(available / size);
    }

    bool Mesh::_indicesWithinVertexCount() const
    {
        // Returns before the index buffer's pointer is used, so a mesh without indices passes.
        if (_indexCount == 0)
            return true;
        const unsigned char* bytes = getIndexBuffer().getData();
        uint32_t position = 0;
        uint32_t value = 0;
        // Formats other than the two named are read as 32-bit. The width read here has to match
        // _getIndexByteSize, by which the count was clamped, or the scan could run past the end of
        // the buffer.
        const bool outside =
            _indexFormat == UINT8    ? findIndexOutside<uint8_t>(bytes, _indexCount, _vertexCount, position, value)
            : _indexFormat == UINT16 ? findIndexOutside<uint16_t>(bytes, _indexCount, _vertexCount, position, value)
                                     : findIndexOutside<uint32_t>(bytes, _indexCount, _vertexCount, position, value);
        if (!outside)
            return true;
        logMesh(qvMemory::String("Index ") + meshDecimal(position) + " of mesh '" + getResourceName() +
                "' refers to vertex " + meshDecimal(value) + " while the mesh has " + meshDecimal(_vertexCount) +
                " vertices. Preventing load as the indices would read outside the vertex data.");
        return false;
    }
}
