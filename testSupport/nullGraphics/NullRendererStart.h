#pragma once

// Starts the renderer's main system on the null back-end over the recording UI back-end, outside a test
// fixture (fuzz targets and benchmarks).

#include <QuenvarGraphics/core/BackEnds.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/core/MainSystem.h>

#include <testSupport/RecordingUiBackEnd.h>
#include <testSupport/nullGraphics/NullRenderer.h>

namespace qvTestSupport
{
    // The probe must outlive the renderer.
    inline bool startNullRenderer(qvGraphics::GraphicsLibraryProbe& probe)
    {
        qvWinUi::MainSystem::setBackEndFactory(RecordingWindowingSystem::create);
        qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
        system.setLibraryProbe(&probe);
        system.setRendererFactory(
            [](qvGraphics::RENDERING_API api) -> qvGraphics::Renderer* { return new NullRenderer(api, true); });
        return system.initialize(qvGraphics::Configuration());
    }
}
