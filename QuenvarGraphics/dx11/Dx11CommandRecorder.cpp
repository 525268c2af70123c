/*
 * Each binding a shader makes becomes one command at the end of the recorder's list, and the
 * device context is not touched until that list runs. Recording order is therefore execution
 * order.
 */
#include <QuenvarGraphics/dx11/Dx11CommandRecorder.h>

#include <QuenvarGraphics/dx11/Dx11BindingCommands.h>
#include <QuenvarGraphics/dx11/Dx11InputCommands.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>

namespace qvGraphics
{
    namespace dx11
    {
        void Dx11CommandRecorder::recordConstantBuffer(SHADER_TYPE stage, unsigned int slot, Dx11Buffer* buffer)
        {
            _commands.add<Dx11ConstantBufferCommand>(stage, slot, 1, buffer);
        }

        void Dx11CommandRecorder::recordShaderResource(SHADER_TYPE stage, unsigned int slot, ShaderResource* resource)
        {
            _commands.add<Dx11ShaderResourceCommand>(stage, slot, resource);
        }

        void Dx11CommandRecorder::recordSampler(SHADER_TYPE stage, unsigned int slot, Sampler* sampler)
        {
            // The downcast is unchecked: the sampler must be this back-end's own class.
            _commands.add<Dx11ChangeSamplerCommand>(static_cast<Dx11Sampler*>(sampler), stage, slot);
        }

        void Dx11CommandRecorder::recordInstanceBuffer(Dx11Buffer* buffer, unsigned int stride, unsigned int offset)
        {
            // The command keeps the raw pointer and reads the API buffer when it runs, so the
            // buffer must outlive that run.
            _commands.add<Dx11InstanceBufferCommand>(buffer, stride, offset);
        }
    }
}
