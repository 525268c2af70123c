#pragma once

#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>
#include <QuenvarGraphics/dx11/Dx11ShaderReflection.h>

namespace qvGraphics
{
    namespace dx11
    {
        // A program compiled to Direct3D 11 shader objects, with the stages that read each register so that
        // shaders bind their resources only where they are used. A failed compilation changes nothing the
        // program holds: one that compiled once keeps drawing with its previous version.
        class QV_GRAPHICS_API Dx11Program : public Program
        {
        public:
            // Stage files end in ".hlsl".
            Dx11Program();
            ~Dx11Program() override;

            // Releases the shader objects; the vertex bytecode and the stage lists stay until the next
            // successful compilation, for the layouts built against them.
            void unload() override;
            // On success the sources become the program's own and the program is LOADED.
            bool compileSources(const ProgramSourcesHolder& sources) override;

            ID3D11VertexShader* getVertexShader() const { return _stages.vertexShader.Get(); }
            ID3D11HullShader* getHullShader() const { return _stages.hullShader.Get(); }
            ID3D11DomainShader* getDomainShader() const { return _stages.domainShader.Get(); }
            ID3D11GeometryShader* getGeometryShader() const { return _stages.geometryShader.Get(); }
            ID3D11PixelShader* getPixelShader() const { return _stages.pixelShader.Get(); }
            ID3D11ComputeShader* getComputeShader() const { return _stages.computeShader.Get(); }
            // Input layouts are created against it; the other stages' bytecode is not kept.
            ID3DBlob* getVertexBytecode() const { return _stages.getBytecode(VERTEX_SHADER); }

            const StageListsBySlot& getConstantBufferStages() const { return _bindings.constantBufferStages; }
            const StageListsBySlot& getTextureStages() const { return _bindings.textureStages; }
            const StageListsBySlot& getSamplerStages() const { return _bindings.samplerStages; }
            const std::vector<StreamOutputDescriptor>& getStreamOutputDescriptors() const
            {
                return _stages.streamOutputDescriptors;
            }
            const std::vector<D3D11_SO_DECLARATION_ENTRY>& getStreamOutputEntries() const
            {
                return _stages.streamOutputEntries;
            }

        protected:
            bool _compile() override;

        private:
            void _takeStages(CompiledStages&& stages);
            void _logFailure() const;

            CompiledStages _stages;
            ResourceBindingStages _bindings;
        };
    }
}
