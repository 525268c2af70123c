/*
 * Keeps a constant buffer's GPU copy in step with its memory slots. Preparation must come first,
 * because it creates the buffer at the slots' total size; the update then maps that buffer and has
 * each slot write its value in list order. The dirty layout flag decides whether preparation does
 * anything.
 */
#include <QuenvarGraphics/dx11/Dx11ConstantBuffer.h>

#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/portable/Dx11MemorySlots.h>

namespace qvGraphics
{
    namespace dx11
    {
        Dx11ConstantBuffer::~Dx11ConstantBuffer() = default;

        ShaderPassMemorySlot* Dx11ConstantBuffer::_createPassMemorySlot() { return new Dx11ShaderPassMemorySlot(); }

        void Dx11ConstantBuffer::_prepareGpuBuffer()
        {
            if (!getLayoutDirty())
                return;
            if (!_gpuBuffer)
            {
                _gpuBuffer = std::make_unique<Dx11Buffer>();
                _gpuBuffer->setResourceName("qv_ConstantBuffer");
            }
            _gpuBuffer->unload();
            if (getPassMemorySlotCount() == 0)
                return;
            const unsigned int size = getDataSize();
            _gpuBuffer->setUsage(USAGE_DYNAMIC);
            _gpuBuffer->setBindFlags(BIND_CONSTANT_BUFFER);
            _gpuBuffer->setCpuAccessFlags(CPU_ACCESS_WRITE);
            _gpuBuffer->setMiscFlags(RESOURCE_MISC_NONE);
            _gpuBuffer->setElementByteSize(size);
            _gpuBuffer->setElementCount(1);
            // Slots that add up to zero bytes skip the load, yet the layout still counts as
            // handled.
            if (size != 0 && !_gpuBuffer->load())
                logDx11("Constant buffer creation failure.", "Dx11ConstantBuffer");
            // A failed creation is tried again at the next change, not at every frame.
            setLayoutDirty(false);
        }

        void Dx11ConstantBuffer::updateData()
        {
            if (!_gpuBuffer || _gpuBuffer->getLoadState() == UNLOADED || _gpuBuffer->getLoadState() == LOADING)
                return;
            // Discarding gives up the old contents, so every slot has to be written again, changed
            // or not.
            const MapResult mapped = _gpuBuffer->map(MapRequestDescriptor(MAP_WRITE_DISCARD, 0));
            if (mapped._data == nullptr)
                return;
            unsigned char* destination = mapped._data;
            for (unsigned int i = 0; i < getPassMemorySlotCount(); ++i)
            {
                ShaderPassMemorySlot* slot = getPassMemorySlotReadOnly(i);
                writePassSlotData(*slot, destination);
                // Slots lie back to back: after sizes of 64 and 16 bytes, the third starts at byte
                // 80.
                destination += slot->getDataSize();
            }
            _gpuBuffer->unmap(UnmapRequestDescriptor());
        }
    }
}
