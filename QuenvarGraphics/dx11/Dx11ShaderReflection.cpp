/*
 * Reads the reflection data of compiled shader bytecode to answer three questions: whether
 * consecutive stages fit together, what a program takes in at the vertex stage or streams out, and
 * which stages use each register. The signature check turns each stage's parameters into
 * SignatureElement lists and compares them pair by pair along the pipeline. Nothing is kept
 * between calls, so each query reflects the bytecode again. A failed reflection is logged; the
 * readers then return what they have, while the stage check treats it as a mismatch.
 */
#include <QuenvarGraphics/dx11/Dx11ShaderReflection.h>

#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>

#include <algorithm>
#include <bitset>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            void logReflection(const qvMemory::StringView& message) { logDx11(message, "Dx11Program"); }

            // Each of the low four bits stands for one of x, y, z and w, and the set bits are
            // counted, not the highest one: 0x3 (xy) gives 2, and 0xB (xyw) gives 3.
            unsigned int componentCountOf(BYTE mask)
            {
                return static_cast<unsigned int>(std::bitset<4>(mask & 0xF).count());
            }

            // HLSL semantics ignore case, so both sides of a comparison are brought to one form:
            // "TexCoord" becomes "TEXCOORD". Only the ASCII letters a to z change, whatever the
            // locale.
            qvMemory::String upperCase(const char* text)
            {
                qvMemory::String upper(text);
                for (size_t i = 0; i < upper.getSize(); ++i)
                    if (upper.getData()[i] >= 'a' && upper.getData()[i] <= 'z')
                        upper.getData()[i] = static_cast<char>(upper.getData()[i] - 'a' + 'A');
                return upper;
            }

            // Shared by the input and output readers, which pass the reflection method to call for
            // each index. The method's type is deduced, so its COM calling convention need not be
            // spelled out here.
            template <class ReadParameter>
            std::vector<SignatureElement> readSignature(ID3D11ShaderReflection* reflection, UINT count,
                                                        ReadParameter read)
            {
                std::vector<SignatureElement> elements;
                for (UINT i = 0; i < count; ++i)
                {
                    D3D11_SIGNATURE_PARAMETER_DESC parameter = {};
                    // A parameter that cannot be read is left out, so a position in the returned
                    // list is not always the parameter's index in the signature.
                    if (FAILED((reflection->*read)(i, &parameter)))
                        continue;
                    elements.push_back(signatureElementOf(parameter.SemanticName, parameter.SemanticIndex,
                                                          parameter.ComponentType, parameter.Mask,
                                                          parameter.SystemValueType));
                }
                return elements;
            }

            // System values not listed here are still compared. D3D_NAME_POSITION, for instance,
            // must be among the earlier stage's outputs when the later stage reads it.
            bool generatedByTheRasteriser(D3D_NAME systemValue)
            {
                return systemValue == D3D_NAME_PRIMITIVE_ID || systemValue == D3D_NAME_IS_FRONT_FACE ||
                       systemValue == D3D_NAME_SAMPLE_INDEX || systemValue == D3D_NAME_COVERAGE;
            }

            qvMemory::StringView signatureStageName(SHADER_TYPE stage)
            {
                // Indexed by the enum value, so the order must follow SHADER_TYPE from the vertex
                // to the pixel stage. Values above PIXEL_SHADER fall back to "Compute".
                static const char* const names[] = {"Vertex", "Hull", "Domain", "Geometry", "Pixel"};
                return stage <= PIXEL_SHADER ? names[stage] : "Compute";
            }
        }

        SignatureElement signatureElementOf(const char* semanticName, unsigned int semanticIndex,
                                            D3D_REGISTER_COMPONENT_TYPE componentType, BYTE mask, D3D_NAME systemValue)
        {
            return {upperCase(semanticName), semanticIndex, componentType, componentCountOf(mask), systemValue};
        }

        // The reflection is dereferenced at once, so it must not be null; checkStageSignatures
        // tests for that before it compares.
        std::vector<SignatureElement> readInputSignature(ID3D11ShaderReflection* reflection)
        {
            D3D11_SHADER_DESC description = {};
            reflection->GetDesc(&description);
            return readSignature(reflection, description.InputParameters,
                                 &ID3D11ShaderReflection::GetInputParameterDesc);
        }

        std::vector<SignatureElement> readOutputSignature(ID3D11ShaderReflection* reflection)
        {
            D3D11_SHADER_DESC description = {};
            reflection->GetDesc(&description);
            return readSignature(reflection, description.OutputParameters,
                                 &ID3D11ShaderReflection::GetOutputParameterDesc);
        }

        // Walks the later stage's inputs only, so outputs that nobody reads are accepted and an
        // empty input list matches anything. Registers are not compared. If the earlier stage
        // writes a four-component TEXCOORD0 and the later one reads two, 4 covers 2 and the pair
        // passes; the other way round, 2 is less than 4 and it fails.
        bool signaturesMatch(const std::vector<SignatureElement>& earlierOutputs,
                             const std::vector<SignatureElement>& laterInputs)
        {
            for (const SignatureElement& input : laterInputs)
            {
                if (generatedByTheRasteriser(input.systemValue))
                    continue;
                const auto written = std::find_if(
                    earlierOutputs.begin(), earlierOutputs.end(), [&input](const SignatureElement& output) {
                        return output.semanticIndex == input.semanticIndex && output.semantic == input.semantic;
                    });
                // The test for a missing output has to stay first, as the other two read through
                // the iterator.
                if (written == earlierOutputs.end() || written->componentType != input.componentType ||
                    written->componentCount < input.componentCount)
                    return false;
            }
            return true;
        }

        bool stageSignaturesMatch(ID3D11ShaderReflection* earlier, ID3D11ShaderReflection* later)
        {
            return signaturesMatch(readOutputSignature(earlier), readInputSignature(later));
        }

        // The result names the earlier stage of the pair as the failing one; the later stage
        // appears only in the message. Returning false lets callers report and leave in a single
        // statement.
        bool reportStageSignatureMismatch(HlslCompilationResult& result, SHADER_TYPE from, SHADER_TYPE to)
        {
            result.success = false;
            result.stage = from;
            result.message = qvMemory::StringView("Detected a mismatch of signatures from the ") +
                             signatureStageName(from) + " stage to the " + signatureStageName(to) + "stage. Aborting.";
            return false;
        }

        ComPtr<ID3D11ShaderReflection> reflectProgramBytecode(ID3DBlob* bytecode,
                                                              const qvMemory::StringView& programName)
        {
            ComPtr<ID3D11ShaderReflection> reflection;
            // Null bytecode is caught before the reflection call and ends in the same log message
            // and null result as a failed one.
            if (bytecode == nullptr || FAILED(reflectBytecode(bytecode, reflection.GetAddressOf())))
            {
                logReflection(qvMemory::StringView("Could not retrieve reflection for '") + programName +
                              "' program's bytecode. Input semantic parsing may be incorrect / incomplete.");
                return nullptr;
            }
            return reflection;
        }

        // Reads the parameters itself instead of going through readSignature, because
        // SignatureElement has no place for the stream number that a geometry shader's outputs
        // carry.
        std::vector<StreamOutputDescriptor> buildStreamOutputDescriptors(ID3DBlob* bytecode)
        {
            ComPtr<ID3D11ShaderReflection> reflection;
            if (FAILED(reflectBytecode(bytecode, reflection.GetAddressOf())))
            {
                logReflection(
                    "Could not retrieve reflection for shader bytecode. Output semantic parsing may be incorrect / "
                    "incomplete.");
                return {};
            }
            D3D11_SHADER_DESC description = {};
            reflection->GetDesc(&description);
            std::vector<StreamOutputDescriptor> descriptors;
            for (UINT i = 0; i < description.OutputParameters; ++i)
            {
                D3D11_SIGNATURE_PARAMETER_DESC parameter = {};
                // An unreadable output is dropped and the rest keep their signature order.
                if (FAILED(reflection->GetOutputParameterDesc(i, &parameter)))
                    continue;
                StreamOutputDescriptor descriptor;
                descriptor._stream = parameter.Stream;
                descriptor._semantic = upperCase(parameter.SemanticName);
                descriptor._semanticIndex = parameter.SemanticIndex;
                descriptor._componentCount = componentCountOf(parameter.Mask);
                descriptors.push_back(std::move(descriptor));
            }
            return descriptors;
        }

        // Walks the stages in pipeline order, holding on to the reflection of the last one
        // present. With vertex, geometry and pixel shaders it compares vertex to geometry, then
        // geometry to pixel. The result is written only on a mismatch, so on success the caller
        // finds it as it was passed in.
        bool checkStageSignatures(const CompiledStages& stages, const qvMemory::StringView& programName,
                                  HlslCompilationResult& result)
        {
            if (stages.getBytecode(VERTEX_SHADER) == nullptr)
                return true;
            ComPtr<ID3D11ShaderReflection> previous =
                reflectProgramBytecode(stages.getBytecode(VERTEX_SHADER), programName);
            // No later stage has been looked at yet, so the report names the pixel stage as the
            // other end whichever stages the program has.
            if (!previous)
                return reportStageSignatureMismatch(result, VERTEX_SHADER, PIXEL_SHADER);
            SHADER_TYPE previousStage = VERTEX_SHADER;
            for (SHADER_TYPE stage : {HULL_SHADER, DOMAIN_SHADER, GEOMETRY_SHADER, PIXEL_SHADER})
            {
                if (stages.getBytecode(stage) == nullptr)
                    continue;
                ComPtr<ID3D11ShaderReflection> current = reflectProgramBytecode(stages.getBytecode(stage), programName);
                // A stage that cannot be reflected counts as a mismatch. The null test must come
                // first, since the comparison dereferences both reflections.
                if (!current || !stageSignaturesMatch(previous.Get(), current.Get()))
                    return reportStageSignatureMismatch(result, previousStage, stage);
                // Reached only for a stage that is present, so absent ones are bridged: without
                // hull and domain shaders, the geometry stage is still compared with the vertex
                // stage.
                previous = current;
                previousStage = stage;
            }
            return true;
        }

        // Semantic names keep the case reflection gives them, unlike those in the signature
        // elements. System values are not filtered out, so an input such as SV_VertexID is listed
        // too.
        std::vector<ProgramSemanticEntry> readInputSemantics(const CompiledStages& stages, bool streamOutput)
        {
            std::vector<ProgramSemanticEntry> semantics;
            ID3DBlob* vertex = stages.getBytecode(VERTEX_SHADER);
            if (vertex == nullptr)
                return semantics;
            ComPtr<ID3D11ShaderReflection> reflection;
            if (FAILED(reflectBytecode(vertex, reflection.GetAddressOf())))
            {
                logReflection("Could not retrieve reflection for vertex bytecode. Semantic parsing may be incorrect / "
                              "incomplete.");
                return semantics;
            }
            D3D11_SHADER_DESC description = {};
            reflection->GetDesc(&description);
            for (UINT i = 0; i < description.InputParameters; ++i)
            {
                D3D11_SIGNATURE_PARAMETER_DESC parameter = {};
                if (SUCCEEDED(reflection->GetInputParameterDesc(i, &parameter)))
                    semantics.push_back({qvMemory::String(parameter.SemanticName), parameter.SemanticIndex});
            }
            // A geometry program's streamed stage must at least reflect; what it writes is the stream-output
            // declaration's business.
            ID3DBlob* geometry = stages.getBytecode(GEOMETRY_SHADER);
            ComPtr<ID3D11ShaderReflection> geometryReflection;
            // The geometry reflection is only a probe and is dropped afterwards. Its failure is
            // logged, and the vertex semantics gathered above are returned all the same.
            if (streamOutput && geometry != nullptr &&
                FAILED(reflectBytecode(geometry, geometryReflection.GetAddressOf())))
                logReflection(
                    "Could not retrieve reflection for geometry bytecode. Output semantic parsing may be incorrect / "
                    "incomplete.");
            return semantics;
        }

        // Inverts the per-stage binding lists into one map per register kind. A constant buffer at
        // slot 2 used by the vertex and pixel shaders ends up as slot 2 with {VERTEX_SHADER,
        // PIXEL_SHADER}; the loop's order gives the order within each list. A slot that no stage
        // uses has no entry.
        ResourceBindingStages readResourceBindings(const CompiledStages& stages,
                                                   const qvMemory::StringView& programName)
        {
            ResourceBindingStages bindings;
            for (SHADER_TYPE stage :
                 {VERTEX_SHADER, HULL_SHADER, DOMAIN_SHADER, GEOMETRY_SHADER, PIXEL_SHADER, COMPUTE_SHADER})
            {
                ID3DBlob* bytecode = stages.getBytecode(stage);
                if (bytecode == nullptr)
                    continue;
                ComPtr<ID3D11ShaderReflection> reflection;
                // Calls reflectBytecode directly so that the message can name the stage. The
                // failing stage is then missing from the lists, while the others are still read.
                if (FAILED(reflectBytecode(bytecode, reflection.GetAddressOf())))
                {
                    logReflection(qvMemory::StringView("Could not retrieve reflection for bytecode at stage ") +
                                  StructToString::getShaderTypeString(stage) +
                                  ". Signature may be incorrect / incomplete.");
                    continue;
                }
                D3D11_SHADER_DESC description = {};
                reflection->GetDesc(&description);
                for (UINT i = 0; i < description.BoundResources; ++i)
                {
                    D3D11_SHADER_INPUT_BIND_DESC binding = {};
                    if (FAILED(reflection->GetResourceBindingDesc(i, &binding)))
                        continue;
                    switch (binding.Type)
                    {
                    case D3D_SIT_CBUFFER:
                        bindings.constantBufferStages[binding.BindPoint].push_back(stage);
                        break;
                    case D3D_SIT_TEXTURE:
                    // Structured buffers are read through the same t registers as textures, so the
                    // two share one map without their slots clashing.
                    case D3D_SIT_STRUCTURED:
                        bindings.textureStages[binding.BindPoint].push_back(stage);
                        break;
                    case D3D_SIT_SAMPLER:
                        bindings.samplerStages[binding.BindPoint].push_back(stage);
                        break;
                    case D3D_SIT_UAV_RWSTRUCTURED:
                        // Unordered-access buffers are bound to the compute stage as a whole.
                        break;
                    // Other kinds, such as byte-address buffers or typed unordered-access views,
                    // are logged and left out of the maps, and the remaining bindings are still
                    // read.
                    default:
                        logReflection(
                            qvMemory::StringView("Unknown resource binding during signature parsing. Will need "
                                                 "implementation for stage analysis. "
                                                 "Program : ") +
                            programName + ".");
                        break;
                    }
                }
            }
            return bindings;
        }
    }
}
