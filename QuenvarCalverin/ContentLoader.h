#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/ContentLoadResult.h>
#include <QuenvarCalverin/Material.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarScripts/declarations/DeclarationFiles.h>

namespace qvCalverin
{
    // The declaration files' lines go to this library's log.
    struct ContentLoaderLog
    {
        static void message(const qvMemory::StringView& text, const qvMemory::StringView& source)
        {
            logMessage(text, source);
        }
    };

    // Reads material declarations (one entry or an array of entries) into the material manager and writes
    // trees and objects as declaration files (inputData, inputDataStr, inputDataSources, outputData,
    // saveTreeDeclaration, saveObjectDeclaration). Paths are relative to the working folder.
    class QV_CALVERIN_API ContentLoader : public qvScripts::DeclarationFiles<ContentLoaderLog>
    {
    public:
        static ContentLoadResult<Material> loadMaterialDeclaration(const qvMemory::StringView& path, bool load);
        static ContentLoadResult<Material> processMaterialSources(const qvMemory::StringView& text, bool load);
        // An entry naming an existing material updates it in place; with load set it is then reloaded,
        // whose outcome the material logs itself.
        static ContentLoadResult<Material> processMaterialTree(qvExport::Node* node, bool load);
    };
}
