/*
 * Chooses the adapter that gets the device, in two passes over plain records, with the device
 * creation itself left to the caller's function. The first pass logs each adapter and sorts out
 * the hardware candidates and a software fallback. The second tries them in order of preference
 * and stops at the first success, so no further device is made after the one whose index is
 * returned.
 */
#include <QuenvarGraphics/dx12/portable/Dx12AdapterChoice.h>

#include <QuenvarGraphics/LogManager.h>

#include <functional>
#include <map>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            void logDx12AdapterChoice(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Renderer");
            }
        }

        int chooseDx12Adapter(const std::vector<Dx12AdapterRecord>& adapters, const std::function<bool(size_t index)>& createDevice)
        {
            logDx12AdapterChoice("Looking for Dx12 compatible adapters :");
            // A hardware adapter without an output cannot show a window of the engine: never a candidate.
            std::map<uint64_t, size_t, std::greater<uint64_t>> hardware;
            int software = -1;
            for (size_t index = 0; index < adapters.size(); ++index)
            {
                const Dx12AdapterRecord& adapter = adapters[index];
                logDx12AdapterChoice("  - " + adapter.description + (adapter.software ? " [Warp]" : "") + " (" +
                                     std::to_string(adapter.outputCount) + " outputs found)");
                // A software adapter is kept whatever its outputs. For hardware, emplace leaves an
                // existing key alone: with equal memory at indices 0 and 2, index 0 alone becomes
                // a candidate.
                if (adapter.software)
                    software = static_cast<int>(index);
                else if (adapter.outputCount > 0)
                    hardware.emplace(adapter.dedicatedVideoMemory, index);
            }

            // The map is sorted with std::greater, so the walk starts at the largest memory.
            for (const auto& candidate : hardware)
            {
                const bool created = createDevice(candidate.second);
                logDx12AdapterChoice("Trying device creation on adapter '" + adapters[candidate.second].description +
                                     "'... " + (created ? "Success." : "Failure."));
                if (created)
                    return static_cast<int>(candidate.second);
            }
            // Reached if there was no hardware candidate or each one failed.
            if (software >= 0)
            {
                const bool created = createDevice(static_cast<size_t>(software));
                logDx12AdapterChoice(
                    std::string("No compatible hardware adapter found. Trying on the warp device... ") +
                    (created ? "Success." : "Failure."));
                if (created)
                    return software;
            }
            logDx12AdapterChoice("No compatible adapter found. Aborting engine launch.");
            return -1;
        }
    }
}
