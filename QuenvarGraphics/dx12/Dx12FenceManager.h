#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarMemory/SingletonClass.h>

#include <unordered_map>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12FenceManager;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12FenceManager);

namespace qvGraphics
{
    namespace dx12
    {
        // Where the fence manager gets its fences and events: the current device and the kernel unless a test
        // puts a source of its own in place.
        class QV_GRAPHICS_API Dx12FenceSource
        {
        public:
            virtual ~Dx12FenceSource() = default;
            // Null on failure.
            virtual ComPtr<ID3D12Fence> createFence() = 0;
            virtual HANDLE createEvent() = 0;
        };

        // One fence and one event per slot: 0 for the renderer's direct queue, 1 for the resource engine's
        // queue. Each is made at its slot's first request and owned here until the renderer shuts down.
        class QV_GRAPHICS_API Dx12FenceManager : public qvCommon::SingletonClass<Dx12FenceManager>
        {
            friend class qvCommon::SingletonClass<Dx12FenceManager>;

        public:
            static constexpr int DIRECT_QUEUE_SLOT = 0;
            static constexpr int COPY_QUEUE_SLOT = 1;

            ~Dx12FenceManager() override;

            // Null, logged, when the fence cannot be made; nothing is kept then, so the next request tries again.
            ID3D12Fence* getFence(int slot);
            // A failed event is logged and kept as null: waits then block in SetEventOnCompletion itself, which
            // stays correct.
            HANDLE getEvent(int slot);

            // Null puts the device's own source back.
            void setSource(Dx12FenceSource* source);

        private:
            Dx12FenceManager();

            Dx12FenceSource* _source;
            std::unordered_map<int, ComPtr<ID3D12Fence>> _fences;
            std::unordered_map<int, HANDLE> _events;
        };
    }
}
