#include <QuenvarCalverin/Engine.h>
#include <QuenvarCalverin/GraphicsEngine.h>
#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarGraphics/core/MainSystem.h>

namespace qvCalverin
{
    bool Engine::initialize(const Configuration& configuration)
    {
        qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
        if (!system.isInitialized() && !system.initialize(configuration))
            return false;
        // What the bindings report is their own to log; the engine runs without a binding that failed.
        ScriptsEngine::initialize();
        return true;
    }

    void Engine::shutdown()
    {
        ScriptsEngine::shutdown();
        GraphicsEngine::shutdown();
    }
}
