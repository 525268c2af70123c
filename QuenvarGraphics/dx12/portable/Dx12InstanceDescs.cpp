/*
 * Writes the raytracing instance records of a top-level acceleration structure from transforms and
 * BLAS addresses: packInstanceDescs filters and numbers the sources, and instanceDescOf fills one
 * record.
 */
#include <QuenvarGraphics/dx12/portable/Dx12InstanceDescs.h>

namespace qvGraphics
{
    namespace dx12
    {
        D3D12_RAYTRACING_INSTANCE_DESC instanceDescOf(const qvMaths::Matrix& transform, uint32_t index,
                                                      D3D12_GPU_VIRTUAL_ADDRESS blas)
        {
            D3D12_RAYTRACING_INSTANCE_DESC desc = {};
            for (unsigned int row = 0; row < 3; ++row)
                for (unsigned int col = 0; col < 4; ++col)
                    desc.Transform[row][col] = transform.get(row, col);
            // This field and the hit-group contribution are 24 bits wide, so an index of 16777216
            // or more would be cut.
            desc.InstanceID = index;
            // Only rays whose inclusion mask has bit 0 set can hit the instance.
            desc.InstanceMask = 1;
            desc.InstanceContributionToHitGroupIndex = index;
            desc.Flags = D3D12_RAYTRACING_INSTANCE_FLAG_NONE;
            desc.AccelerationStructure = blas;
            return desc;
        }

        std::vector<D3D12_RAYTRACING_INSTANCE_DESC> packInstanceDescs(const std::vector<Dx12InstanceSource>& sources)
        {
            std::vector<D3D12_RAYTRACING_INSTANCE_DESC> descs;
            descs.reserve(sources.size());
            // The size before the push is the index: if the second of three sources has no BLAS,
            // the first and third get 0 and 1.
            for (const Dx12InstanceSource& source : sources)
                if (source.blas != 0)
                    descs.push_back(instanceDescOf(source.transform, static_cast<uint32_t>(descs.size()), source.blas));
            return descs;
        }
    }
}
