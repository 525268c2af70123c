#pragma once

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/gles/GlesCommands.h>
#include <QuenvarGraphics/gles/GlesShaderDataFeeder.h>

namespace qvGraphics::gles
{
    // A shader's pass data becomes uniform buffers and texture and sampler bindings; its per-instance data
    // is packed by its data feeder into instance vertex buffers for instanced draws.
    class QV_GRAPHICS_API GlesShader : public Shader
    {
    public:
        GlesShader();
        ~GlesShader() override;

        // Refreshes and uploads every constant buffer, then appends the constant-buffer, texture and sampler
        // binding commands in binding order. Register spaces play no part in GL.
        void feedPassData(GlesCommandList& commands);
        // Uploads the last instance block and rewinds the feeder.
        void flushInstanceData() { _dataFeeder.flush(); }

        GlesShaderDataFeeder& getDataFeeder() { return _dataFeeder; }
        const GlesShaderDataFeeder& getDataFeeder() const { return _dataFeeder; }

    protected:
        ConstantBuffer* _createConstantBuffer() override;
        ShaderInstanceMemorySlot* _createInstanceMemorySlot() override;

    private:
        GlesShaderDataFeeder _dataFeeder;
    };
}
