/*
 * Moves declarations between files, JSON text and node trees. Reading resolves the name against
 * the working folder, loads the bytes and hands them to the parser through inputDataSources.
 * Writing turns a tree or an object into text and ends in outputData, which resolves names the
 * same way. Callers learn of a failure from the return value: a result without a tree, or false.
 */
#include <QuenvarGraphics/declarations/ContentLoader.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/ReadingFile.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarResources/ResourceManager.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qvGraphics
{
    namespace
    {
        // Path texts are UTF-8, whatever the system's code page.
        std::filesystem::path systemPath(const qvMemory::StringView& path)
        {
            // std::string must not be given a null pointer, even with size 0, so a view without
            // data is replaced by an empty literal.
            return std::filesystem::u8path(std::string(path.getData() != nullptr ? path.getData() : "", path.getSize()));
        }

        void log(const qvMemory::StringView& message, const qvMemory::StringView& source)
        {
            LogManager::getInstanceRef().log(message, source);
        }
    }

    qvExport::ExporterLoadResult ContentLoader::inputData(const qvMemory::StringView& name)
    {
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        const qvMemory::String path = files.getAbsoluteFromWorkingDir(name);
        // Opened only to find out whether it can be; the temporary stream is closed again before
        // the file is loaded. This gives a missing file its own log line instead of a parse
        // failure.
        if (!std::ifstream(systemPath(path)).is_open())
        {
            log(qvMemory::String("Can't find Object Declaration file ") + path, "ContentLoader::inputData");
            return qvExport::ExporterLoadResult();
        }
        const qvMemory::Buffer bytes = files.loadFileIntoMemory(path, false);
        // A named local, so that it lives until the parse below has returned; a temporary would be
        // gone before the parse began.
        const qvExport::ReadingFile reading(name);
        return inputDataSources(qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
    }

    qvMemory::String ContentLoader::inputDataStr(const qvMemory::StringView& name)
    {
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        const qvMemory::Buffer bytes = files.loadFileIntoMemory(files.getAbsoluteFromWorkingDir(name), false);
        return qvMemory::String(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize());
    }

    qvExport::ExporterLoadResult ContentLoader::inputDataSources(const qvMemory::StringView& text)
    {
        qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(text);
        if (!parsed.failed)
            return parsed;
        for (const qvExport::ParseFailureLine& line : qvExport::parseFailureLines(parsed, "ContentLoader::inputDataSources"))
            log(line.message, line.source);
        // The caller sees only the missing tree: the reasons went to the log.
        return qvExport::ExporterLoadResult();
    }

    bool ContentLoader::outputData(const qvMemory::StringView& text, const qvMemory::StringView& name)
    {
        // Written where reads look for it, so that a saved declaration reloads from the same name.
        const qvMemory::String path = qvResources::ResourceManager::getInstanceRef().getAbsoluteFromWorkingDir(name);
        std::ofstream file(systemPath(path), std::ios::out | std::ios::trunc);
        if (file.is_open())
        {
            file.write(text.getData(), static_cast<std::streamsize>(text.getSize()));
            const bool written = file.good();
            file.close();
            // Closing flushes what the stream still holds, so a full disk may show only then. The
            // state is therefore tested both after the write and after the close.
            if (written && !file.fail())
                return true;
        }
        log(qvMemory::String("Error when trying to open file saving : ") + name, "ContentLoader");
        return false;
    }

    bool ContentLoader::saveTreeDeclaration(qvExport::Node* tree, const qvMemory::StringView& name)
    {
        // Refused before outputData, which would empty an existing file on opening it.
        if (tree == nullptr)
            return false;
        return outputData(qvExport::JsonExporter::exportTreeIntoString(tree), name);
    }

    bool ContentLoader::saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& name)
    {
        if (object == nullptr)
            return false;
        return outputData(qvExport::JsonExporter::exportObjectIntoString(object), name);
    }
}
