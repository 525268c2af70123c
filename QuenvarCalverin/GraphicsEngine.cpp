/*
 * Starts the renderer and takes it down again together with the managers that depend on it.
 * Shutdown walks a fixed table from first to last, so the order of its entries is the order of
 * destruction.
 */
#include <QuenvarCalverin/ComplexEffectManager.h>
#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/GraphicsEngine.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarGraphics/core/MainSystem.h>

namespace qvCalverin
{
    namespace
    {
        void destroyRenderer()
        {
            // Asking for an existing instance avoids creating a renderer only to destroy it.
            if (qvGraphics::MainSystem* system = qvGraphics::MainSystem::getInstanceIfExisting())
            {
                // The system shuts down while its singleton still exists; kill then removes the
                // instance.
                system->shutdown();
                qvGraphics::MainSystem::kill();
            }
        }

        struct ShutdownStep
        {
            const char* line;
            void (*destroy)();
        };

        // Effects and materials give programs and shaders back to the renderer's managers, which must
        // still exist then.
        constexpr ShutdownStep SHUTDOWN_STEPS[] = {
            {"Destroying ComplexEffectManager...", &ComplexEffectManager::kill},
            {"Destroying EffectManager...", &EffectManager::kill},
            {"Destroying MaterialManager...", &MaterialManager::kill},
            {"Destroying qvGraphics Engine...", &destroyRenderer},
        };
    }

    bool GraphicsEngine::initialize(const Configuration& configuration)
    {
        qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
        // A renderer that already runs is left alone, and the configuration passed is then not
        // applied.
        return system.isInitialized() || system.initialize(configuration);
    }

    void GraphicsEngine::shutdown()
    {
        for (const ShutdownStep& step : SHUTDOWN_STEPS)
        {
            logMessage(step.line, "GraphicsEngine");
            step.destroy();
        }
    }
}
