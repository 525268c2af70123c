// libFuzzer entry of the resource-set reader: the input is a set file and the files it names, written into
// the process's own scratch folder (the working folder) and read there on the null back-end, so that every
// kind's declaration reader and the objects' own imports run; the sanitizers report what goes wrong.
//
// Input layout: the set file's text, then any number of side files, each starting with a line
// "--- <name>" (letters, digits, '.', '_' and '-' only, so that no input writes outside the folder).
// The renderer restarts now and then so that the objects made from earlier inputs do not pile up.
#include "NullRendererStart.h"

#include <QuenvarGraphics/declarations/ResourceSetLoadQuery.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadResult.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarResources/ResourceManager.h>

#include <testSupport/FuzzScratchFolder.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
    const qvTestSupport::FuzzScratchFolder& folder()
    {
        static const qvTestSupport::FuzzScratchFolder made("QuenvarGraphicsResourceSetFuzzer");
        return made;
    }

    bool isSafeName(const std::string& name)
    {
        if (name.empty() || name.size() > 64 || name == "." || name == "..")
            return false;
        for (char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
                return false;
        return true;
    }

    // Writes the set as "set.qvs" and each side file under its name.
    void writeFiles(const std::string& input)
    {
        const std::string marker = "\n--- ";
        size_t end = input.find(marker);
        folder().write("set.qvs", input.data(), end == std::string::npos ? input.size() : end);
        while (end != std::string::npos)
        {
            const size_t nameStart = end + marker.size();
            const size_t nameEnd = input.find('\n', nameStart);
            if (nameEnd == std::string::npos)
                return;
            const std::string name = input.substr(nameStart, nameEnd - nameStart);
            end = input.find(marker, nameEnd);
            const size_t contentEnd = end == std::string::npos ? input.size() : end;
            if (isSafeName(name) && name != "set.qvs")
                folder().write(name, input.data() + nameEnd + 1, contentEnd - nameEnd - 1);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (qvGraphicsFuzz::restartNullRendererEvery(256))
    {
        const std::string path = folder().path();
        qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(qvMemory::StringView(path.data(), path.size()));
    }

    folder().clear();
    writeFiles(std::string(reinterpret_cast<const char*>(data), size));
    qvGraphics::ResourceSetLoadQuery query;
    query.setPath("set.qvs");
    qvGraphics::ResourceSetLoadResult result;
    qvGraphics::ResourceManager::getInstanceRef().loadResourceSetDescFileSync(query, result);
    return 0;
}
