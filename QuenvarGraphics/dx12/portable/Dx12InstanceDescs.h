#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarMaths/Matrix.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // What one TLAS instance is written from; a level whose BLAS could not be built has no instance.
        struct Dx12InstanceSource
        {
            qvMaths::Matrix transform;
            D3D12_GPU_VIRTUAL_ADDRESS blas = 0;
        };

        // The engine's matrices are row by row with the translation in the fourth column, as the instance's
        // three rows are: the first twelve floats go over as they are.
        QV_GRAPHICS_API D3D12_RAYTRACING_INSTANCE_DESC instanceDescOf(const qvMaths::Matrix& transform, uint32_t index,
                                                                       D3D12_GPU_VIRTUAL_ADDRESS blas);

        // One instance per source that has a BLAS, in order; the running index, which is the instance id and
        // its hit-group record, counts only the instances written.
        QV_GRAPHICS_API std::vector<D3D12_RAYTRACING_INSTANCE_DESC> packInstanceDescs(const std::vector<Dx12InstanceSource>& sources);
    }
}
