#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12RtPipelineDescription.h>

#include <cstdint>
#include <unordered_set>

namespace qvGraphics
{
    class Program;
    class Shader;

    namespace dx12
    {
        // The raytracing pipeline of one raytracing pass: the raygen/miss library and the libraries and hit
        // groups of the hit shaders the traced queue uses, built whole into one state object.
        class QV_GRAPHICS_API Dx12RtPso
        {
        public:
            Dx12RtPso();
            Dx12RtPso(const Dx12RtPso&) = delete;
            Dx12RtPso& operator=(const Dx12RtPso&) = delete;

            // False when the raygen/miss program is no raytracing library (no state object). A state object
            // that the device refuses is logged and leaves none, but counts as built.
            bool build();
            void release();

            // The export of the shader's hit group in the last build; null when it has none.
            const std::wstring* hitGroupNameOf(const Shader& shader) const;

            Program* raygenMissProgram = nullptr;
            std::unordered_set<Program*> hitPrograms;
            std::unordered_set<Shader*> hitShaders;
            ComPtr<ID3D12StateObject> stateObject;
            Dx12RtPipelineNames names;
            uint32_t maxTraceRecursionDepth = 1;
        };
    }
}
