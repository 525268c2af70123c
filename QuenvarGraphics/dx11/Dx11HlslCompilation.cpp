/*
 * Turns a program's HLSL texts into bytecode and then into device shader objects.
 * compileHlslStages checks the profile, walks the stage table and compiles each stage that has
 * text through one StagesCompiler, which reuses a single define list and error blob. Shader
 * objects are created only once every stage has compiled. A failure at any step fills the result
 * and returns an empty CompiledStages, and the blobs and shaders made so far are released with the
 * local one.
 */
#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>

#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11ShaderReflection.h>

#include <string>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // Row-major matrix packing with strict and IEEE-strict compilation.
            constexpr UINT compileFlags =
                D3DCOMPILE_PACK_MATRIX_ROW_MAJOR | D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_IEEE_STRICTNESS;

            // A string without storage yields an empty literal, so the callers always pass on a
            // readable C string. The pointer otherwise belongs to the string and must not outlive
            // it.
            const char* textOf(const qvMemory::String& text) { return text.getData() != nullptr ? text.getData() : ""; }

            // Always returns false, so a caller can record the error and leave in one return
            // statement.
            bool fail(HlslCompilationResult& result, SHADER_TYPE stage, const char* message)
            {
                result.success = false;
                result.stage = stage;
                result.message = message;
                return false;
            }

            // The device's plain creation methods differ only in the type of their last parameter,
            // so one member pointer type, parameterised on the shader interface, covers them all.
            template <class Shader>
            using CreateShader = HRESULT (STDMETHODCALLTYPE ID3D11Device::*)(const void*, SIZE_T, ID3D11ClassLinkage*,
                                                                             Shader**);

            // Nothing to make is no failure.
            template <class Shader>
            bool createShader(ID3D11Device* device, CreateShader<Shader> create, ID3DBlob* bytecode,
                              ComPtr<Shader>& shader)
            {
                // The null test comes first and short-circuits: a stage without bytecode counts as
                // success and its shader pointer stays null.
                return bytecode == nullptr ||
                       SUCCEEDED((device->*create)(bytecode->GetBufferPointer(), bytecode->GetBufferSize(), nullptr,
                                                   shader.GetAddressOf()));
            }

            // A geometry program streams out from its geometry stage, or from its vertex stage when it has none.
            bool createStreamOutputShader(ID3D11Device* device, CompiledStages& stages)
            {
                // Direct3D accepts vertex shader bytecode here as well, which is how a program
                // without a geometry stage can still stream out.
                ID3DBlob* bytecode = stages.bytecode[GEOMETRY_SHADER] ? stages.getBytecode(GEOMETRY_SHADER)
                                                                      : stages.getBytecode(VERTEX_SHADER);
                if (bytecode == nullptr)
                    return true;
                // The descriptors go into their final place before the entries are built, because
                // each entry points at a descriptor's semantic text. Moving the stages later hands
                // over the vector's storage, so those pointers stay valid; changing the descriptor
                // list afterwards would break them.
                stages.streamOutputDescriptors = buildStreamOutputDescriptors(bytecode);
                stages.streamOutputEntries.clear();
                for (const StreamOutputDescriptor& descriptor : stages.streamOutputDescriptors)
                    stages.streamOutputEntries.push_back(
                        {descriptor._stream, textOf(descriptor._semantic), descriptor._semanticIndex,
                         static_cast<BYTE>(descriptor._startComponent), static_cast<BYTE>(descriptor._componentCount),
                         static_cast<BYTE>(descriptor._outputSlot)});
                return SUCCEEDED(device->CreateGeometryShaderWithStreamOutput(
                    bytecode->GetBufferPointer(), bytecode->GetBufferSize(), stages.streamOutputEntries.data(),
                    static_cast<UINT>(stages.streamOutputEntries.size()), nullptr, 0, D3D11_SO_NO_RASTERIZED_STREAM,
                    nullptr, stages.geometryShader.GetAddressOf()));
            }

            // Expects all bytecode to be in place. The first creation that fails names its stage
            // and stops the rest.
            bool createShaderObjects(CompiledStages& stages, bool streamOutput, HlslCompilationResult& result)
            {
                ID3D11Device* device = currentDevice();
                if (!createShader(device, &ID3D11Device::CreateVertexShader, stages.getBytecode(VERTEX_SHADER),
                                  stages.vertexShader))
                    return fail(result, VERTEX_SHADER, "Could not create Vertex Shader");
                if (!createShader(device, &ID3D11Device::CreateHullShader, stages.getBytecode(HULL_SHADER),
                                  stages.hullShader))
                    return fail(result, HULL_SHADER, "Could not create Hull Shader");
                if (!createShader(device, &ID3D11Device::CreateDomainShader, stages.getBytecode(DOMAIN_SHADER),
                                  stages.domainShader))
                    return fail(result, DOMAIN_SHADER, "Could not create Domain Shader");
                // Both ways fill the same geometryShader pointer, so a stream output failure is
                // reported against the geometry stage even when the bytecode came from the vertex
                // stage.
                const bool geometryMade =
                    streamOutput ? createStreamOutputShader(device, stages)
                                 : createShader(device, &ID3D11Device::CreateGeometryShader,
                                                stages.getBytecode(GEOMETRY_SHADER), stages.geometryShader);
                if (!geometryMade)
                    return fail(result, GEOMETRY_SHADER, "Could not create Geometry Shader");
                if (!createShader(device, &ID3D11Device::CreatePixelShader, stages.getBytecode(PIXEL_SHADER),
                                  stages.pixelShader))
                    return fail(result, PIXEL_SHADER, "Could not create Pixel Shader");
                if (!createShader(device, &ID3D11Device::CreateComputeShader, stages.getBytecode(COMPUTE_SHADER),
                                  stages.computeShader))
                    return fail(result, COMPUTE_SHADER, "Could not create Compute Shader");
                return true;
            }

            // One running compilation: the define list, the flags and the error text are shared by its stages.
            class StagesCompiler
            {
            public:
                // Settings and result are held by reference and must outlive the compiler object.
                StagesCompiler(const ProgramSourcesHolder& sources, const HlslProgramSettings& settings,
                               HlslCompilationResult& result)
                : _defines(sources.getDefineMacroMaxNumber(), settings.crossCompilerDefines)
                , _settings(settings)
                , _result(result)
                {
                }

                bool compileStage(SHADER_TYPE stage, const char* target, const qvMemory::String& sourceName,
                                  const qvMemory::StringView& source, const ProgramSourcesHolder::MacroList& defines,
                                  ComPtr<ID3DBlob>& bytecode)
                {
                    // The array belongs to the define list and is overwritten by the next fill, so
                    // it serves this one compilation only.
                    const D3D_SHADER_MACRO* macros = _defines.fill(defines);
                    const qvMemory::String text = hlslStageText(source, _settings.crossCompilerDefines);
                    // GetAddressOf does not release what the pointer holds. Without this reset, a
                    // blob left by an earlier stage, for example one with warnings, would leak
                    // when the compiler writes a new one.
                    _errors.Reset();
                    const HRESULT compiled =
                        compileHlsl(text.getData(), text.getSize(), textOf(sourceName), macros, "main", target,
                                    compileFlags, bytecode.GetAddressOf(), _errors.GetAddressOf());
                    // Warnings that come with a successful compilation are not passed on.
                    if (SUCCEEDED(compiled))
                        return true;
                    bytecode.Reset();
                    _result.success = false;
                    _result.stage = stage;
                    // The compiler's text is not always terminated: it ends at its size or its first NUL.
                    if (_errors && _errors->GetBufferSize() != 0)
                    {
                        const char* errorText = static_cast<const char*>(_errors->GetBufferPointer());
                        // The size is tested before the character is read, so the scan never
                        // leaves the blob. Twelve bytes with a NUL at index 11 give a length of
                        // 11; without a NUL the length is 12.
                        size_t length = 0;
                        while (length < _errors->GetBufferSize() && errorText[length] != '\0')
                            ++length;
                        _result.message = qvMemory::String(errorText, length);
                    }
                    return false;
                }

            private:
                HlslDefineList _defines;
                ComPtr<ID3DBlob> _errors;
                const HlslProgramSettings& _settings;
                HlslCompilationResult& _result;
            };
        }

        HlslDefineList::HlslDefineList(unsigned int largestStageDefineCount, bool crossCompilerDefines)
        : _crossCompilerDefines(crossCompilerDefines)
        {
            // One entry for "QV_HLSL", the keywords if wanted, the stage's defines and the
            // terminator: with 8 stage defines that is 1 + 30 + 8 + 1 = 40 entries, or 10 without
            // the keywords.
            _entries.reserve(1 + (crossCompilerDefines ? HLSL_KEYWORD_MACRO_COUNT : 0) + largestStageDefineCount + 1);
        }

        const D3D_SHADER_MACRO* HlslDefineList::fill(const ProgramSourcesHolder::MacroList& stageDefines)
        {
            // Clearing keeps the capacity, so refilling for the next stage does not allocate again
            // while its defines stay within the reserved count.
            _entries.clear();
            // Only pointers are copied, so the stage's define texts must stay alive until the
            // compiler has read the array.
            for (const HlslDefine& define : hlslStageDefines(stageDefines, _crossCompilerDefines))
                _entries.push_back({define.name, define.value});
            // The compiler is given no count and stops at the entry whose name and value are null.
            _entries.push_back({nullptr, nullptr});
            return _entries.data();
        }

        CompiledStages compileHlslStages(const ProgramSourcesHolder& sources, const HlslProgramSettings& settings,
                                         HlslCompilationResult& result)
        {
            // An unknown profile is accepted and compiled as 5.0. A refusal comes before any
            // source is read and is reported against the vertex stage for want of a real one.
            if (settings.profile != PROFILE_UNKNOWN && settings.profile != PROFILE_SM_5_0)
            {
                fail(result, VERTEX_SHADER,
                     "Requested profile is greater than SM_5.0. DirectX11.0 needs a profile of SM_5.0.");
                return {};
            }
            StagesCompiler compiler(sources, settings, result);
            CompiledStages stages;
            for (const HlslPipelineStage& stage : hlslPipelineStages)
            {
                const qvMemory::StringView source = (sources.*stage.source)();
                // A skipped stage keeps null bytecode, which createShader later takes as nothing
                // to do.
                if (source.empty())
                    continue;
                const qvMemory::String sourceName = settings.name + stage.sourceNameSuffix;
                // The temporary target string lives until the whole call has returned, so its C
                // pointer holds throughout; a prefix of "vs" would give "vs_5_0". The bytecode
                // lands in the slot of the stage's own type, where getBytecode looks for it.
                if (!compiler.compileStage(stage.type, (std::string(stage.targetPrefix) + "_5_0").c_str(), sourceName, source, (sources.*stage.defines)(),
                                           stages.bytecode[stage.type]))
                    return {};
            }
            if (!createShaderObjects(stages, settings.streamOutput, result))
                return {};
            result.success = true;
            // Stage and message return to their defaults, so a result object used again shows
            // nothing of an earlier failure.
            result.stage = VERTEX_SHADER;
            result.message = qvMemory::String();
            return stages;
        }
    }
}
