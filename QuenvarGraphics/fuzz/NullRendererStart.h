#pragma once

// The renderer on the null back-end with the recording UI back-end, for the fuzz targets whose readers make
// renderer objects. It is started again every `every` inputs, so that the objects made from earlier inputs
// do not pile up.
#include <QuenvarGraphics/core/MainSystem.h>

#include <testSupport/nullGraphics/NullRenderer.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

namespace qvGraphicsFuzz
{
    // Every graphics library loads: the null renderer needs none of them, and a probe that records nothing
    // keeps the journal small between restarts.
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
            qvTestSupport::startNullRenderer(probe);
        }
        qvTestSupport::NullGraphicsJournal::instance().reset();
        return restart;
    }
}
