#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/Configuration.h>

namespace qvCalverin
{
    // The rendering side of the engine: the renderer main system, and at shut-down the managers of effects
    // and materials, which hand their programs and shaders back to the renderer first.
    class QV_CALVERIN_API GraphicsEngine
    {
    public:
        // True when the renderer runs, whether this call or an earlier one started it.
        static bool initialize(const Configuration& configuration);
        // Complex effects, effects, materials, then the renderer; each step logs its line first and skips
        // what does not exist.
        static void shutdown();
    };
}
