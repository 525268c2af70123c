#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Buffer;

        // The results of a request's step, seen from the queue it is in; any other value counts as handed over.
        enum REQUEST_RESULT : int
        {
            // It placed itself in another queue: it leaves this one and is not deleted.
            REQUEST_HANDED_OVER = 0,
            // It stays at the front and this queue waits for the next pass.
            REQUEST_NOT_READY = 1,
            // It leaves the queue and is deleted.
            REQUEST_DONE = 2
        };

        // A piece of GPU-side work on resources that belongs to no frame. The queue holding a request owns it;
        // a request that hands itself over takes its ownership to the queue it joins. Each step is finished at
        // once unless a request has something to do there.
        class QV_GRAPHICS_API Dx12ResourceEngineRequest
        {
        public:
            virtual ~Dx12ResourceEngineRequest() = default;
            virtual REQUEST_RESULT recordOnCopy(ID3D12GraphicsCommandList*) { return REQUEST_DONE; }
            virtual REQUEST_RESULT recordOnDirect(ID3D12GraphicsCommandList*) { return REQUEST_DONE; }
            virtual REQUEST_RESULT afterCopyFence() { return REQUEST_DONE; }
            virtual REQUEST_RESULT afterDirectFence() { return REQUEST_DONE; }
            // Whether the request holds the buffer itself (not through a handle), so that it cannot outlive it.
            virtual bool namesBuffer(const Dx12Buffer*) const { return false; }
        };
    }
}
