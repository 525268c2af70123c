/*
 * Lets code that binds shader resources through the recorder interface defer that work: the
 * overrides turn calls into commands on a list supplied from outside.
 */
#pragma once

#include <QuenvarGraphics/dx11/Dx11BaseCommand.h>
#include <QuenvarGraphics/dx11/Dx11BindingRecorder.h>

namespace qvGraphics
{
    namespace dx11
    {
        // Appends a command for each binding a shader records, in order, to a list that runs later.
        class QV_GRAPHICS_API Dx11CommandRecorder : public Dx11BindingRecorder
        {
        public:
            // Only a reference is kept, so the list must outlive the recorder, and several
            // recorders may append to the same one.
            explicit Dx11CommandRecorder(Dx11CommandList& commands) : _commands(commands) {}

            void recordConstantBuffer(SHADER_TYPE stage, unsigned int slot, Dx11Buffer* buffer) override;
            void recordShaderResource(SHADER_TYPE stage, unsigned int slot, ShaderResource* resource) override;
            void recordSampler(SHADER_TYPE stage, unsigned int slot, Sampler* sampler) override;
            void recordInstanceBuffer(Dx11Buffer* buffer, unsigned int stride, unsigned int offset) override;

        private:
            Dx11CommandList& _commands;
        };
    }
}
