#pragma once

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/gles/GlesBuffer.h>

#include <vector>

namespace qvGraphics::gles
{
    // A constant buffer as one GL uniform buffer, rewritten from its slots whenever its shader is drawn.
    class QV_GRAPHICS_API GlesConstantBuffer : public ConstantBuffer
    {
    public:
        GlesConstantBuffer();
        ~GlesConstantBuffer() override;

        // Rebuilds the GL buffer and the CPU block after the slot list changed.
        void prepareGpuBuffer();
        // Writes every slot into the CPU block and uploads it.
        void writeAndUpload();

        const GlesBuffer& getGpuBuffer() const { return _gpuBuffer; }
        const std::vector<unsigned char>& getCpuBlock() const { return _cpuBlock; }

    protected:
        ShaderPassMemorySlot* _createPassMemorySlot() override;

    private:
        GlesBuffer _gpuBuffer;
        std::vector<unsigned char> _cpuBlock;
    };
}
