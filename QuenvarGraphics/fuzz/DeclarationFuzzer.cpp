// libFuzzer entry: the input is read as declaration text of every kind, on the null back-end so that the
// objects' own imports run too; the sanitizers report what goes wrong. The renderer restarts now and then
// so that the objects made from earlier inputs do not pile up.
#include <QuenvarGraphics/core/BackEnds.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/core/MainSystem.h>

#include <testSupport/RecordingUiBackEnd.h>
#include <testSupport/nullGraphics/NullRenderer.h>
#include <testSupport/nullGraphics/NullRendererStart.h>

#include <cstddef>
#include <cstdint>

namespace
{
    class PresentLibraries : public qvGraphics::GraphicsLibraryProbe
    {
    public:
        void* load(const char*) override { return this; }
        void release(void*) override {}
    };

    void startRenderer()
    {
        static PresentLibraries probe;
        qvTestSupport::startNullRenderer(probe);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static unsigned int runs = 0;
    if (runs++ % 512 == 0)
    {
        qvGraphics::MainSystem::kill();
        qvTestSupport::NullGraphicsJournal::instance().reset();
        startRenderer();
    }
    qvTestSupport::NullGraphicsJournal::instance().reset();

    using qvGraphics::ContentLoader;
    const qvMemory::StringView text(reinterpret_cast<const char*>(data), size);
    ContentLoader::processTextureSources(text, true);
    ContentLoader::processSamplerSources(text, true);
    ContentLoader::processBufferSources(text, true);
    ContentLoader::processShaderProgramSources(text, true);
    ContentLoader::processShaderDeclarationSources(text, true);
    ContentLoader::processMeshSources(text, true);
    // Text alone links no parent: these refuse every entry, after reading it.
    ContentLoader::processShaderMemorySlotSources(text);
    ContentLoader::processConstantBufferSources(text);
    ContentLoader::processBlendStateSources(text, true);
    ContentLoader::processDepthStencilStateSources(text, true);
    ContentLoader::processRasterStateSources(text, true);
    ContentLoader::processNodeSources(text);
    ContentLoader::processCameraSources(text);
    ContentLoader::processRenderQueueSources(text);
    ContentLoader::processCompositorSources(text);
    ContentLoader::appendCompositorNodeFromSources(
        text, qvGraphics::CompositorManager::getInstanceRef().createOrRetrieve("fuzzParent"));
    return 0;
}
