/*
 * Turns a program's HLSL sources into one bytecode blob per stage, and checks that the signatures
 * of neighbouring stages fit. Compiling comes first: stage sources pass through one StagesCompiler
 * to callCompiler, while the raytracing source goes to compileRaytracingLibrary. The signature
 * check is a separate step that works on the finished blobs through shader reflection. Both steps
 * report failure in the caller's HlslCompilationResult, which names the stage and carries the
 * message. The compiler seams and the flag behind the fallback notice are shared by the whole
 * process.
 */
#include <QuenvarGraphics/dx12/Dx12HlslCompilation.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12BlobText.h>
#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>
#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>
#include <QuenvarGraphics/dx11/Dx11ShaderReflection.h>
#include <QuenvarGraphics/dx12/Dx12LibraryCompilation.h>
#include <QuenvarGraphics/resources/StructToString.h>

#include <cstdio>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12HlslCompilation(const qvMemory::StringView& message)
            {
                LogManager::getInstanceRef().log(message, "Dx12Program");
            }

            // Row-major matrices, as the engine's matrices are laid out, and IEEE-strict arithmetic.
            constexpr UINT compileFlags = D3DCOMPILE_PACK_MATRIX_ROW_MAJOR | D3DCOMPILE_IEEE_STRICTNESS;

            // Both suffixes are four characters long, and compileStage relies on that when it cuts
            // one off to put the other in its place.
            const char* const targetWithFallback = "_5_1";
            const char* const fallbackTarget = "_5_0";

            // The compiler takes a plain C string as source name, so a string without data is
            // passed as empty text instead of null.
            const char* textOf(const qvMemory::String& text) { return text.getData() != nullptr ? text.getData() : ""; }

            // Compiles one stage text through the seam when one is set, otherwise through
            // compileHlsl. The entry point "main" and the compile flags are fixed here and are not
            // passed to the seam, so a replacement sees only the text, name, defines and target.
            HRESULT callCompiler(const qvMemory::StringView& text, const char* sourceName, const D3D_SHADER_MACRO* defines,
                                 const std::string& target, ID3DBlob** bytecode, ID3DBlob** errors)
            {
                const Dx12HlslCompilerSeams& seams = dx12HlslCompilerSeams();
                if (seams.compile)
                    return seams.compile(text.getData(), text.getSize(), sourceName, defines, target.c_str(), bytecode, errors);
                return compileHlsl(text.getData(), text.getSize(), sourceName, defines, "main", target.c_str(), compileFlags,
                                   bytecode, errors);
            }

            // The size test comes first because the subtraction in the comparison would wrap
            // around for a text shorter than the ending.
            bool endsWith(const std::string& text, const char* end)
            {
                const std::string ending(end);
                return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
            }

            // Compiles the stages of one program one after another, with one define list that is
            // filled anew for each stage. It keeps references to the settings and the result, so
            // both must outlive it.
            class StagesCompiler
            {
            public:
                StagesCompiler(const ProgramSourcesHolder& sources, const Dx12HlslSettings& settings,
                               dx11::HlslCompilationResult& result)
                : _defines(sources.getDefineMacroMaxNumber(), settings.crossCompilerDefines)
                , _settings(settings)
                , _result(result)
                {
                }

                // Compiles one stage into its slot and returns true only if a blob is there. On
                // failure the slot is null and the result describes the stage. The target is taken
                // by value because the fallback rewrites it, which also makes a later error
                // message name the target that was tried last.
                bool compileStage(SHADER_TYPE stage, std::string target, const qvMemory::String& sourceName,
                                  const qvMemory::StringView& source, const ProgramSourcesHolder::MacroList& defines,
                                  ComPtr<ID3DBlob>& bytecode)
                {
                    const D3D_SHADER_MACRO* macros = _defines.fill(defines);
                    const qvMemory::String text = dx11::hlslStageText(source, _settings.crossCompilerDefines);
                    ComPtr<ID3DBlob> errors;
                    HRESULT compiled = callCompiler(text, textOf(sourceName), macros, target, bytecode.ReleaseAndGetAddressOf(),
                                                    errors.ReleaseAndGetAddressOf());
                    // Only E_NOTIMPL together with a "_5_1" target leads to a second attempt.
                    // Ordinary errors in the source come back with other codes and are reported at
                    // once, as is a refusal of a "_5_0" or "_6_0" target.
                    if (compiled == E_NOTIMPL && endsWith(target, targetWithFallback))
                    {
                        announceFallback();
                        // Replaces the last four characters: "vs_5_1" is cut to "vs" and becomes
                        // "vs_5_0". The text and macros of the first attempt are used again, and
                        // the blobs it may have left are released before the new call.
                        target = target.substr(0, target.size() - 4) + fallbackTarget;
                        compiled = callCompiler(text, textOf(sourceName), macros, target, bytecode.ReleaseAndGetAddressOf(),
                                                errors.ReleaseAndGetAddressOf());
                    }
                    // A success code without a blob counts as a failure too, since callers read a
                    // null slot as a stage without source.
                    if (SUCCEEDED(compiled) && bytecode)
                        return true;
                    bytecode.Reset();
                    _result.success = false;
                    _result.stage = stage;
                    _result.message = textOfBlob(errors.Get());
                    // A result must say why: some compilers refuse a target without a word.
                    if (_result.message.getSize() == 0)
                    {
                        // The code takes "0x" and eight hex digits, for example 0x80004001 for
                        // E_NOTIMPL, so ten characters and the terminator fit into the sixteen.
                        char code[16];
                        std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(compiled));
                        _result.message = qvMemory::StringView("The ") + StructToString::getShaderTypeString(stage) +
                                          " stage could not be compiled for the target " + target.c_str() +
                                          ": the compiler answered " + code + " without a message.";
                    }
                    return false;
                }

            private:
                // Said once per process: every later program takes the same way.
                static void announceFallback()
                {
                    // The flag is static in the function, so it is shared by the StagesCompiler
                    // objects of all programs.
                    static bool announced = false;
                    if (announced)
                        return;
                    announced = true;
                    logDx12HlslCompilation(
                        "The shader compiler does not implement the \"_5_1\" targets: stages are compiled with the "
                        "\"_5_0\" targets instead, which allow register space 0 only.");
                }

                dx11::HlslDefineList _defines;
                const Dx12HlslSettings& _settings;
                dx11::HlslCompilationResult& _result;
            };

            // Collects one side of a stage's signature. The member pointer selects inputs or
            // outputs, so one loop serves both. A parameter whose description cannot be read is
            // left out of the list.
            template <class ReadParameter>
            std::vector<dx11::SignatureElement> readSignature(ID3D12ShaderReflection* reflection, UINT count, ReadParameter read)
            {
                std::vector<dx11::SignatureElement> elements;
                for (UINT i = 0; i < count; ++i)
                {
                    D3D12_SIGNATURE_PARAMETER_DESC parameter = {};
                    if (SUCCEEDED((reflection->*read)(i, &parameter)))
                        elements.push_back(dx11::signatureElementOf(parameter.SemanticName, parameter.SemanticIndex,
                                                                    parameter.ComponentType, parameter.Mask,
                                                                    parameter.SystemValueType));
                }
                return elements;
            }

            // Compares the outputs of the earlier stage with the inputs of the later one. Both
            // pointers are dereferenced at once, so callers must have ruled out null. The
            // descriptions start zeroed, so a failed GetDesc that writes nothing leaves a count of
            // 0 and an empty list.
            bool stagesFit(ID3D12ShaderReflection* earlier, ID3D12ShaderReflection* later)
            {
                D3D12_SHADER_DESC earlierDescription = {}, laterDescription = {};
                earlier->GetDesc(&earlierDescription);
                later->GetDesc(&laterDescription);
                return dx11::signaturesMatch(
                    readSignature(earlier, earlierDescription.OutputParameters, &ID3D12ShaderReflection::GetOutputParameterDesc),
                    readSignature(later, laterDescription.InputParameters, &ID3D12ShaderReflection::GetInputParameterDesc));
            }
        }

        // The object is created on the first call and handed out by reference, so a function set
        // here applies to later compilations until it is replaced.
        Dx12HlslCompilerSeams& dx12HlslCompilerSeams()
        {
            static Dx12HlslCompilerSeams seams;
            return seams;
        }

        std::string dx12ShaderTarget(const char* prefix, PROGRAM_COMPILATION_PROFILE profile)
        {
            switch (profile)
            {
            case PROFILE_SM_5_0:
                return std::string(prefix) + "_5_0";
            case PROFILE_SM_6_0:
                return std::string(prefix) + "_6_0";
            // PROFILE_UNKNOWN, the default in the settings, ends up here, and this is the only
            // branch whose target compileStage can lower.
            default:
                return std::string(prefix) + targetWithFallback;
            }
        }

        Dx12CompiledStages compileDx12Stages(const ProgramSourcesHolder& sources, const Dx12HlslSettings& settings,
                                             dx11::HlslCompilationResult& result)
        {
            Dx12CompiledStages stages;
            {
                // The inner block ends the compiler's lifetime, and that of its define list,
                // before the raytracing library is compiled.
                StagesCompiler compiler(sources, settings, result);
                for (const dx11::HlslPipelineStage& stage : dx11::hlslPipelineStages)
                {
                    // The table entry holds pointers to the accessors of the sources holder, so
                    // the same loop body fetches the text and defines of whichever stage it is on.
                    const qvMemory::StringView source = (sources.*stage.source)();
                    if (source.empty())
                        continue;
                    const qvMemory::String sourceName = settings.name + stage.sourceNameSuffix;
                    // Returning an empty set drops the blobs of stages that had already compiled.
                    // The result was filled by compileStage and is left as it is.
                    if (!compiler.compileStage(stage.type, dx12ShaderTarget(stage.targetPrefix, settings.profile), sourceName,
                                               source, (sources.*stage.defines)(), stages.bytecodes[stage.type]))
                        return {};
                }
            }
            // Reached only when the stages before it have compiled. The library is built with its
            // own compiler and takes no profile from the settings.
            if (!sources.getRaytracingMemory().empty() &&
                !compileRaytracingLibrary(sources, settings.crossCompilerDefines, stages.bytecodes[RAYTRACING_SHADER], result))
                return {};
            // Success also resets stage and message, so nothing from an earlier use of the result
            // remains. A program without any source gets here as well, with all slots null.
            result.success = true;
            result.stage = VERTEX_SHADER;
            result.message = qvMemory::String();
            return stages;
        }

        ComPtr<ID3D12ShaderReflection> reflectDx12Bytecode(ID3DBlob* bytecode, const qvMemory::StringView& programName)
        {
            ComPtr<ID3D12ShaderReflection> reflection;
            if (bytecode == nullptr ||
                FAILED(reflectShader(bytecode->GetBufferPointer(), bytecode->GetBufferSize(), reflection.GetAddressOf())))
            {
                logDx12HlslCompilation(qvMemory::StringView("Could not retrieve reflection for '") + programName +
                                       "' program's bytecode. Input semantic parsing may be incorrect / incomplete.");
                return nullptr;
            }
            return reflection;
        }

        // Walks the chain from vertex to pixel and compares each present stage with the last
        // present one. With vertex, geometry and pixel stages it checks vertex against geometry,
        // then geometry against pixel. Without a vertex stage, as in a compute program, there is
        // no chain and the answer is true.
        bool checkDx12StageSignatures(const Dx12CompiledStages& stages, const qvMemory::StringView& programName,
                                      dx11::HlslCompilationResult& result)
        {
            ID3DBlob* vertex = stages.bytecodes[VERTEX_SHADER].Get();
            if (vertex == nullptr)
                return true;
            ComPtr<ID3D12ShaderReflection> previous = reflectDx12Bytecode(vertex, programName);
            // Without vertex reflection nothing can be compared, so this is reported as a mismatch
            // between vertex and pixel, whichever stages follow.
            if (!previous)
                return dx11::reportStageSignatureMismatch(result, VERTEX_SHADER, PIXEL_SHADER);
            SHADER_TYPE previousStage = VERTEX_SHADER;
            for (SHADER_TYPE stage : {HULL_SHADER, DOMAIN_SHADER, GEOMETRY_SHADER, PIXEL_SHADER})
            {
                ID3DBlob* bytecode = stages.bytecodes[stage].Get();
                if (bytecode == nullptr)
                    continue;
                ComPtr<ID3D12ShaderReflection> current = reflectDx12Bytecode(bytecode, programName);
                // The null test must come first, because stagesFit dereferences both reflections.
                // A stage that cannot be reflected is thus reported like one that does not fit.
                if (!current || !stagesFit(previous.Get(), current.Get()))
                    return dx11::reportStageSignatureMismatch(result, previousStage, stage);
                // Only a present stage moves the chain on, so an absent hull or domain stage
                // leaves the vertex outputs in place for the next comparison.
                previous = current;
                previousStage = stage;
            }
            return true;
        }
    }
}
