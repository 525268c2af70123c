#pragma once

#include <QuenvarGraphics/dx12/Dx12HlslCompilation.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureMask.h>
#include <QuenvarGraphics/resources/Program.h>

#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // A binding the signature mask cannot hold ends the compilation of its program.
        struct Dx12MaskRefusal
        {
            bool refused = false;
            SHADER_TYPE stage = VERTEX_SHADER;
            std::string message;
        };

        // The registers every compiled stage binds, read from its reflection into a reset mask. A stage that
        // cannot be reflected and a binding of a type without range are logged and add nothing.
        QV_GRAPHICS_API Dx12MaskRefusal buildDx12SignatureMask(const Dx12CompiledStages& stages,
                                                              const qvMemory::StringView& programName,
                                                              Dx12SignatureMask& mask);

        // The vertex stage's inputs in signature order; empty without a vertex stage, or after logging when it
        // cannot be reflected.
        QV_GRAPHICS_API std::vector<ProgramSemanticEntry> readDx12InputSemantics(ID3DBlob* vertexBytecode);
    }
}
