/*
 * Carries out recorded bindings when a command list runs. The commands hold plain pointers and
 * follow them only at execution, so the objects must outlive the list, and a buffer reloaded after
 * recording is bound with its new API buffer.
 */
#include <QuenvarGraphics/dx11/Dx11BindingCommands.h>

#include <QuenvarGraphics/dx11/Dx11Buffer.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>
#include <QuenvarGraphics/dx11/Dx11StageBindings.h>

namespace qvGraphics
{
    namespace dx11
    {
        void Dx11ConstantBufferCommand::execute()
        {
            // A null pointer leaves the slot as it was; it does not unbind it.
            if (gpuBuffer != nullptr)
                bindStageConstantBuffer(currentContext(), stage, slot, gpuBuffer->getApiBuffer());
        }

        void Dx11ShaderResourceCommand::execute()
        {
            if (resource != nullptr)
                bindShaderResource(stage, slot, resource);
        }

        void Dx11ChangeSamplerCommand::execute()
        {
            if (sampler != nullptr)
                bindStageSampler(currentContext(), stage, slot, sampler->getSamplerState());
        }
    }
}
