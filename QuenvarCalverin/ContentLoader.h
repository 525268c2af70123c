#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/ContentLoadResult.h>
#include <QuenvarCalverin/Material.h>
#include <QuenvarExport/Exportable.h>
#include <QuenvarExport/ExporterLoadResult.h>

namespace qvCalverin
{
    // Reads material declarations (one entry or an array of entries) into the material manager and writes
    // trees and objects as declaration files. Paths are relative to the working folder.
    class QV_CALVERIN_API ContentLoader
    {
    public:
        static qvExport::ExporterLoadResult inputData(const qvMemory::StringView& path);
        static qvMemory::String inputDataStr(const qvMemory::StringView& path);
        static qvExport::ExporterLoadResult inputDataSources(const qvMemory::StringView& text);
        static bool outputData(const qvMemory::StringView& data, const qvMemory::StringView& path);
        static bool saveTreeDeclaration(qvExport::Node* node, const qvMemory::StringView& path);
        static bool saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& path);

        static ContentLoadResult<Material> loadMaterialDeclaration(const qvMemory::StringView& path, bool load);
        static ContentLoadResult<Material> processMaterialSources(const qvMemory::StringView& text, bool load);
        // An entry naming an existing material updates it in place; with load set it is then reloaded,
        // whose outcome the material logs itself.
        static ContentLoadResult<Material> processMaterialTree(qvExport::Node* node, bool load);
    };
}
