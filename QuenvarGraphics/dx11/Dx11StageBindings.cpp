/*
 * Binds a constant buffer, a shader resource view or a sampler to one slot of one shader stage.
 * The three public functions differ only in the column of stageSetters they name; bind picks the
 * row by stage and makes the call on the given context. No state is kept here.
 */
#include <QuenvarGraphics/dx11/Dx11StageBindings.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // The set calls of the stages share this signature for a given object type, so one
            // alias can hold the call of any stage.
            template <class Object>
            using StageSetter = void (STDMETHODCALLTYPE ID3D11DeviceContext::*)(UINT, UINT, Object* const*);

            struct StageSetters
            {
                StageSetter<ID3D11Buffer> constantBuffers;
                StageSetter<ID3D11ShaderResourceView> resourceViews;
                StageSetter<ID3D11SamplerState> samplers;
            };

            // Indexed by SHADER_TYPE: vertex, hull, domain, geometry, pixel, compute.
            const StageSetters stageSetters[] = {
                {&ID3D11DeviceContext::VSSetConstantBuffers, &ID3D11DeviceContext::VSSetShaderResources, &ID3D11DeviceContext::VSSetSamplers},
                {&ID3D11DeviceContext::HSSetConstantBuffers, &ID3D11DeviceContext::HSSetShaderResources, &ID3D11DeviceContext::HSSetSamplers},
                {&ID3D11DeviceContext::DSSetConstantBuffers, &ID3D11DeviceContext::DSSetShaderResources, &ID3D11DeviceContext::DSSetSamplers},
                {&ID3D11DeviceContext::GSSetConstantBuffers, &ID3D11DeviceContext::GSSetShaderResources, &ID3D11DeviceContext::GSSetSamplers},
                {&ID3D11DeviceContext::PSSetConstantBuffers, &ID3D11DeviceContext::PSSetShaderResources, &ID3D11DeviceContext::PSSetSamplers},
                {&ID3D11DeviceContext::CSSetConstantBuffers, &ID3D11DeviceContext::CSSetShaderResources, &ID3D11DeviceContext::CSSetSamplers},
            };

            // The setter argument is a pointer to a field of StageSetters, and that field is
            // itself a pointer to a context method. Its type ties the object to the matching
            // column, so passing a sampler with the resource view column does not compile.
            template <class Object>
            void bind(ID3D11DeviceContext* context, SHADER_TYPE stage, UINT slot, Object* object, StageSetter<Object> StageSetters::*setter)
            {
                // The cast turns a negative stage into a huge number, so a single comparison
                // rejects both ends. With six rows, stage 5 is the last one that binds and stage 6
                // does nothing. A null object is still passed on, which clears the slot.
                if (static_cast<unsigned int>(stage) < sizeof(stageSetters) / sizeof(stageSetters[0]))
                    (context->*(stageSetters[stage].*setter))(slot, 1, &object);
            }
        }

        void bindStageConstantBuffer(ID3D11DeviceContext* context, SHADER_TYPE stage, UINT slot, ID3D11Buffer* buffer)
        {
            bind(context, stage, slot, buffer, &StageSetters::constantBuffers);
        }

        void bindStageResourceView(ID3D11DeviceContext* context, SHADER_TYPE stage, UINT slot, ID3D11ShaderResourceView* view)
        {
            bind(context, stage, slot, view, &StageSetters::resourceViews);
        }

        void bindStageSampler(ID3D11DeviceContext* context, SHADER_TYPE stage, UINT slot, ID3D11SamplerState* sampler)
        {
            bind(context, stage, slot, sampler, &StageSetters::samplers);
        }
    }
}
