#pragma once

#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/declarations/ContentLoadResult.h>
#include <QuenvarScripts/declarations/DeclarationFiles.h>

namespace qvScripts
{
    // The declaration files' lines go to this library's log.
    struct ContentLoaderLog
    {
        static void message(const qvMemory::StringView& text, const qvMemory::StringView& source)
        {
            logMessage(text, source);
        }
    };

    // Reads script declarations into the script manager and writes trees and objects as declaration files
    // (inputData, inputDataStr, inputDataSources, outputData, saveTreeDeclaration, saveObjectDeclaration).
    // Paths are relative to the working folder.
    class QV_SCRIPTS_API ContentLoader : public DeclarationFiles<ContentLoaderLog>
    {
    public:
        static ContentLoadResult<Script> loadScriptDeclaration(const qvMemory::StringView& path, bool load);
        static ContentLoadResult<Script> processScriptSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<Script> processScriptTree(qvExport::Node* node, bool load);
    };
}
