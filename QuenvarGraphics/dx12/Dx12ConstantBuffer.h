#pragma once

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // The values of a constant buffer live in the frame's constant memory, written once per use of its
        // shader; the buffer keeps the view of the current values in a CPU-only heap of its own, which the
        // shader's tables copy. The view is written only for a use that copies it: a buffer bound as a root
        // view is read through its address alone, and making a view costs a device call each use.
        class QV_GRAPHICS_API Dx12ConstantBuffer : public ConstantBuffer
        {
        public:
            explicit Dx12ConstantBuffer(const qvMemory::StringView& name);
            ~Dx12ConstantBuffer() override;
            Dx12ConstantBuffer(const Dx12ConstantBuffer&) = delete;
            Dx12ConstantBuffer& operator=(const Dx12ConstantBuffer&) = delete;

            // Takes this frame's memory for the slots, in whole 256-byte views (one for a buffer without slots).
            // A refused allocation leaves a zero allocation and no current view: nothing is written through it
            // and its binding keeps the program's default.
            void prepare();
            // prepare, then every slot's value packed back to back from the start of the memory.
            void prepareAndWrite();
            // Writes the view of the current memory into the heap, for a table to copy; nothing without memory.
            void writeView();
            // The memory the heap's view describes: zero until a view is written, then the memory of the last
            // writeView, which may be a use before the current one.
            D3D12_GPU_VIRTUAL_ADDRESS getViewedAddress() const { return _viewedAddress; }

            // Whether this use's values have a view to bind.
            bool hasCurrentView() const { return _heap != nullptr && _allocation.cpuAddress != nullptr; }
            const Dx12ConstantBufferAllocation& getAllocation() const { return _allocation; }
            // Bytes of the current view: the slots' size raised to a multiple of 256.
            uint32_t getViewSize() const { return _viewSize; }
            // Null when the heap could not be made: the buffer then binds nothing of its own.
            ID3D12DescriptorHeap* getHeap() const { return _heap; }
            qvMemory::StringView getName() const { return _name; }

        protected:
            ShaderPassMemorySlot* _createPassMemorySlot() override;

        private:
            ID3D12DescriptorHeap* _heap = nullptr;
            Dx12ConstantBufferAllocation _allocation;
            uint32_t _viewSize = 0;
            D3D12_GPU_VIRTUAL_ADDRESS _viewedAddress = 0;
            qvMemory::String _name;
        };
    }
}
