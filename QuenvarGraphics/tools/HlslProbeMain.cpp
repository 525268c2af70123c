// Compiles one HLSL text from a request file with the system's compiler and answers by its exit code only, so
// that a compiler that ends its process on a text ends this one and not the renderer's.

#include <QuenvarGraphics/winApi/HlslProbeRequest.h>

#include <windows.h>

#include <d3dcompiler.h>

#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    using qvGraphics::HlslProbeRequest;
    if (argc != 2)
        return int(HlslProbeRequest::UNREADABLE);
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    HlslProbeRequest request;
    if (!file || !request.parse(content.str()))
        return int(HlslProbeRequest::UNREADABLE);

    HMODULE library = LoadLibraryA("d3dcompiler_47.dll");
    const auto compile = library != nullptr ? reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(library, "D3DCompile")))
                                            : nullptr;
    if (compile == nullptr)
        return int(HlslProbeRequest::REFUSED);
    std::vector<D3D_SHADER_MACRO> macros;
    for (const auto& define : request.defines)
        macros.push_back({define.first.c_str(), define.second.c_str()});
    macros.push_back({nullptr, nullptr});
    ID3DBlob* bytecode = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT compiled = compile(request.text.data(), request.text.size(), request.sourceName.c_str(), macros.data(),
                                     nullptr, request.entryPoint.c_str(), request.target.c_str(), request.flags, 0,
                                     &bytecode, &errors);
    if (bytecode != nullptr)
        bytecode->Release();
    if (errors != nullptr)
        errors->Release();
    return int(SUCCEEDED(compiled) ? HlslProbeRequest::COMPILED : HlslProbeRequest::REFUSED);
}
