/*
 * Compiles a program's raytracing source into a DXIL library with the DXC compiler, and reads back
 * from such a library which functions it holds and which resources they bind. Both directions
 * create their DXC objects through createInstance, so the same seam can replace them. The library
 * travels as an ID3DBlob pointer, so that it fits beside the other stages' bytecode:
 * compileRaytracingLibrary casts it to that type and readLibraryFunctions casts it back. Compile
 * errors reach the caller through the result, whereas reading reports none and returns an empty
 * list.
 */
#include <QuenvarGraphics/dx12/Dx12LibraryCompilation.h>

#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>
#include <QuenvarGraphics/dx12/Dx12BlobText.h>
#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>
#include <QuenvarGraphics/dx12/Dx12DxcInterfaces.h>
#include <QuenvarGraphics/dx12/Dx12HlslCompilation.h>

#include <string>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // The seam is looked up on each call, so a replacement set between two compilations
            // takes effect for the second.
            HRESULT createInstance(REFCLSID classId, REFIID interfaceId, void** instance)
            {
                const Dx12HlslCompilerSeams& seams = dx12HlslCompilerSeams();
                return seams.createDxcInstance ? seams.createDxcInstance(classId, interfaceId, instance)
                                               : createDxcInstance(classId, interfaceId, instance);
            }

            // Converts UTF-8 to the wide text DXC expects. Empty text returns early because
            // MultiByteToWideChar treats a length of 0 as an error.
            std::wstring wide(const qvMemory::StringView& text)
            {
                if (text.empty())
                    return std::wstring();
                // The first call only measures. As the length is given explicitly, no terminator
                // is counted: the two bytes of "é" give a size of 1, and the wstring adds its own
                // terminator.
                const int size = MultiByteToWideChar(CP_UTF8, 0, text.getData(), static_cast<int>(text.getSize()), nullptr, 0);
                std::wstring converted(static_cast<size_t>(size), L'\0');
                MultiByteToWideChar(CP_UTF8, 0, text.getData(), static_cast<int>(text.getSize()), converted.data(), size);
                return converted;
            }

            // Fills the whole result and returns false, so that a caller can report and leave in a
            // single return statement.
            bool fail(dx11::HlslCompilationResult& result, const qvMemory::StringView& message)
            {
                result.success = false;
                result.stage = RAYTRACING_SHADER;
                result.message = message;
                return false;
            }

            // The container's part tag with 'D' in the lowest byte, which gives 0x4C495844. In
            // little-endian memory its bytes read D, X, I, L.
            constexpr UINT dxilPartKind = 'D' | ('X' << 8) | ('I' << 16) | (static_cast<UINT>('L') << 24);
        }

        // Returns true with the library in place, or false with the result filled. The library
        // pointer is written only at the very end, so a failure leaves it as the caller passed it.
        // Success does not touch the result, which compileDx12Stages sets itself.
        bool compileRaytracingLibrary(const ProgramSourcesHolder& sources, bool crossCompilerDefines, ComPtr<ID3DBlob>& library,
                                      dx11::HlslCompilationResult& result)
        {
            // Every string is in place before a define points at it.
            const std::vector<dx11::HlslDefine> libraryDefines =
                dx11::hlslLibraryDefines(sources.getDefineMacrosRaytracing(), crossCompilerDefines);
            const size_t defineCount = libraryDefines.size();
            std::vector<std::wstring> texts;
            // Two strings per define, so 3 defines reserve 6. This capacity is needed for
            // correctness: if the vector grew while being filled, short strings would move along
            // with their inline characters, and the pointers already stored in the defines would
            // dangle.
            texts.reserve(2 * defineCount);
            std::vector<DxcDefine> defines;
            defines.reserve(defineCount);
            // Name and value are appended as a pair, so they are the last two entries when their
            // pointers are taken: indices 0 and 1 for the first define, 2 and 3 for the second.
            auto addDefine = [&](const qvMemory::StringView& name, const qvMemory::StringView& value) {
                texts.push_back(wide(name));
                texts.push_back(wide(value));
                defines.push_back({texts[texts.size() - 2].c_str(), texts.back().c_str()});
            };
            for (const dx11::HlslDefine& define : libraryDefines)
                addDefine(define.name, define.value);

            ComPtr<IDxcCompiler> compiler;
            ComPtr<IDxcLibrary> dxcLibrary;
            if (FAILED(createInstance(CLSID_DxcCompiler, IID_PPV_ARGS(compiler.GetAddressOf()))) ||
                FAILED(createInstance(CLSID_DxcLibrary, IID_PPV_ARGS(dxcLibrary.GetAddressOf()))))
                return fail(result, "The raytracing library could not be compiled: dxcompiler.dll could not be loaded.");
            ComPtr<IDxcIncludeHandler> includes;
            dxcLibrary->CreateIncludeHandler(includes.GetAddressOf());

            // The blob made from this text is pinned, meaning it refers to these characters
            // without copying them. The string must therefore stay alive and unchanged until
            // Compile has returned.
            const qvMemory::String text = dx11::hlslStageText(sources.getRaytracingMemory(), crossCompilerDefines);
            ComPtr<IDxcBlobEncoding> source;
            if (FAILED(dxcLibrary->CreateBlobWithEncodingFromPinned(text.getData(), static_cast<UINT>(text.getSize()), 0,
                                                                    source.GetAddressOf())))
                return fail(result, "The raytracing library could not be compiled: its source could not be handed over.");

            // Resources without an explicit register are bound automatically in space 0, and -Zpr
            // packs matrices row-major like the flag used for the other stages. The count of 3
            // passed to Compile must follow this array.
            LPCWSTR arguments[] = {L"-auto-binding-space", L"0", L"-Zpr"};
            ComPtr<IDxcOperationResult> operation;
            // The entry point is empty because a library target exports its functions instead of
            // starting at one.
            compiler->Compile(source.Get(), L"Raytracing", L"", L"lib_6_3", arguments, 3, defines.empty() ? nullptr : defines.data(),
                              static_cast<UINT>(defines.size()), includes.Get(), operation.GetAddressOf());
            // GetStatus succeeding only means that the status could be read; the outcome of the
            // compilation is in the status itself. Starting from E_FAIL keeps an unread status
            // from passing as success. A missing operation covers a Compile call that produced
            // nothing.
            HRESULT status = E_FAIL;
            if (!operation || FAILED(operation->GetStatus(&status)) || FAILED(status))
            {
                ComPtr<IDxcBlobEncoding> errors;
                if (operation)
                    operation->GetErrorBuffer(errors.GetAddressOf());
                const qvMemory::String message = textOfBlob(errors.Get());
                return fail(result, message.getSize() != 0 ? qvMemory::StringView(message)
                                                           : qvMemory::StringView("The raytracing library could not be "
                                                                                  "compiled, and the compiler gave no text."));
            }
            ComPtr<IDxcBlob> blob;
            operation->GetResult(blob.GetAddressOf());
            if (!blob)
                return fail(result, "The raytracing library compiled, but the compiler handed back no library.");
            // A library blob answers the methods of a shader blob in the same table order. The reference is taken
            // over as it is: MinGW's ComPtr::Attach adds one of its own, which would never be released.
            *library.ReleaseAndGetAddressOf() = reinterpret_cast<ID3DBlob*>(blob.Detach());
            return true;
        }

        // Lists the library's functions with their resource bindings. The list is empty for a null
        // library, and also when the container cannot be loaded or has no DXIL part to reflect.
        std::vector<Dx12LibraryFunction> readLibraryFunctions(ID3DBlob* library)
        {
            std::vector<Dx12LibraryFunction> functions;
            ComPtr<IDxcContainerReflection> container;
            ComPtr<ID3D12LibraryReflection> reflection;
            UINT part = 0;
            // The order matters: the container is loaded, then the DXIL part is located, and its
            // index selects what to reflect. The first failure skips the remaining calls, so none
            // of them runs on a null container.
            if (library == nullptr || FAILED(createInstance(CLSID_DxcContainerReflection, IID_PPV_ARGS(container.GetAddressOf()))) ||
                FAILED(container->Load(reinterpret_cast<IDxcBlob*>(library))) || FAILED(container->FindFirstPartKind(dxilPartKind, &part)) ||
                FAILED(container->GetPartReflection(part, IID_PPV_ARGS(reflection.GetAddressOf()))))
                return functions;
            D3D12_LIBRARY_DESC description = {};
            reflection->GetDesc(&description);
            for (UINT index = 0; index < description.FunctionCount; ++index)
            {
                ID3D12FunctionReflection* function = reflection->GetFunctionByIndex(static_cast<INT>(index));
                D3D12_FUNCTION_DESC functionDescription = {};
                // A function that cannot be described is skipped, so positions in the returned
                // list need not equal the library's function indices.
                if (function == nullptr || FAILED(function->GetDesc(&functionDescription)))
                    continue;
                Dx12LibraryFunction read;
                read.name = functionDescription.Name != nullptr ? functionDescription.Name : "";
                for (UINT resource = 0; resource < functionDescription.BoundResources; ++resource)
                {
                    D3D12_SHADER_INPUT_BIND_DESC binding = {};
                    // A binding that cannot be read is left out while the function itself stays in
                    // the list. A null name becomes empty text.
                    if (SUCCEEDED(function->GetResourceBindingDesc(resource, &binding)))
                        read.bindings.push_back({binding.Name != nullptr ? binding.Name : "", binding.Type, binding.BindPoint,
                                                 binding.BindCount, binding.Space, binding.Dimension});
                }
                functions.push_back(std::move(read));
            }
            return functions;
        }
    }
}
