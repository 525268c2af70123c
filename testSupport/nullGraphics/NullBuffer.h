/*
 * Settings are stored as given until backEndLoad() turns the shader, compute and stream-output
 * uses into bind and misc flags, has the settings checker judge the result and only then fills gpu
 * with the buffer's bytes. map() and unmap() go on to gpu, which holds the mapped state and writes
 * the journal. Changing a setting after a load does not redo the check.
 */
#pragma once

#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>

#include <testSupport/nullGraphics/NullGpuMemory.h>
#include <testSupport/nullGraphics/NullResources.h>

#include <cstring>

namespace qvTestSupport
{
    // A buffer whose API description is plain fields, completed at load from the uses as a back-end does.
    class NullBuffer : public NullLoadable<qvGraphics::Buffer>
    {
    public:
        qvGraphics::BUFFER_USAGE getUsage() const override { return usage; }
        qvGraphics::BUFFER_BIND_FLAG getBindFlags() const override { return bind; }
        qvGraphics::BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const override { return cpuAccess; }
        qvGraphics::RESOURCE_MISC_FLAG getMiscFlags() const override { return misc; }
        void setUsage(qvGraphics::BUFFER_USAGE value) override { usage = value; }
        void setBindFlags(qvGraphics::BUFFER_BIND_FLAG value) override { bind = value; }
        void setCpuAccessFlags(qvGraphics::BUFFER_CPU_ACCESS_FLAG value) override { cpuAccess = value; }
        void setMiscFlags(qvGraphics::RESOURCE_MISC_FLAG value) override { misc = value; }
        // The array index serves as the subresource index; a load creates a single subresource, so
        // anything but 0 is refused. The false says that this is not a texture.
        qvGraphics::MapResult map(const qvGraphics::MapRequestDescriptor& request) override
        {
            return gpu.map(request, request._arrayIndex, usage, cpuAccess, false, getResourceName(), qvGraphics::UNKNOWN_FORMAT);
        }
        void unmap(const qvGraphics::UnmapRequestDescriptor&) override { gpu.unmap(getResourceName()); }
        void copyFrom(qvGraphics::Buffer*, const qvGraphics::ResourceGpuCopyDescriptor&) override {}

        qvMemory::BufferView<unsigned char> cpuData() const { return _getCpuData(); }
        bool cpuDataIsView() const { return _getCpuDataIsView(); }

        qvGraphics::BUFFER_USAGE usage = qvGraphics::USAGE_DEFAULT;
        qvGraphics::BUFFER_BIND_FLAG bind = qvGraphics::BIND_NONE;
        qvGraphics::BUFFER_CPU_ACCESS_FLAG cpuAccess = qvGraphics::CPU_ACCESS_NONE;
        qvGraphics::RESOURCE_MISC_FLAG misc = qvGraphics::RESOURCE_MISC_NONE;
        NullGpuMemory gpu;

    protected:
        bool backEndLoad() override
        {
            // Flags are added to what the test set, so loading twice gives the same result, but a
            // use turned off in between leaves its bit in place.
            unsigned int flags = bind;
            if (_shaderUse)
                flags |= qvGraphics::BIND_SHADER_RESOURCE;
            if (_computeUse)
                flags |= qvGraphics::BIND_UNORDERED_ACCESS;
            if (_outputStreamUse)
                flags |= qvGraphics::BIND_STREAM_OUTPUT;
            if (_shaderUse || _computeUse)
                misc = static_cast<qvGraphics::RESOURCE_MISC_FLAG>(misc | qvGraphics::RESOURCE_MISC_BUFFER_STRUCTURED);
            bind = static_cast<qvGraphics::BUFFER_BIND_FLAG>(flags);
            const void* data = hasCpuData() ? static_cast<const void*>(_getCpuData().getData()) : nullptr;
            // The check comes after the flags are completed, so that it sees the final
            // combination, and before gpu is touched, so a refusal leaves the earlier contents as
            // they were.
            if (!qvGraphics::ResourceSettingsChecker::checkCreationSettings(usage, bind, cpuAccess, data, getResourceName()))
                return false;
            gpu.subresources.assign(1, NullGpuMemory::Subresource());
            std::vector<unsigned char>& bytes = gpu.subresources[0].bytes;
            // A buffer of size zero still gets one byte, so that a successful map never returns a
            // null pointer.
            bytes.assign(getTotalByteSize() > 0 ? getTotalByteSize() : 1, 0);
            // Copies no more than both sides hold: 12 bytes of CPU data in a 16-byte buffer leave
            // the last 4 at zero, and longer data is cut.
            if (hasCpuData() && _getCpuData().getSize() != 0)
                std::memcpy(bytes.data(), _getCpuData().getData(), std::min(bytes.size(), _getCpuData().getSize()));
            return true;
        }
    };
}
