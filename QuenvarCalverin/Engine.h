#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/Configuration.h>

namespace qvCalverin
{
    // The whole engine as one unit: the renderer and the Lua environment "QV_CALVERIN_ENV_LUA" with every
    // engine binding. Called on the thread that owns the renderer, while nothing else uses the engine.
    class QV_CALVERIN_API Engine
    {
    public:
        // Starts the renderer unless it runs; false, with nothing else made, when it fails to start. Then
        // gives the engine's environment a fresh Lua state and registers the bindings in it.
        static bool initialize(const Configuration& configuration);
        // Every environment and script, then the rendering side.
        static void shutdown();
    };
}
