/*
 * Hands out one fence and one event per slot number, created on first request and kept until the
 * manager is destroyed. Creation goes through a replaceable source, by default the current device
 * and the system. The manager keeps ownership, so callers must neither release the fences nor
 * close the events.
 */
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>

QV_DEFINE_SINGLETON(qvGraphics::dx12::Dx12FenceManager);

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            class DeviceFenceSource : public Dx12FenceSource
            {
            public:
                ComPtr<ID3D12Fence> createFence() override
                {
                    ComPtr<ID3D12Fence> fence;
                    ID3D12Device* device = currentDx12Device();
                    // The fence starts at 0, so a value to wait for must be above 0 or it counts
                    // as already reached.
                    if (device == nullptr || FAILED(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(fence.GetAddressOf()))))
                        fence.Reset();
                    return fence;
                }

                // Auto-reset, so that each wait consumes its own completion.
                HANDLE createEvent() override { return CreateEventA(nullptr, FALSE, FALSE, nullptr); }
            };

            DeviceFenceSource s_deviceSource;

            void logDx12FenceManager(const char* message)
            {
                LogManager::getInstanceRef().log(message, "Dx12FenceManager");
            }
        }

        Dx12FenceManager::Dx12FenceManager() : _source(&s_deviceSource) {}

        Dx12FenceManager::~Dx12FenceManager()
        {
            _fences.clear();
            // An event that could not be created is stored as null, hence the test before closing.
            for (const auto& entry : _events)
                if (entry.second != nullptr)
                    CloseHandle(entry.second);
            _events.clear();
        }

        // Null restores the device source. Slots already filled keep their objects, and the source
        // is not owned, so it must outlive its use.
        void Dx12FenceManager::setSource(Dx12FenceSource* source) { _source = source != nullptr ? source : &s_deviceSource; }

        ID3D12Fence* Dx12FenceManager::getFence(int slot)
        {
            const auto found = _fences.find(slot);
            if (found != _fences.end())
                return found->second.Get();
            ComPtr<ID3D12Fence> fence = _source->createFence();
            if (!fence)
            {
                logDx12FenceManager("Could not create Fence. Aborting.");
                // Nothing is stored on failure, so the next request for this slot tries again.
                return nullptr;
            }
            // Taken before the move below, which leaves the local pointer empty.
            ID3D12Fence* result = fence.Get();
            _fences.emplace(slot, std::move(fence));
            return result;
        }

        HANDLE Dx12FenceManager::getEvent(int slot)
        {
            const auto found = _events.find(slot);
            if (found != _events.end())
                return found->second;
            HANDLE event = _source->createEvent();
            if (event == nullptr)
                logDx12FenceManager("Could not create System Event for fencing. Aborting.");
            // Stored even when null, unlike a failed fence: later requests for the slot return
            // null without another attempt or message.
            _events.emplace(slot, event);
            return event;
        }
    }
}
