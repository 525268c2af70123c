#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/dx11/Dx11BaseCommand.h>

namespace qvGraphics
{
    class ShaderResource;

    namespace dx11
    {
        class Dx11Buffer;
        class Dx11Sampler;

        // Binds a constant buffer's GPU buffer at a register of one stage; nothing without a buffer.
        class QV_GRAPHICS_API Dx11ConstantBufferCommand : public Dx11BaseCommand
        {
        public:
            Dx11ConstantBufferCommand(SHADER_TYPE stage, unsigned int slot, unsigned int count, Dx11Buffer* gpuBuffer)
            : stage(stage), slot(slot), count(count), gpuBuffer(gpuBuffer)
            {
            }
            void execute() override;

            SHADER_TYPE stage;
            unsigned int slot;
            // Always 1.
            unsigned int count;
            Dx11Buffer* gpuBuffer;
        };

        // Binds a texture's or a buffer's shader view at a register of one stage; nothing without a resource.
        class QV_GRAPHICS_API Dx11ShaderResourceCommand : public Dx11BaseCommand
        {
        public:
            Dx11ShaderResourceCommand(SHADER_TYPE stage, unsigned int slot, ShaderResource* resource)
            : stage(stage), slot(slot), resource(resource)
            {
            }
            void execute() override;

            SHADER_TYPE stage;
            unsigned int slot;
            ShaderResource* resource;
        };

        // Binds a sampler's state at a register of one stage; nothing without a sampler.
        class QV_GRAPHICS_API Dx11ChangeSamplerCommand : public Dx11BaseCommand
        {
        public:
            Dx11ChangeSamplerCommand(Dx11Sampler* sampler, SHADER_TYPE stage, unsigned int slot) : sampler(sampler), stage(stage), slot(slot) {}
            void execute() override;

            Dx11Sampler* sampler;
            SHADER_TYPE stage;
            unsigned int slot;
        };
    }
}
