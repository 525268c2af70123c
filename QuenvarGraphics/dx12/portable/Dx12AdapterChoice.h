#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // What the device choice needs to know of one adapter, in the order the system lists them.
        struct Dx12AdapterRecord
        {
            std::string description;
            uint64_t dedicatedVideoMemory = 0;
            bool software = false;
            unsigned int outputCount = 0;
        };

        // Lists the adapters in the log, then tries to make a device on the hardware adapters that drive an
        // output, the one with the most dedicated memory first (of several with the same amount, the first
        // listed), and last on the software adapter (the last one listed). createDevice makes the device on
        // the adapter of that index and says whether it could. Returns the index of the adapter that holds the
        // device, or -1 after logging that none could.
        QV_GRAPHICS_API int chooseDx12Adapter(const std::vector<Dx12AdapterRecord>& adapters,
                                              const std::function<bool(size_t index)>& createDevice);
    }
}
