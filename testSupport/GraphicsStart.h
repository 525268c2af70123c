#pragma once

// Starts the renderer's main system on a real back-end, with the platform's own library probe and renderer
// factory, the chosen UI back-end, and the renderer's log captured.

#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/GraphicsLogCapture.h>

namespace qvTestSupport
{
    inline bool startGraphics(qvGraphics::RENDERING_API api, qvWinUi::MainSystem::BackEndFactory uiBackEnd,
                              GraphicsLogCapture& log)
    {
        qvWinUi::MainSystem::setBackEndFactory(uiBackEnd);
        qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
        system.setLibraryProbe(nullptr);
        system.setRendererFactory(nullptr);
        qvGraphics::LogManager::getInstanceRef().setReceiver(&log);
        qvGraphics::Configuration configuration;
        configuration.setWantedApi(api);
        return system.initialize(configuration);
    }
}
