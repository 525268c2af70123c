#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/Dx12HlslCompilation.h>
#include <QuenvarGraphics/dx12/Dx12ShaderProgramChangeListener.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureMask.h>
#include <QuenvarGraphics/resources/Program.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        struct Dx12RootSignature;

        // The CPU descriptors a program's default heaps are filled from; a zero handle is a default that does
        // not exist (yet), whose positions are left as the heap was made.
        struct Dx12ProgramDefaultViews
        {
            D3D12_CPU_DESCRIPTOR_HANDLE constantBuffer = {};
            D3D12_CPU_DESCRIPTOR_HANDLE accelerationStructure = {};
            D3D12_CPU_DESCRIPTOR_HANDLE shaderResourceBuffer = {};
            D3D12_CPU_DESCRIPTOR_HANDLE texture2d = {};
            D3D12_CPU_DESCRIPTOR_HANDLE textureCube = {};
            D3D12_CPU_DESCRIPTOR_HANDLE unorderedAccessBuffer = {};
            D3D12_CPU_DESCRIPTOR_HANDLE sampler = {};
        };

        // A program compiled for Direct3D 12: the bytecode of its stages, the root signature shared by every
        // program binding the same registers, and CPU-only heaps of default descriptors in root-signature order,
        // which shaders copy as the start of their tables. A failed compilation changes nothing it holds.
        class QV_GRAPHICS_API Dx12Program : public Program
        {
        public:
            // Stage files end in ".hlsl".
            Dx12Program();
            ~Dx12Program() override;

            // Releases the bytecode and hands the default heaps to the resource engine, which releases them once
            // no frame in flight can use them. The mask, the root signature and the hash stay.
            void unload() override;
            bool compileSources(const ProgramSourcesHolder& sources) override;

            // The renderer's defaults publish their views here.
            static Dx12ProgramDefaultViews& defaultViews();

            // Indexed by SHADER_TYPE, vertex to raytracing; null for stages without source.
            ComPtr<ID3DBlob> bytecodes[Dx12SignatureMask::STAGE_COUNT];
            Dx12SignatureMask signatureMask;
            Dx12RootSignature* rootSignature = nullptr;
            ComPtr<ID3D12DescriptorHeap> defaultCbvSrvUavHeap;
            ComPtr<ID3D12DescriptorHeap> defaultSamplerHeap;
            uint64_t programHash = 0;
            // Told in the order they were added; not owned.
            std::vector<Dx12ShaderProgramChangeListener*> programListeners;
            // No operation fills it: geometry programs hand the pipeline an empty stream-output declaration.
            std::vector<D3D12_SO_DECLARATION_ENTRY> streamOutputEntries;

        protected:
            bool _compile() override;

        private:
            bool _fail(SHADER_TYPE stage, const qvMemory::StringView& message);
            void _logFailure() const;
            void _parseInputSemantics();
            void _releaseDefaultHeaps();
            void _prepareDefaultHeaps();
        };
    }
}
