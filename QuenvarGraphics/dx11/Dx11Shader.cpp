/*
 * Hands a shader's bound buffers, textures and samplers to Direct3D 11 by two routes. For drawing,
 * prepareForRendering runs first, then the bindings become recorder commands, one for each stage
 * of the program that reads the register. For compute, bindForCompute sets the bindings on the
 * immediate context at once, without consulting the program. Both routes need the constant data
 * refreshed before they read a constant buffer's GPU buffer. Bound objects are cast to this
 * back-end's classes unchecked, so they must have been created by it.
 */
#include <QuenvarGraphics/dx11/Dx11Shader.h>

#include <QuenvarGraphics/dx11/Dx11BindingRecorder.h>
#include <QuenvarGraphics/dx11/Dx11Buffer.h>
#include <QuenvarGraphics/dx11/Dx11ConstantBuffer.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Sampler.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>
#include <QuenvarGraphics/dx11/portable/Dx11MemorySlots.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            using SetShaderResources = void (STDMETHODCALLTYPE ID3D11DeviceContext::*)(UINT, UINT,
                                                                                         ID3D11ShaderResourceView* const*);

            // By SHADER_TYPE, vertex to compute.
            const SetShaderResources setShaderResourcesByStage[] = {
                &ID3D11DeviceContext::VSSetShaderResources, &ID3D11DeviceContext::HSSetShaderResources,
                &ID3D11DeviceContext::DSSetShaderResources, &ID3D11DeviceContext::GSSetShaderResources,
                &ID3D11DeviceContext::PSSetShaderResources, &ID3D11DeviceContext::CSSetShaderResources,
            };

            // The view shaders read, and whether the resource is of a kind that has one.
            bool shaderViewOf(ShaderResource* resource, ID3D11ShaderResourceView*& view)
            {
                // The caller gets two separate answers: false means leave the register alone,
                // while true with a null view means unbind it. A buffer whose shader-resource list
                // is empty gives the second.
                view = nullptr;
                if (resource == nullptr)
                    return false;
                switch (resource->getResourceTypeName())
                {
                case BUFFER:
                    view = static_cast<Dx11Buffer*>(resource)->getViews().getShaderResourceView(0);
                    return true;
                case TEXTURE:
                    view = static_cast<Dx11Texture*>(resource)->getShaderResourceView();
                    return true;
                default:
                    return false;
                }
            }

            Dx11ConstantBuffer* dx11ConstantBuffer(ConstantBuffer* buffer) { return static_cast<Dx11ConstantBuffer*>(buffer); }

            // Each binding of the list, with the stages of the program that read its register.
            template <class T, class Record>
            void recordForStages(const std::vector<ShaderBoundResourceDesc<T>>& bindings, const StageListsBySlot& stages,
                                 Record record)
            {
                for (const ShaderBoundResourceDesc<T>& binding : bindings)
                {
                    // A register that no stage reads produces no command. One read by two stages,
                    // say vertex and pixel, leads to two calls of record with the same binding.
                    const auto readers = stages.find(binding._slot);
                    if (readers == stages.end())
                        continue;
                    for (SHADER_TYPE stage : readers->second)
                        record(stage, binding);
                }
            }
        }

        void bindShaderResource(SHADER_TYPE stage, unsigned int slot, ShaderResource* resource)
        {
            ID3D11ShaderResourceView* view = nullptr;
            // A stage above COMPUTE_SHADER has no entry in the table and must not index it.
            if (!shaderViewOf(resource, view) || stage > COMPUTE_SHADER)
                return;
            (currentContext()->*setShaderResourcesByStage[stage])(slot, 1, &view);
        }

        Dx11Shader::Dx11Shader() : _feeder(*this) {}

        // This body runs before the members and the Shader base are destroyed, so the feeder can
        // still use the shader it was given.
        Dx11Shader::~Dx11Shader() { _feeder.releaseBuffers(); }

        ConstantBuffer* Dx11Shader::_createConstantBuffer() { return new Dx11ConstantBuffer(); }

        ShaderInstanceMemorySlot* Dx11Shader::_createInstanceMemorySlot() { return new Dx11ShaderInstanceMemorySlot(); }

        void Dx11Shader::setMaxInstancePerBuffer(unsigned int count)
        {
            // Returns before the base class is reached, so the earlier maximum, which the message
            // quotes, stays in force.
            if (count == 0)
            {
                logDx11(qvMemory::String("Shader '") + getResourceName() +
                            "' cannot take 0 instances per buffer: each buffer holds at least one instance. It keeps " +
                            decimal(getMaxInstancePerBuffer()) + ".",
                        "Dx11Shader");
                return;
            }
            Shader::setMaxInstancePerBuffer(count);
        }

        // Walks all constant-buffer bindings, whether or not the program reads their registers.
        // Each must hold a buffer, since the pointer is used directly.
        void Dx11Shader::_refreshConstantData()
        {
            for (const ShaderBoundResourceDesc<ConstantBuffer>& binding : getConstantBufferBindings())
            {
                Dx11ConstantBuffer* buffer = dx11ConstantBuffer(binding._resource);
                buffer->_prepareGpuBuffer();
                buffer->updateData();
            }
        }

        // The layout is refreshed before writing opens, so that instance values are written
        // against the current layout and not one about to be replaced.
        void Dx11Shader::prepareForRendering()
        {
            _refreshConstantData();
            _feeder.refreshLayout();
            _feeder.beginWriting();
        }

        void Dx11Shader::recordBindingCommands(Dx11BindingRecorder& recorder)
        {
            // Tested here as well as in the method called below, so that a shader without a
            // program does not write its constant data.
            if (getProgram() == nullptr)
                return;
            _refreshConstantData();
            recordPreparedBindingCommands(recorder);
        }

        void Dx11Shader::recordPreparedBindingCommands(Dx11BindingRecorder& recorder)
        {
            // Casting a null pointer gives null, so the test below still catches a shader without
            // a program.
            const Dx11Program* program = static_cast<const Dx11Program*>(getProgram());
            if (program == nullptr)
                return;
            recordForStages(getConstantBufferBindings(), program->getConstantBufferStages(),
                            [&recorder](SHADER_TYPE stage, const ShaderBoundResourceDesc<ConstantBuffer>& binding) {
                                // Takes the GPU buffer as the last refresh left it, which is why
                                // the constant data must be refreshed before this point.
                                recorder.recordConstantBuffer(stage, binding._slot,
                                                              dx11ConstantBuffer(binding._resource)->getGpuBuffer());
                            });
            recordForStages(getTextureBindings(), program->getTextureStages(),
                            [&recorder](SHADER_TYPE stage, const ShaderBoundResourceDesc<ShaderResource>& binding) {
                                // The resource itself is passed on, not its view, so no view is
                                // looked up here.
                                recorder.recordShaderResource(stage, binding._slot, binding._resource);
                            });
            recordForStages(getSamplerBindings(), program->getSamplerStages(),
                            [&recorder](SHADER_TYPE stage, const ShaderBoundResourceDesc<Sampler>& binding) {
                                recorder.recordSampler(stage, binding._slot, binding._resource);
                            });
        }

        // Only binds: the dispatch has to follow before other code rebinds the same compute
        // registers. Registers without a binding here keep what was set earlier.
        void Dx11Shader::bindForCompute()
        {
            ID3D11DeviceContext* context = currentContext();
            _refreshConstantData();
            for (const ShaderBoundResourceDesc<ConstantBuffer>& binding : getConstantBufferBindings())
            {
                Dx11Buffer* buffer = dx11ConstantBuffer(binding._resource)->getGpuBuffer();
                // Skipping leaves the register as it was; it does not clear it.
                if (buffer == nullptr)
                    continue;
                ID3D11Buffer* apiBuffer = buffer->getApiBuffer();
                context->CSSetConstantBuffers(binding._slot, 1, &apiBuffer);
            }
            for (const ShaderBoundResourceDesc<ShaderResource>& binding : getTextureBindings())
            {
                ID3D11ShaderResourceView* view = nullptr;
                if (shaderViewOf(binding._resource, view))
                    context->CSSetShaderResources(binding._slot, 1, &view);
            }
            for (const ShaderBoundResourceDesc<Sampler>& binding : getSamplerBindings())
            {
                // A sampler that is not loaded gives a null state, for which Direct3D uses its
                // default sampler state.
                ID3D11SamplerState* state = static_cast<Dx11Sampler*>(binding._resource)->getSamplerState();
                context->CSSetSamplers(binding._slot, 1, &state);
            }
            for (const ShaderBoundResourceDesc<Buffer>& binding : getUavBufferBindings())
            {
                Dx11Buffer* buffer = static_cast<Dx11Buffer*>(binding._resource);
                if (!buffer->isReadyForRendering())
                    continue;
                ID3D11UnorderedAccessView* view = buffer->getViews().getUnorderedAccessView();
                // The final null passes no initial counts, which matter only to views with an
                // append or counter flag.
                context->CSSetUnorderedAccessViews(binding._slot, 1, &view, nullptr);
            }
        }
    }
}
