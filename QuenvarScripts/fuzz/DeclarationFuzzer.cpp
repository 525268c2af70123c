// libFuzzer entry of the script declaration and project readers: every input is read as script
// declaration text and, written to a file of the process's own scratch folder, as a project's scripts file
// (whose scripts are compiled, never run); the sanitizers report what goes wrong. The script manager is
// dropped now and then so that the scripts made from earlier inputs do not pile up.
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ContentLoader.h>
#include <QuenvarScripts/declarations/ProjectLoader.h>

#include <testSupport/FuzzScratchFolder.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const qvTestSupport::FuzzScratchFolder folder("QuenvarScriptsDeclarationFuzzer");
    static const bool placed = [] {
        const std::string path = folder.path();
        qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(qvMemory::StringView(path.data(), path.size()));
        return true;
    }();
    (void)placed;
    static unsigned int runs = 0;
    if (++runs % 256 == 0)
        qvScripts::ScriptManager::kill();

    const char* text = reinterpret_cast<const char*>(data);
    qvScripts::ContentLoader::processScriptSources(qvMemory::StringView(text, size), false);
    folder.write("fuzz_scripts.qvscripts", text, size);
    qvScripts::ProjectLoadQuery query;
    query._filePath = "fuzz_scripts.qvscripts";
    qvScripts::ProjectLoader::load(query);
    return 0;
}
