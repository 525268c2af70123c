/*
 * Manages the life of a GL buffer object: creation and upload at load, CPU access through maps,
 * deletion at unload. map hands out a heap block, filled from GL when the request reads, and unmap
 * writes the block back unless the map was read-only. mapStore and unmapStore skip that block and
 * expose the driver's memory directly. The bind flags choose the GL target and the usage and
 * access flags the hint, so changing them on a loaded buffer takes another load to have full
 * effect.
 */
#include <QuenvarGraphics/gles/GlesBuffer.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesErrorChecker.h>

#include <cstdlib>

namespace qvGraphics::gles
{
    namespace
    {
        void logBuffer(const qvMemory::StringView& message) { LogManager::getInstanceRef().log(message, "GlesBuffer"); }
    }

    GlesBuffer::GlesBuffer() = default;

    GlesBuffer::~GlesBuffer()
    {
        // The same two releases as unload. If a GL object exists, its context must be current
        // here.
        _freeMapping();
        _deleteGlBuffer();
    }

    GLenum GlesBuffer::getGlTarget() const
    {
        // Compared for equality, not tested as a bit: index use combined with shader resource use
        // ends up as GL_ARRAY_BUFFER.
        if (_bindFlags == BIND_INDEX_BUFFER)
            return GL_ELEMENT_ARRAY_BUFFER;
        if (_bindFlags == BIND_CONSTANT_BUFFER)
            return GL_UNIFORM_BUFFER;
        return GL_ARRAY_BUFFER;
    }

    GLenum GlesBuffer::getGlUsageHint() const
    {
        // Read access, alone or with write, selects the READ hints: USAGE_DYNAMIC with
        // CPU_ACCESS_READ_WRITE gives GL_DYNAMIC_READ.
        const bool drawn = _cpuAccess == CPU_ACCESS_NONE || _cpuAccess == CPU_ACCESS_WRITE;
        const bool read = _cpuAccess == CPU_ACCESS_READ || _cpuAccess == CPU_ACCESS_READ_WRITE;
        if (!drawn && !read)
            return GL_STATIC_DRAW;
        switch (_usage)
        {
        case USAGE_DEFAULT:
        case USAGE_IMMUTABLE:
            return read ? GL_STATIC_READ : GL_STATIC_DRAW;
        case USAGE_DYNAMIC:
            return read ? GL_DYNAMIC_READ : GL_DYNAMIC_DRAW;
        case USAGE_STAGING:
            return read ? GL_STREAM_READ : GL_STREAM_DRAW;
        default:
            return GL_STATIC_DRAW;
        }
    }

    void GlesBuffer::copyParams(const Buffer& other)
    {
        // Copies settings, not contents, and leaves _miscFlags as it was. The use flags are set
        // directly, without the reload _switchUsage would do, so load has to follow before the GL
        // store matches the new size.
        _elementByteSize = other.getElementByteSize();
        _elementCount = other.getElementCount();
        _shaderUse = other.getShaderUse();
        _computeUse = other.getComputeUse();
        _outputStreamUse = other.getOutputStreamUse();
        _usage = other.getUsage();
        _bindFlags = other.getBindFlags();
        _cpuAccess = other.getCpuAccessFlags();
    }

    bool GlesBuffer::load()
    {
        // Comes first so that a reload does not leak the old GL object. It also drops an open map,
        // and if the check below fails the buffer stays unloaded.
        unload();
        const qvMemory::BufferView<unsigned char> data =
            hasCpuData() ? _getCpuData() : qvMemory::BufferView<unsigned char>();
        if (!ResourceSettingsChecker::checkCreationSettings(_usage, _bindFlags, _cpuAccess,
                                                            hasCpuData() ? _cpuData : nullptr, getResourceName()))
            return false;
        GlFunctions& f = gl();
        const GLenum target = getGlTarget();
        const GLsizeiptr size = static_cast<GLsizeiptr>(getTotalByteSize());
        f.glGenBuffers(1, &_glName);
        // The binding is left in place afterwards. For an index buffer it also becomes part of the
        // vertex array object bound at the time.
        f.glBindBuffer(target, _glName);
        // CPU data shorter than the buffer is copied as far as it goes, never read past its end.
        const bool whole = data.getData() != nullptr && static_cast<GLsizeiptr>(data.getSize()) >= size;
        // With 100 bytes of data for a 256-byte buffer, this allocates 256 bytes without contents
        // and the next call fills the first 100; the other 156 stay undefined. Longer data is cut
        // at the buffer's size.
        f.glBufferData(target, size, whole ? data.getData() : nullptr, getGlUsageHint());
        if (!whole && data.getData() != nullptr && data.getSize() != 0)
            f.glBufferSubData(target, 0, static_cast<GLsizeiptr>(data.getSize()), data.getData());
        _loadState = LOADED;
        return true;
    }

    unsigned char* GlesBuffer::mapStore()
    {
        // Refused while unloaded, while the store is already mapped or while a block from map is
        // still open.
        if (_loadState == UNLOADED || _storeMapped || _mappedBlock != nullptr)
            return nullptr;
        GlFunctions& f = gl();
        f.glBindBuffer(getGlTarget(), _glName);
        void* mapped =
            f.glMapBufferRange(getGlTarget(), 0, static_cast<GLsizeiptr>(getTotalByteSize()), GL_MAP_WRITE_BIT);
        _storeMapped = mapped != nullptr;
        return static_cast<unsigned char*>(mapped);
    }

