/*
 * Reads compiled bytecode back through shader reflection to learn which registers a program binds
 * and which inputs its vertex stage takes. For each ordinary stage, the bindings are gathered into
 * a plain list and added to the signature mask, and the outcome is turned into log lines or a
 * refusal. A raytracing library takes a separate route through its functions. Reflection objects
 * live only as long as the call that created them.
 */
#include <QuenvarGraphics/dx12/Dx12ProgramReflection.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12LibraryCompilation.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureBindings.h>
#include <QuenvarGraphics/resources/StructToString.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12ProgramReflection(const qvMemory::StringView& message)
            {
                LogManager::getInstanceRef().log(message, "Dx12Program");
            }

            // The bytecode must not be null. A failed reflection gives null, and each caller
            // decides how to go on.
            ComPtr<ID3D12ShaderReflection> reflect(ID3DBlob* bytecode)
            {
                ComPtr<ID3D12ShaderReflection> reflection;
                if (FAILED(reflectShader(bytecode->GetBufferPointer(), bytecode->GetBufferSize(), reflection.GetAddressOf())))
                    return nullptr;
                return reflection;
            }

            std::vector<Dx12ReflectedBinding> bindingsOf(ID3D12ShaderReflection* reflection)
            {
                // Zeroed so that, should GetDesc fail without filling it, the count stays 0 and
                // the result is an empty list.
                D3D12_SHADER_DESC description = {};
                reflection->GetDesc(&description);
                std::vector<Dx12ReflectedBinding> bindings;
                for (UINT i = 0; i < description.BoundResources; ++i)
                {
                    D3D12_SHADER_INPUT_BIND_DESC binding = {};
                    // A binding whose description cannot be read is skipped, and a missing name
                    // becomes an empty string.
                    if (SUCCEEDED(reflection->GetResourceBindingDesc(i, &binding)))
                        bindings.push_back({binding.Name != nullptr ? binding.Name : "", binding.Type, binding.BindPoint,
                                            binding.BindCount, binding.Space, binding.Dimension});
                }
                return bindings;
            }

            // Logs each binding left out; true when none was refused.
            bool takeOutcome(const Dx12BindingsOutcome& outcome, SHADER_TYPE stage, const qvMemory::StringView& programName,
                             Dx12MaskRefusal& refusal)
            {
                // Unsupported bindings are logged once each but do not refuse the program: 2
                // unsupported and no refusal give two log lines and true.
                for (unsigned int i = 0; i < outcome.unsupported; ++i)
                    logDx12ProgramReflection(
                        qvMemory::StringView(
                            "Unknown resource binding during signature parsing. Will need implementation "
                            "for Root Signature parsing, for program : ") +
                        programName + ".");
                if (!outcome.refused)
                    return true;
                refusal.refused = true;
                refusal.stage = stage;
                refusal.message = outcome.refusal;
                return false;
            }
        }

        Dx12MaskRefusal buildDx12SignatureMask(const Dx12CompiledStages& stages, const qvMemory::StringView& programName,
                                               Dx12SignatureMask& mask)
        {
            // Starts from an empty mask, so registers of an earlier build cannot mix with these.
            mask.reset();
            Dx12MaskRefusal refusal;
            // The order decides which refusal is reported: if both the hull and pixel stages would
            // be refused, the hull stage is named and the pixel stage is not examined. Raytracing
            // is left out because it is read as a library below.
            for (SHADER_TYPE stage : {VERTEX_SHADER, HULL_SHADER, DOMAIN_SHADER, GEOMETRY_SHADER, PIXEL_SHADER, COMPUTE_SHADER})
            {
                ID3DBlob* bytecode = stages.bytecodes[stage].Get();
                if (bytecode == nullptr)
                    continue;
                ComPtr<ID3D12ShaderReflection> reflection = reflect(bytecode);
                if (!reflection)
                {
                    logDx12ProgramReflection(
                        qvMemory::StringView("Could not retrieve reflection for bytecode at stage ") +
                        StructToString::getShaderTypeString(stage) + ". Signature may be incorrect / incomplete.");
                    // The program is not refused for this, but the mask then lacks the stage's
                    // registers.
                    continue;
                }
                // On refusal the mask holds just the stages added so far, so the caller has to
                // discard it.
                if (!takeOutcome(addStageBindings(mask, stage, bindingsOf(reflection.Get())), stage, programName, refusal))
                    return refusal;
            }
            // The returned flag is not needed here, since this is the last step and the refusal
            // filled in by the call is returned either way.
            if (ID3DBlob* library = stages.bytecodes[RAYTRACING_SHADER].Get())
                takeOutcome(addLibraryBindings(mask, readLibraryFunctions(library)), RAYTRACING_SHADER, programName, refusal);
            return refusal;
        }

        std::vector<ProgramSemanticEntry> readDx12InputSemantics(ID3DBlob* vertexBytecode)
        {
            std::vector<ProgramSemanticEntry> semantics;
            if (vertexBytecode == nullptr)
                return semantics;
            ComPtr<ID3D12ShaderReflection> reflection = reflect(vertexBytecode);
            if (!reflection)
            {
                logDx12ProgramReflection("Could not retrieve reflection for vertex bytecode. Input semantic parsing "
                                         "may be incorrect / incomplete.");
                return semantics;
            }
            D3D12_SHADER_DESC description = {};
            reflection->GetDesc(&description);
            for (UINT i = 0; i < description.InputParameters; ++i)
            {
                D3D12_SIGNATURE_PARAMETER_DESC parameter = {};
                // Name and index are kept apart as the signature reports them: an input declared
                // as TEXCOORD1 gives the name TEXCOORD and the index 1. An input that cannot be
                // read is left out, and the others keep their order.
                if (SUCCEEDED(reflection->GetInputParameterDesc(i, &parameter)))
                    semantics.push_back({qvMemory::String(parameter.SemanticName), parameter.SemanticIndex});
            }
            return semantics;
        }
    }
}
