#pragma once

// The renderer on the null back-end with the recording UI back-end, for the fuzz targets whose readers make
// renderer objects. It is started again every `every` inputs, so that the objects made from earlier inputs
// do not pile up.
#include <QuenvarGraphics/core/BackEnds.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/core/MainSystem.h>

#include <testSupport/RecordingUiBackEnd.h>
#include <testSupport/nullGraphics/NullRenderer.h>

namespace qvGraphicsFuzz
{
    class PresentLibraries : public qvGraphics::GraphicsLibraryProbe
    {
    public:
        void* load(const char*) override { return this; }
        void release(void*) override {}
    };

    // True when the renderer was started again for this input.
    inline bool restartNullRendererEvery(unsigned int every)
    {
        static unsigned int runs = 0;
        const bool restart = runs++ % every == 0;
        if (restart)
        {
            static PresentLibraries probe;
            qvGraphics::MainSystem::kill();
            qvTestSupport::NullGraphicsJournal::instance().reset();
            qvWinUi::MainSystem::setBackEndFactory(qvTestSupport::RecordingWindowingSystem::create);
            qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
            system.setLibraryProbe(&probe);
            system.setRendererFactory([](qvGraphics::RENDERING_API api) -> qvGraphics::Renderer* {
                return new qvTestSupport::NullRenderer(api, true);
            });
            system.initialize(qvGraphics::Configuration());
        }
        qvTestSupport::NullGraphicsJournal::instance().reset();
        return restart;
    }
}
