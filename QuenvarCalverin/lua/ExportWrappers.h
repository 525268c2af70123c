#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvExportWrap
        {
            // "qvExport.ExportError": the error record of a load result, read only.
            class QV_CALVERIN_API ExportErrorWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvExport.ExporterLoadResult": what "importIntoTree" gives, owning its tree.
            class QV_CALVERIN_API ExporterLoadResultWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvExport.JsonExporter": JSON text from a tree and back.
            class QV_CALVERIN_API JsonExporterWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvExport.Node": a node of a serialisation tree. Roots made by "new" are the script's; every
            // node reached from another keeps that one alive, and so its tree.
            class QV_CALVERIN_API NodeWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
