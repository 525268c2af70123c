#include <QuenvarGraphics/gles/GlesConstantBuffer.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesMemorySlots.h>

namespace qvGraphics::gles
{
    GlesConstantBuffer::GlesConstantBuffer()
    {
        _gpuBuffer.setResourceName("QV_GLES_CONSTANT_BUFFER");
    }

    GlesConstantBuffer::~GlesConstantBuffer() = default;

    ShaderPassMemorySlot* GlesConstantBuffer::_createPassMemorySlot()
    {
        return new GlesShaderPassMemorySlot();
    }

    void GlesConstantBuffer::prepareGpuBuffer()
    {
        const unsigned int size = getDataSize();
        // A slot that changed kind through a read-only pointer changes the size without marking the layout:
        // the block must never be smaller than what the slots write.
        if (!getLayoutDirty() && size == _cpuBlock.size())
            return;
        _gpuBuffer.unload();
        if (getPassMemorySlotCount() == 0)
        {
            _cpuBlock.clear();
            return;
        }
        _gpuBuffer.setElementByteSize(size);
        _gpuBuffer.setElementCount(1);
        if (size > 0 && !_gpuBuffer.load())
            LogManager::getInstanceRef().log("Constant buffer creation failure.", "GlesConstantBuffer");
        _cpuBlock.assign(size, 0);
        setLayoutDirty(false);
    }

    void GlesConstantBuffer::writeAndUpload()
    {
        unsigned char* out = _cpuBlock.data();
        for (unsigned int i = 0; i < getPassMemorySlotCount(); ++i)
        {
            GlesShaderPassMemorySlot* slot = static_cast<GlesShaderPassMemorySlot*>(getPassMemorySlotReadOnly(i));
            slot->writeData(out);
            out += slot->getDataSize();
        }
        // Without a GL object (no slot, or a failed creation) there is nothing to upload into.
        if (_gpuBuffer.getGlName() == 0)
            return;
        GlFunctions& f = gl();
        f.glBindBuffer(GL_UNIFORM_BUFFER, _gpuBuffer.getGlName());
        f.glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(_gpuBuffer.getElementByteSize()), _cpuBlock.data(),
                       GL_DYNAMIC_DRAW);
        f.glBindBuffer(GL_UNIFORM_BUFFER, 0);
    }
}
