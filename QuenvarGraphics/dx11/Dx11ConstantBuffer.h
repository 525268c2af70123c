#pragma once

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/dx11/Dx11Buffer.h>

#include <memory>

namespace qvGraphics
{
    namespace dx11
    {
        // One dynamic GPU buffer per constant buffer, rebuilt when the slot list changed and rewritten whole
        // from the slots each time its shader is prepared for drawing.
        class QV_GRAPHICS_API Dx11ConstantBuffer : public ConstantBuffer
        {
        public:
            Dx11ConstantBuffer() = default;
            ~Dx11ConstantBuffer() override;

            // Rebuilds the GPU buffer at the slots' total size when the layout changed; a buffer without slots
            // stays unloaded and its layout dirty until slots come.
            void _prepareGpuBuffer();
            // Writes every slot's current value; nothing while the GPU buffer is not loaded.
            void updateData();

            // Null until the first preparation.
            Dx11Buffer* getGpuBuffer() const { return _gpuBuffer.get(); }

        protected:
            ShaderPassMemorySlot* _createPassMemorySlot() override;

        private:
            std::unique_ptr<Dx11Buffer> _gpuBuffer;
        };
    }
}
