#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

namespace qvGraphics
{
    namespace dx11
    {
        // One object bound at a register of one programmable stage of the context, through that stage's own
        // call (VSSetConstantBuffers, PSSetSamplers, ...). Stages past compute bind nothing.
        QV_GRAPHICS_API void bindStageConstantBuffer(ID3D11DeviceContext* context, SHADER_TYPE stage, UINT slot, ID3D11Buffer* buffer);
        QV_GRAPHICS_API void bindStageResourceView(ID3D11DeviceContext* context, SHADER_TYPE stage, UINT slot,
                                                   ID3D11ShaderResourceView* view);
        QV_GRAPHICS_API void bindStageSampler(ID3D11DeviceContext* context, SHADER_TYPE stage, UINT slot, ID3D11SamplerState* sampler);
    }
}
