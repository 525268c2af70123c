#pragma once

#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequest.h>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Buffer;
        class Dx12RaytracingState;

        // One TLAS build of a raytracing state: waits behind the uploads queued before it (mesh data, BLAS
        // inputs), is recorded on the direct list, and completes once the direct queue has passed it. A state
        // released in the meantime leaves it with no state; it then ends without effect.
        class QV_GRAPHICS_API Dx12TlasBuildRequest : public Dx12ResourceEngineRequest
        {
        public:
            explicit Dx12TlasBuildRequest(Dx12RaytracingState* state) : state(state) {}

            REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) override;
            REQUEST_RESULT afterCopyFence() override;
            REQUEST_RESULT recordOnDirect(ID3D12GraphicsCommandList* list) override;
            REQUEST_RESULT afterDirectFence() override;

            Dx12RaytracingState* state = nullptr;
            // The TLAS built for this request; null until recorded, and after a build that could not be recorded.
            Dx12Buffer* result = nullptr;
            bool pending = true;
        };
    }
}
