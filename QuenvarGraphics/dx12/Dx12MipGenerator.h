#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12MipPlan.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace qvGraphics
{
    class Sampler;
    class Shader;

    namespace dx12
    {
        class Dx12MipGenerator;
        class Dx12TextureMipsRequest;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12MipGenerator);

namespace qvGraphics
{
    namespace dx12
    {
        // What the last processed request recorded, for the callers that check a generation.
        struct Dx12MipRecording
        {
            std::vector<Dx12MipDraw> draws;
            uint32_t renderTargetFormat = 0;
            size_t heapPairs = 0;
        };

        // Fills the lower mips of textures on the direct queue, each drawn from the one above it with a
        // full-screen quad and a linear sampler, one texture per call so that a frame's cost stays bounded.
        class QV_GRAPHICS_API Dx12MipGenerator : public qvCommon::SingletonClass<Dx12MipGenerator>
        {
            friend class qvCommon::SingletonClass<Dx12MipGenerator>;

        public:
            // Releases the command list, the pipelines and the render-target heap; requests still
            // queued finish their textures' loads through the resource engine without generation.
            ~Dx12MipGenerator() override;

            // The hidden sampler, program and shader, the command list and the render-target heap.
            void initialize();
            bool isInitialized() const { return _initialized; }
            // The pipeline drawing into that format, made once; null, logged, when it cannot be made.
            ID3D12PipelineState* getPso(uint32_t format);
            void queueRequest(Dx12TextureMipsRequest* request);
            // Records and submits the oldest request, then hands it to the resource engine, which finishes
            // the texture's load once the direct queue has run it. A request that cannot be drawn yet stays
            // queued; one that never can is handed on undrawn.
            void processNextRequest();

            size_t getQueuedCount() const { return _queue.size(); }
            // Requests a call can still act on: none before the generator is initialised.
            size_t getActionableCount() const { return _initialized ? _queue.size() : 0; }
            size_t getCachedPsoCount() const { return _psos.size(); }
            const Dx12MipRecording& getLastRecording() const { return _lastRecording; }

        private:
            Dx12MipGenerator();
            // Why a request cannot be drawn now: null when it can; postponed tells whether a later call may.
            const char* _blocker(bool& postponed) const;
            void _record(Dx12TextureMipsRequest& request, ID3D12PipelineState* pso, uint32_t format);
            void _handOn(Dx12TextureMipsRequest* request);

            ComPtr<ID3D12CommandAllocator> _listAllocator;
            ComPtr<ID3D12GraphicsCommandList> _commandList;
            std::deque<Dx12TextureMipsRequest*> _queue;
            std::unordered_map<uint32_t, ID3D12PipelineState*> _psos;
            ID3D12DescriptorHeap* _renderTargetHeap = nullptr;
            Sampler* _sampler = nullptr;
            Shader* _shader = nullptr;
            bool _initialized = false;
            Dx12MipRecording _lastRecording;
        };
    }
}
