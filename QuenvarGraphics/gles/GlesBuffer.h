#pragma once

#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/gles/GlTypes.h>

namespace qvGraphics::gles
{
    // One GL buffer object filled from the CPU data at load; maps go through a CPU copy of the whole buffer.
    class QV_GRAPHICS_API GlesBuffer : public Buffer
    {
    public:
        GlesBuffer();
        ~GlesBuffer() override;

        bool load() override;
        void unload() override;

        BUFFER_USAGE getUsage() const override { return _usage; }
        BUFFER_BIND_FLAG getBindFlags() const override { return _bindFlags; }
        BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const override { return _cpuAccess; }
        RESOURCE_MISC_FLAG getMiscFlags() const override { return _miscFlags; }
        void copyParams(const Buffer& other) override;
        void setUsage(BUFFER_USAGE usage) override { _usage = usage; }
        void setBindFlags(BUFFER_BIND_FLAG flags) override { _bindFlags = flags; }
        void setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags) override { _cpuAccess = flags; }
        void setMiscFlags(RESOURCE_MISC_FLAG flags) override { _miscFlags = flags; }
        MapResult map(const MapRequestDescriptor& request) override;
        void unmap(const UnmapRequestDescriptor& request) override;
        void copyFrom(Buffer*, const ResourceGpuCopyDescriptor&) override {}
        void prepareForShaderResourceUsage(bool value) override;
        void prepareForComputeResourceUsage(bool value) override;
        void prepareForOutputStreamUsage(bool value) override;

        // The loaded object's own store, mapped for writing it whole without a CPU copy in between; null when
        // the driver refuses. A store mapped so is not drawn from until unmapStore, on the context's thread.
        unsigned char* mapStore();
        // False when the driver lost what was written, the store's bytes being undefined then.
        bool unmapStore();

        GLuint getGlName() const { return _glName; }
        // The bytes the next load uploads; empty without CPU data.
        qvMemory::BufferView<unsigned char> getCpuDataView() const
        {
            return hasCpuData() ? _getCpuData() : qvMemory::BufferView<unsigned char>();
        }
        // By the exact bind flags: index and constant buffers have targets of their own, everything else is an array buffer.
        GLenum getGlTarget() const;
        GLenum getGlUsageHint() const;

    private:
        void _deleteGlBuffer();
        void _freeMapping();
        void _switchUsage(bool& current, bool value, BUFFER_BIND_FLAG flag, const char* what);

        unsigned char* _mappedBlock = nullptr;
        unsigned int _mapIndex = 0;
        MAP _mapType = MAP_READ;
        GLuint _glName = 0;
        bool _storeMapped = false;
        BUFFER_USAGE _usage = USAGE_DEFAULT;
        BUFFER_BIND_FLAG _bindFlags = BIND_SHADER_RESOURCE;
        BUFFER_CPU_ACCESS_FLAG _cpuAccess = CPU_ACCESS_NONE;
        RESOURCE_MISC_FLAG _miscFlags = RESOURCE_MISC_NONE;
    };
}
