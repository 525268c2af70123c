// libFuzzer entry of the material declaration readers: the input is read as declaration text (with load
// on, so that the materials build their programs on the null back-end) and as the materials file of a
// project through the project loader. The renderer restarts now and then so that the materials of earlier
// inputs do not pile up.
#include <QuenvarCalverin/ContentLoader.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/ProjectLoader.h>
#include <QuenvarGraphics/fuzz/NullRendererStart.h>
#include <QuenvarResources/ResourceManager.h>

#include <testSupport/FuzzScratchFolder.h>

#include <cstddef>
#include <cstdint>

namespace
{
    constexpr unsigned int RESTART_EVERY = 512;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvTestSupport::FuzzScratchFolder folder("qv-material-fuzz");
    static unsigned int runs = 0;
    // The materials give their programs back before the renderer they were made on goes; the counter runs
    // in step with the restart's own.
    if (runs++ % RESTART_EVERY == 0)
        qvCalverin::MaterialManager::kill();
    qvGraphicsFuzz::restartNullRendererEvery(RESTART_EVERY);

    const qvMemory::StringView text(reinterpret_cast<const char*>(data), size);
    qvCalverin::ContentLoader::processMaterialSources(text, true);

    folder.clear();
    folder.write("fuzz_materials.qvm", reinterpret_cast<const char*>(data), size);
    const std::string working = folder.path();
    qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
        qvMemory::StringView(working.data(), working.size()));
    qvCalverin::ProjectLoadQuery query;
    query._filePath = "fuzz.qvs";
    qvCalverin::ProjectLoader::load(query);
    return 0;
}