    bool GlesBuffer::unmapStore()
    {
        if (!_storeMapped)
            return false;
        // Cleared before the GL call, so the store counts as unmapped even when the driver reports
        // lost contents.
        _storeMapped = false;
        GlFunctions& f = gl();
        f.glBindBuffer(getGlTarget(), _glName);
        return f.glUnmapBuffer(getGlTarget()) == GL_TRUE;
    }

    void GlesBuffer::_deleteGlBuffer()
    {
        // Deleting the object ends its store's map.
        _storeMapped = false;
        if (_glName == 0)
            return;
        GlesErrorChecker::checkErrors("Deleting buffer - 1");
        gl().glDeleteBuffers(1, &_glName);
        _glName = 0;
    }

    void GlesBuffer::_freeMapping()
    {
        // Freeing null does nothing, so this may run without an open map. Pending writes are
        // discarded; unmap uploads them before calling it.
        std::free(_mappedBlock);
        _mappedBlock = nullptr;
        _mapType = MAP_READ;
        _mapIndex = 0;
    }

    void GlesBuffer::unload()
    {
        _freeMapping();
        _deleteGlBuffer();
        _loadState = UNLOADED;
    }

    MapResult GlesBuffer::map(const MapRequestDescriptor& request)
    {
        if (_loadState == UNLOADED)
        {
            logBuffer(qvMemory::String("Cannot map an uninitialized buffer. [") + getResourceName() + "]");
            return MapResult();
        }
        if (_mappedBlock != nullptr)
        {
            logBuffer(qvMemory::String("Buffer '") + getResourceName() +
                      "' is already mapped. Mapping it again before unmap is not supported. Aborting.");
            return MapResult();
        }
        if (!ResourceSettingsChecker::checkMapRequest(request, _usage, false, getResourceName()))
            return MapResult();
        const unsigned int size = getTotalByteSize();
        // Zeroed because a write-only map is not filled from GL, yet unmap uploads the whole
        // block: bytes the caller leaves alone become zero in the buffer. At least one byte is
        // requested, so null means failure even for an empty buffer.
        _mappedBlock = static_cast<unsigned char*>(std::calloc(size != 0 ? size : 1, 1));
        if (_mappedBlock == nullptr)
            return MapResult();
        _mapType = request._type;
        _mapIndex = request._arrayIndex;
        if (request._type == MAP_READ || request._type == MAP_READ_WRITE)
        {
            GlFunctions& f = gl();
            f.glBindBuffer(getGlTarget(), _glName);
            f.glGetBufferSubData(getGlTarget(), 0, static_cast<GLsizeiptr>(size), _mappedBlock);
        }
        MapResult result;
        result._data = _mappedBlock;
        // A buffer is one row and one slice, so both pitches are its full size.
        result._rowPitch = size;
        result._depthPitch = size;
        return result;
    }

    void GlesBuffer::unmap(const UnmapRequestDescriptor&)
    {
        if (_mappedBlock == nullptr)
            return;
        // The type remembered by map decides, not the request passed in. The upload covers the
        // whole buffer, however little was changed.
        if (_mapType != MAP_READ)
        {
            GlFunctions& f = gl();
            f.glBindBuffer(getGlTarget(), _glName);
            f.glBufferSubData(getGlTarget(), 0, static_cast<GLsizeiptr>(getTotalByteSize()), _mappedBlock);
        }
        _freeMapping();
    }

    void GlesBuffer::_switchUsage(bool& current, bool value, BUFFER_BIND_FLAG flag, const char* what)
    {
        // An unchanged setting returns here, which spares a loaded buffer a needless reload.
        if (current == value)
            return;
        current = value;
        // Updated before the reload because load derives the GL target from these flags.
        _bindFlags = static_cast<BUFFER_BIND_FLAG>(value ? (_bindFlags | flag) : (_bindFlags & ~flag));
        if (_loadState == READY_FOR_RENDERING || _loadState == LOADED)
        {
            logBuffer(qvMemory::String(what) +
                      " usage preparation : Buffer is loaded and is not well set. Reloading it, data may be lost.");
            // Refills the new object from the CPU data, so contents written through a map since
            // the last load are gone.
            load();
        }
    }

    void GlesBuffer::prepareForShaderResourceUsage(bool value)
    {
        // Passes the matching flag by reference, so _switchUsage updates that member together with
        // the bind flags.
        _switchUsage(_shaderUse, value, BIND_SHADER_RESOURCE, "Shader resource");
    }
    void GlesBuffer::prepareForComputeResourceUsage(bool value)
    {
        _switchUsage(_computeUse, value, BIND_UNORDERED_ACCESS, "Compute resource");
    }
    void GlesBuffer::prepareForOutputStreamUsage(bool value)
    {
        _switchUsage(_outputStreamUse, value, BIND_STREAM_OUTPUT, "Stream Output resource");
    }
}
