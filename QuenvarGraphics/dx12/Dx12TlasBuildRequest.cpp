/*
 * Moves a single request object through four steps, from the copy list over its fence to the
 * direct list and its fence. The state is tested anew in both direct steps, because it can be
 * released between them.
 */
#include <QuenvarGraphics/dx12/Dx12TlasBuildRequest.h>

#include <QuenvarGraphics/dx12/Dx12RaytracingState.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>

namespace qvGraphics
{
    namespace dx12
    {
        REQUEST_RESULT Dx12TlasBuildRequest::recordOnCopy(ID3D12GraphicsCommandList*) { return handOverAfterCopy(this); }

        REQUEST_RESULT Dx12TlasBuildRequest::afterCopyFence()
        {
            Dx12ResourceEngine::getInstanceRef().queueOnDirect(this);
            // The direct queue holds the request from here on, so it must not be reported as done.
            return REQUEST_HANDED_OVER;
        }

        REQUEST_RESULT Dx12TlasBuildRequest::recordOnDirect(ID3D12GraphicsCommandList* list)
        {
            if (state == nullptr)
                return REQUEST_DONE;
            state->recordTlasBuild(list);
            pending = false;
            return handOverAfterDirect(this);
        }

        REQUEST_RESULT Dx12TlasBuildRequest::afterDirectFence()
        {
            if (state != nullptr)
                state->completeTlasBuild();
            return REQUEST_DONE;
        }
    }
}
