/*
 * Supplies the GL-specific constant buffers and instance slots of a shader and records its
 * pass-data bindings. feedPassData() fills and uploads constant buffers at once, while the binding
 * itself is only queued, so the upload is already issued when the command list runs.
 */
#include <QuenvarGraphics/gles/GlesShader.h>

#include <QuenvarGraphics/gles/GlesConstantBuffer.h>
#include <QuenvarGraphics/gles/GlesMemorySlots.h>
#include <QuenvarGraphics/gles/GlesSampler.h>

namespace qvGraphics::gles
{
    // The feeder's constructor only stores the reference and calls nothing on the unfinished
    // shader.
    GlesShader::GlesShader() : _dataFeeder(*this) {}

    GlesShader::~GlesShader() = default;

    ConstantBuffer* GlesShader::_createConstantBuffer()
    {
        return new GlesConstantBuffer();
    }

    ShaderInstanceMemorySlot* GlesShader::_createInstanceMemorySlot()
    {
        return new GlesShaderInstanceMemorySlot();
    }

    void GlesShader::feedPassData(GlesCommandList& commands)
    {
        // Each loop here runs until its getter returns null, so no count is needed.
        for (unsigned int i = 0; const ShaderBoundResourceDesc<ConstantBuffer>* binding = getConstantBufferPerIndex(i);
             ++i)
        {
            GlesConstantBuffer* buffer = static_cast<GlesConstantBuffer*>(binding->_resource);
            buffer->prepareGpuBuffer();
            buffer->writeAndUpload();
            commands.push_back(std::make_unique<GlesConstantBufferCommand>(binding->_slot, buffer->getGpuBuffer()));
        }
        for (unsigned int i = 0; const ShaderBoundResourceDesc<ShaderResource>* binding = getTexturePerIndex(i); ++i)
            commands.push_back(std::make_unique<GlesShaderResourceCommand>(binding->_resource, binding->_slot));
        for (unsigned int i = 0; const ShaderBoundResourceDesc<Sampler>* binding = getSamplerPerIndex(i); ++i)
            commands.push_back(std::make_unique<GlesSamplerCommand>(static_cast<const GlesSampler*>(binding->_resource),
                                                                    binding->_slot));
    }
}
