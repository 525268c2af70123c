#pragma once

#include <QuenvarGraphics/dx11/portable/Dx11BuiltInTexts.h>

namespace qvGraphics
{
    namespace dx12
    {
        using dx11::HlslBuiltInProgram;

        enum DX12_BUILT_IN_PROGRAM
        {
            DX12_BUILT_IN_POSITION,
            DX12_BUILT_IN_UV_NORMAL,
            DX12_BUILT_IN_DEFAULT,
            DX12_BUILT_IN_COMPUTE,
            DX12_BUILT_IN_MIP_GENERATION,
            DX12_BUILT_IN_CONSTANT_BUFFER_PROBE,
            DX12_BUILT_IN_RAYGEN_MISS,
            DX12_BUILT_IN_HIT,
            DX12_BUILT_IN_PROGRAM_COUNT
        };

        // The programs the Direct3D 12 back-end makes for itself: the built-in shaders it does not take from
        // Direct3D 11, the defaults its pipeline states and raytracing states start from, the mip generator's
        // and the probe of root constant buffers it runs at start-up.
        QV_GRAPHICS_API extern const HlslBuiltInProgram dx12BuiltInPrograms[DX12_BUILT_IN_PROGRAM_COUNT];
    }
}
