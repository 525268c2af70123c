// libFuzzer entry: the input is read as declaration text of every kind, on the null back-end so that the
// objects' own imports run too; the sanitizers report what goes wrong. The renderer restarts now and then
// so that the objects made from earlier inputs do not pile up.
#include "NullRendererStart.h"

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvGraphicsFuzz::restartNullRendererEvery(512);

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
