#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/StreamOutputDescriptor.h>
#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>

#include <map>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        // One element of a stage's input or output signature, as the next stage's signature check compares it.
        struct SignatureElement
        {
            qvMemory::String semantic;
            unsigned int semanticIndex = 0;
            D3D_REGISTER_COMPONENT_TYPE componentType = D3D_REGISTER_COMPONENT_UNKNOWN;
            unsigned int componentCount = 0;
            D3D_NAME systemValue = D3D_NAME_UNDEFINED;
        };

        // One reflected signature parameter as the comparison reads it (upper-case semantic, written components),
        // whichever Direct3D reflected it.
        QV_GRAPHICS_API SignatureElement signatureElementOf(const char* semanticName, unsigned int semanticIndex,
                                                            D3D_REGISTER_COMPONENT_TYPE componentType, BYTE mask,
                                                            D3D_NAME systemValue);

        QV_GRAPHICS_API std::vector<SignatureElement> readInputSignature(ID3D11ShaderReflection* reflection);
        QV_GRAPHICS_API std::vector<SignatureElement> readOutputSignature(ID3D11ShaderReflection* reflection);

        // True when every input of the later stage is written by the earlier one under the same semantic
        // (names compared without case) and index, with the same component type and at least as many
        // components. Inputs the rasteriser generates (front face, primitive id, sample index, coverage) are
        // not asked of the earlier stage.
        QV_GRAPHICS_API bool signaturesMatch(const std::vector<SignatureElement>& earlierOutputs,
                                             const std::vector<SignatureElement>& laterInputs);
        QV_GRAPHICS_API bool stageSignaturesMatch(ID3D11ShaderReflection* earlier, ID3D11ShaderReflection* later);
        // Writes the mismatch into the result; returns false for the caller to pass on.
        QV_GRAPHICS_API bool reportStageSignatureMismatch(HlslCompilationResult& result, SHADER_TYPE from,
                                                          SHADER_TYPE to);

        // Null after logging, with the program's name, when the bytecode cannot be reflected.
        QV_GRAPHICS_API ComPtr<ID3D11ShaderReflection> reflectProgramBytecode(ID3DBlob* bytecode,
                                                                              const qvMemory::StringView& programName);
        // The output signature as stream-output elements: upper-case semantics, every written component,
        // slot 0. Empty after logging when the bytecode cannot be reflected.
        QV_GRAPHICS_API std::vector<StreamOutputDescriptor> buildStreamOutputDescriptors(ID3DBlob* bytecode);
        // Compares each present stage's inputs with the previous present stage's outputs, vertex to pixel. A
        // compute program has nothing to compare.
        QV_GRAPHICS_API bool checkStageSignatures(const CompiledStages& stages, const qvMemory::StringView& programName,
                                                  HlslCompilationResult& result);

        // The vertex stage's inputs, in signature order; empty without a vertex stage.
        QV_GRAPHICS_API std::vector<ProgramSemanticEntry> readInputSemantics(const CompiledStages& stages,
                                                                             bool streamOutput);

        // Register slot to the stages that read it, in stage order.
        using StageListsBySlot = std::map<unsigned int, std::vector<SHADER_TYPE>>;

        // Which stages read each constant-buffer, texture (or structured buffer) and sampler register.
        struct QV_GRAPHICS_API ResourceBindingStages
        {
            StageListsBySlot constantBufferStages;
            StageListsBySlot textureStages;
            StageListsBySlot samplerStages;
        };

        QV_GRAPHICS_API ResourceBindingStages readResourceBindings(const CompiledStages& stages,
                                                                   const qvMemory::StringView& programName);
    }
}
