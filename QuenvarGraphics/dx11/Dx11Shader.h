#pragma once

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/Dx11ShaderDataFeeder.h>

namespace qvGraphics
{
    namespace dx11
    {
        class Dx11BindingRecorder;

        // A program with its bindings on Direct3D 11: each bound object goes to every stage of the program
        // that reads its register, and per-instance values go through the feeder's vertex buffers.
        class QV_GRAPHICS_API Dx11Shader : public Shader
        {
        public:
            Dx11Shader();
            ~Dx11Shader() override;

            // 0 is refused with a log line: a buffer must hold at least one instance. A maximum above what the
            // instance buffers hold rebuilds them at the next preparation.
            void setMaxInstancePerBuffer(unsigned int count) override;

            // Once per render-queue execution, before the shader's first command: refreshes the constant data,
            // the instance layout, and opens the instance data for writing.
            void prepareForRendering();
            // Records the bindings of every register the program's stages read; none without a program.
            void recordBindingCommands(Dx11BindingRecorder& recorder);
            // The same without writing the constant data again, for a shader prepared in the recording at hand:
            // its commands run after the whole recording, so a second write would only replace the first.
            void recordPreparedBindingCommands(Dx11BindingRecorder& recorder);
            // Binds everything to the compute stage of the immediate context at once.
            void bindForCompute();

            Dx11ShaderDataFeeder& getFeeder() { return _feeder; }
            const std::vector<InstanceElement>& getInstanceElements() const { return _feeder.getInstanceElements(); }

        protected:
            ConstantBuffer* _createConstantBuffer() override;
            ShaderInstanceMemorySlot* _createInstanceMemorySlot() override;

        private:
            void _refreshConstantData();

            Dx11ShaderDataFeeder _feeder;
        };

        // Binds one buffer or texture view on the immediate context at a stage's register; an unloaded texture
        // or a buffer without a view unbinds the register, other resources are left alone.
        QV_GRAPHICS_API void bindShaderResource(SHADER_TYPE stage, unsigned int slot, ShaderResource* resource);
    }
}
