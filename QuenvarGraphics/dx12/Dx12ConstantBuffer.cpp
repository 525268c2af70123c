/*
 * Gives each use of a constant buffer its own piece of the frame's constant memory and fills it
 * from the pass slots. The caller runs prepareAndWrite first, and then writeView only when a
 * descriptor table will copy the view.
 */
#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12CpuDescriptorHeaps.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/portable/Dx12MemorySlots.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Direct3D 12 requires both the address and the size of a constant-buffer view to be
            // multiples of this 256-byte value.
            constexpr uint32_t viewAlignment = D3D12_CONSTANT_BUFFER_DATA_PLACEMENT_ALIGNMENT;
        }

        Dx12ConstantBuffer::Dx12ConstantBuffer(const qvMemory::StringView& name) : _name(name)
        {
            _heap = createCpuDescriptorHeap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1);
            if (_heap == nullptr)
                LogManager::getInstanceRef().log("Constant buffer heap creation failure.", "Dx12ConstantBuffer");
        }

        Dx12ConstantBuffer::~Dx12ConstantBuffer()
        {
            if (_heap != nullptr)
                _heap->Release();
        }

        // prepareAndWrite casts every slot to this type without checking, so the override must
        // keep returning it.
        ShaderPassMemorySlot* Dx12ConstantBuffer::_createPassMemorySlot() { return new Dx12ShaderPassMemorySlot(); }

        void Dx12ConstantBuffer::prepare()
        {
            uint32_t size = getDataSize();
            if (size == 0)
                size = 1;
            // Rounds up to whole views: 260 bytes give (260 + 255) / 256 = 2, so 512, while the 1
            // byte standing in for an empty buffer gives 256.
            const uint32_t viewSize = (size + viewAlignment - 1) / viewAlignment * viewAlignment;
            _allocation = Dx12ConstantBufferPool::getInstanceRef().getCurrentPager()->allocate(viewSize);
            if (_allocation.cpuAddress == nullptr)
                return;
            _viewSize = viewSize;
        }

        void Dx12ConstantBuffer::writeView()
        {
            ID3D12Device* device = currentDx12Device();
            if (!hasCurrentView() || device == nullptr)
                return;
            D3D12_CONSTANT_BUFFER_VIEW_DESC view = {};
            view.BufferLocation = _allocation.gpuAddress;
            view.SizeInBytes = _viewSize;
            // The heap has a single descriptor, so each call overwrites the view of the use
            // before; a table has to copy it before the next call.
            device->CreateConstantBufferView(&view, cpuDescriptorAt(_heap, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 0));
            _viewedAddress = _allocation.gpuAddress;
        }

        void Dx12ConstantBuffer::prepareAndWrite()
        {
            prepare();
            if (_allocation.cpuAddress == nullptr)
                return;
            char* destination = static_cast<char*>(_allocation.cpuAddress);
            for (unsigned int i = 0; i < getPassMemorySlotCount(); ++i)
            {
                auto* slot = static_cast<Dx12ShaderPassMemorySlot*>(getPassMemorySlot(i));
                slot->writeData(destination);
                // Advances by the slot's own size with no padding: slots of 16 and 64 bytes start
                // at offsets 0 and 16.
                destination += slot->getDataSize();
            }
        }
    }
}
