#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/declarations/ContentLoadResult.h>

namespace qvScripts
{
    // Reads script declarations into the script manager and writes trees and objects as declaration files.
    // Paths are relative to the working folder.
    class QV_SCRIPTS_API ContentLoader
    {
    public:
        static qvExport::ExporterLoadResult inputData(const qvMemory::StringView& path);
        static qvMemory::String inputDataStr(const qvMemory::StringView& path);
        static qvExport::ExporterLoadResult inputDataSources(const qvMemory::StringView& text);
        static bool outputData(const qvMemory::StringView& data, const qvMemory::StringView& path);
        static bool saveTreeDeclaration(qvExport::Node* node, const qvMemory::StringView& path);
        static bool saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& path);

        static ContentLoadResult<Script> loadScriptDeclaration(const qvMemory::StringView& path, bool load);
        static ContentLoadResult<Script> processScriptSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<Script> processScriptTree(qvExport::Node* node, bool load);
    };
}
