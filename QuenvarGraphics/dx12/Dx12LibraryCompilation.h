#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureBindings.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        struct HlslCompilationResult;
    }

    namespace dx12
    {
        // The raytracing source as one "lib_6_3" library through the library compiler, bound by name at this
        // first use. False with stage 6 and the compiler's text, or the reason it could not run, in the result.
        QV_GRAPHICS_API bool compileRaytracingLibrary(const ProgramSourcesHolder& sources, bool crossCompilerDefines,
                                                      ComPtr<ID3DBlob>& library, dx11::HlslCompilationResult& result);

        // The functions of a compiled library with their bindings, from the library compiler's container
        // reflection; empty when it cannot be read.
        QV_GRAPHICS_API std::vector<Dx12LibraryFunction> readLibraryFunctions(ID3DBlob* library);
    }
}
