#include <QuenvarGraphics/core/BackEnds.h>

// The graphics back-ends are Windows libraries: a native build probes none and makes no renderer.
namespace qvGraphics
{
    namespace
    {
        class NoLibraryProbe : public GraphicsLibraryProbe
        {
        public:
            void* load(const char*) override { return nullptr; }
            void release(void*) override {}
        };
    }

    GraphicsLibraryProbe& GraphicsLibraryProbe::getSystemProbe()
    {
        static NoLibraryProbe probe;
        return probe;
    }

    Renderer* createSystemRenderer(RENDERING_API) { return nullptr; }
}
