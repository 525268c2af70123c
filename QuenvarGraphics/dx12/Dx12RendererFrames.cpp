// The renderer's per-frame routines and its one synchronous compute dispatch.

#include <QuenvarGraphics/dx12/Dx12Renderer.h>

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx12/Dx12BakedCommandList.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12MipGenerator.h>
#include <QuenvarGraphics/dx12/Dx12Passes.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Shader.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Each pool reads the fence for itself: the later ones may find more completed.
            template <class Pool>
            void recycle(ID3D12Fence* fence)
            {
                // Runs once for each pool type named by postRenderRoutine(), passing on the fence
                // value reached at that moment.
                Pool::getInstanceRef().processPendingReleases(fence->GetCompletedValue());
            }

            // Refuses a missing shader, a shader without a program, a program still UNLOADED or
            // LOADING, and a program that is not a compute one. Any other load state passes.
            bool dispatchable(Shader* shader)
            {
                Program* program = shader != nullptr ? shader->getProgram() : nullptr;
                return program != nullptr && program->getLoadState() != UNLOADED && program->getLoadState() != LOADING &&
                       program->getType() == PROGRAM_COMPUTE;
            }
        }

        // The engine goes first because draining its requests submits batches and signals of its
        // own; flushSystem() then comes after all of them.
        void Dx12Renderer::flushRendering()
        {
            Dx12ResourceEngine::getInstanceRef().flushRequests();
            flushSystem();
        }

        // A single pass that does not block on a fence: requests that are not ready stay queued
        // for a later pass.
        void Dx12Renderer::preRenderRoutine() { Dx12ResourceEngine::getInstanceRef().updateRequests(); }

        // Closes a frame: takes back what the GPU has finished with, presents, then signals.
        // Without a direct-queue fence the whole routine is skipped, presenting and frame counting
        // included.
        void Dx12Renderer::postRenderRoutine()
        {
            Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
            ID3D12Fence* fence = fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
            if (fence == nullptr)
                return;
            // Read once, so that both buffer pools below judge by the same completed value.
            const uint64_t completed = fence->GetCompletedValue();
            recycle<Dx12CommandAllocatorPool>(fence);
            recycle<Dx12ShaderSamplerHeapPool>(fence);
            recycle<Dx12ShaderSrvHeapPool>(fence);
            recycle<Dx12SamplerHeapPool>(fence);
            recycle<Dx12SrvHeapPool>(fence);
            recycle<Dx12RtvHeapPool>(fence);
            const uint64_t frameValue = getCurrentFenceValue();
            Dx12ConstantBufferPool::getInstanceRef().nextFrame(completed, frameValue);
            Dx12InstanceBufferPool::getInstanceRef().nextFrame(completed, frameValue);
            Dx12MipGenerator::getInstanceRef().processNextRequest();
            // An off-screen context has no swap chain and presents nothing.
            if (RenderContext* context = RenderContextManager::getInstanceRef().getActiveRenderContext())
                context->present();
            ++_frameCounter;
            // Signalled last, after the mip work and the present, so that the fence reaches this
            // value only when the direct queue is through with what was put on it before.
            addGpuSignal(fence);
        }

        // Runs the shader and blocks until the GPU is done with it. Each false return comes before
        // ExecuteCommandLists, so false means that no dispatch was submitted.
        bool Dx12Renderer::launchComputeShader(Shader* shader, unsigned int x, unsigned int y, unsigned int z)
        {
            if (!dispatchable(shader))
                return false;
            Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
            ID3D12Fence* fence = fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
            ID3D12CommandQueue* queue = currentDirectQueue();
            if (fence == nullptr || queue == nullptr)
                return false;
            Dx12ComputePass pass;
            pass.setShader(shader);
            pass.setX(x);
            pass.setY(y);
            pass.setZ(z);
            Dx12BakedCommandList commands;
            ID3D12GraphicsCommandList* list = commands.getCommandList();
            if (list == nullptr)
                return false;
            commands.addCommand(CHAIN_BEGIN, nullptr);
            // The pass goes in by address, so it must outlive the baked list. Being declared
            // before the list, it is also destroyed after it.
            commands.addCommand(COMPUTE_PASS, &pass);
            Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
            // An allocator the list already came with goes back to the pool before a new one takes
            // its place.
            if (commands.getAllocator() != nullptr)
                allocators.releaseDeferred(commands.getAllocator());
            // The list's destructor hands this allocator back with the signal below as its tag.
            commands.setAllocator(allocators.acquire());
            if (commands.getAllocator() == nullptr || FAILED(list->Reset(commands.getAllocator(), nullptr)))
                return false;
            commands.prepareFrameBarriers();
            commands.execute(list);
            // Direct3D 12 executes closed lists only.
            list->Close();
            ID3D12CommandList* lists[] = {list};
            queue->ExecuteCommandLists(1, lists);
            // Comes before the final signal, so that the wait below also covers direct-queue
            // batches submitted by this flush.
            Dx12ResourceEngine::getInstanceRef().flushRequests();
            // The signal is added while the arguments are evaluated, and its value is the one
            // waited for, with no timeout.
            cpuWaitFor(fence, fences.getEvent(Dx12FenceManager::DIRECT_QUEUE_SLOT), addGpuSignal(fence), INFINITE);
            return true;
        }
    }
}
