#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Sampler;
    class ShaderResource;

    namespace dx11
    {
        class Dx11Buffer;

        // Receives, in order, what a shader binds for drawing; the render queue turns each call into a command
        // executed after the bake.
        class QV_GRAPHICS_API Dx11BindingRecorder
        {
        public:
            virtual ~Dx11BindingRecorder() = default;

            virtual void recordConstantBuffer(SHADER_TYPE stage, unsigned int slot, Dx11Buffer* buffer) = 0;
            virtual void recordShaderResource(SHADER_TYPE stage, unsigned int slot, ShaderResource* resource) = 0;
            virtual void recordSampler(SHADER_TYPE stage, unsigned int slot, Sampler* sampler) = 0;
            // The instance data that the following draws read at input slot 0.
            virtual void recordInstanceBuffer(Dx11Buffer* buffer, unsigned int stride, unsigned int offset) = 0;
        };
    }
}
