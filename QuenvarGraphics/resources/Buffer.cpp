/*
 * Keeps the API-independent half of a GPU buffer: its element sizes, its uses and the CPU bytes it
 * is created from. The three setters put either a borrowed view or owned bytes into one lazily
 * allocated holder, and back-ends read it through a single accessor. Export and import carry the
 * sizes and uses through a declaration tree.
 */
#include <QuenvarGraphics/resources/Buffer.h>

#include <climits>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>

namespace qvGraphics
{
    Buffer::Buffer() { _resourceType = BUFFER; }

    // The qualified call names this class's version outright: a back-end's override can't run
    // here, as its part of the object is already destroyed.
    Buffer::~Buffer() { Buffer::freeCpuData(); }

    void Buffer::freeCpuData()
    {
        delete _cpuData;
        // The null makes a second call harmless and turns hasCpuData() false.
        _cpuData = nullptr;
    }

    void Buffer::copyParams(const Buffer& other)
    {
        _elementByteSize = other._elementByteSize;
        _elementCount = other._elementCount;
        _computeUse = other._computeUse;
        _shaderUse = other._shaderUse;
        _outputStreamUse = other._outputStreamUse;
    }

    BufferCpuData& Buffer::_makeCpuData()
    {
        if (_cpuData == nullptr)
            _cpuData = new BufferCpuData();
        return *_cpuData;
    }

    void Buffer::setCpuData(const qvMemory::BufferView<unsigned char>& data)
    {
        BufferCpuData& cpuData = _makeCpuData();
        // Bytes owned from an earlier call are dropped, so only one of the two sources is ever
        // filled.
        cpuData._ownedData.clear();
        cpuData._view = data;
        cpuData._isView = true;
    }

    void Buffer::setCpuDataCopy(const qvMemory::BufferView<unsigned char>& data)
    {
        BufferCpuData& cpuData = _makeCpuData();
        cpuData._ownedData = qvMemory::Buffer(data.getData(), data.getSize());
        // The old view is reset because it may point into memory its owner has since released.
        cpuData._view = qvMemory::BufferView<unsigned char>();
        cpuData._isView = false;
    }

    void Buffer::setCpuDataForward(qvMemory::Buffer&& data)
    {
        BufferCpuData& cpuData = _makeCpuData();
        cpuData._ownedData = std::move(data);
        cpuData._view = qvMemory::BufferView<unsigned char>();
        cpuData._isView = false;
    }

    // Dereferences the holder unchecked, so call it only while hasCpuData() is true. The view is
    // valid until the data is replaced or freed, and for borrowed data only as long as the
    // caller's memory lives.
    qvMemory::BufferView<unsigned char> Buffer::_getCpuData() const
    {
        if (_cpuData->_isView)
            return _cpuData->_view;
        return qvMemory::BufferView<unsigned char>(_cpuData->_ownedData.getData(), _cpuData->_ownedData.getSize());
    }

    void Buffer::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(getResourceName());
        node->addMember("elementByteSize")->setAsInt(static_cast<int>(_elementByteSize));
        node->addMember("elementCount")->setAsInt(static_cast<int>(_elementCount));
        if (_computeUse)
            node->addMember("computeUse")->setAsBool(true);
        if (_shaderUse)
            node->addMember("shaderUse")->setAsBool(true);
        if (_outputStreamUse)
            node->addMember("outputStreamUse")->setAsBool(true);
    }

    // Goes through the virtual setters so that back-ends can react to each value. A member that is
    // absent or refused leaves the current value alone.
    void Buffer::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        // A negative size would reach the back-end as a huge one.
        unsigned int size = 0;
        // INT_MAX is the upper bound because export writes the sizes as int.
        if (sizeMember(node, "elementByteSize", 0, INT_MAX, size))
            setElementByteSize(size);
        if (sizeMember(node, "elementCount", 0, INT_MAX, size))
            setElementCount(size);
        if (qvExport::Node* member = boolMember(node, "computeUse"))
            prepareForComputeResourceUsage(member->getValueAsBool());
        if (qvExport::Node* member = boolMember(node, "shaderUse"))
            prepareForShaderResourceUsage(member->getValueAsBool());
        if (qvExport::Node* member = boolMember(node, "outputStreamUse"))
            prepareForOutputStreamUsage(member->getValueAsBool());
    }
}
