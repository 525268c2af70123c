#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/Resource.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

namespace qvGraphics
{
    // The data a buffer is created from: the caller's memory as a view, or bytes the buffer owns.
    struct BufferCpuData
    {
        qvMemory::Buffer _ownedData;
        qvMemory::BufferView<unsigned char> _view;
        bool _isView = false;
    };

    // A GPU array of equally sized elements that shaders read, compute shaders write or stream output
    // fills. The API description (usage and flags), creation, mapping and copies belong to the back-end.
    class QV_GRAPHICS_API Buffer : public ShaderResource, public qvExport::Exportable
    {
    public:
        Buffer();
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        ~Buffer() override;

        virtual BUFFER_USAGE getUsage() const = 0;
        virtual BUFFER_BIND_FLAG getBindFlags() const = 0;
        virtual BUFFER_CPU_ACCESS_FLAG getCpuAccessFlags() const = 0;
        virtual RESOURCE_MISC_FLAG getMiscFlags() const = 0;
        virtual void freeCpuData();
        virtual void setElementByteSize(unsigned int size) { _elementByteSize = size; }
        virtual void setElementCount(unsigned int count) { _elementCount = count; }
        // Sizes and uses; back-ends also copy their API description. Never the CPU data or the name.
        virtual void copyParams(const Buffer& other);
        virtual void setUsage(BUFFER_USAGE usage) = 0;
        virtual void setBindFlags(BUFFER_BIND_FLAG flags) = 0;
        virtual void setCpuAccessFlags(BUFFER_CPU_ACCESS_FLAG flags) = 0;
        virtual void setMiscFlags(RESOURCE_MISC_FLAG flags) = 0;
        // The request's array index is the API subresource (0).
        virtual MapResult map(const MapRequestDescriptor& request) = 0;
        virtual void unmap(const UnmapRequestDescriptor& request) = 0;
        virtual void copyFrom(Buffer* source, const ResourceGpuCopyDescriptor& descriptor) = 0;
        virtual void prepareForShaderResourceUsage(bool value) { _shaderUse = value; }
        virtual void prepareForComputeResourceUsage(bool value) { _computeUse = value; }
        virtual void prepareForOutputStreamUsage(bool value) { _outputStreamUse = value; }

        unsigned int getElementByteSize() const { return _elementByteSize; }
        unsigned int getElementCount() const { return _elementCount; }
        unsigned int getTotalByteSize() const { return _elementCount * _elementByteSize; }
        bool getShaderUse() const { return _shaderUse; }
        bool getComputeUse() const { return _computeUse; }
        bool getOutputStreamUse() const { return _outputStreamUse; }
        bool hasCpuData() const { return _cpuData != nullptr; }

        // Borrowed: the caller keeps the memory alive until the buffer is loaded or the data freed.
        void setCpuData(const qvMemory::BufferView<unsigned char>& data);
        void setCpuDataCopy(const qvMemory::BufferView<unsigned char>& data);
        void setCpuDataForward(qvMemory::Buffer&& data);

        // Uses are written only when set; API flags and CPU data are not written.
        void exportClassToTree(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;

    protected:
        // For the back-ends, while CPU data exists.
        qvMemory::BufferView<unsigned char> _getCpuData() const;
        bool _getCpuDataIsView() const { return _cpuData->_isView; }
        qvMemory::Buffer _getCpuDataTransfer() { return std::move(_cpuData->_ownedData); }

        BufferCpuData* _cpuData = nullptr;
        unsigned int _elementByteSize = 0;
        unsigned int _elementCount = 0;
        bool _computeUse = false;
        bool _shaderUse = false;
        bool _outputStreamUse = false;

    private:
        BufferCpuData& _makeCpuData();
    };
}
