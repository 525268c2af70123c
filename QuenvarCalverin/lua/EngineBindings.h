#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        // The export vocabulary: the node natures and value types in "qvExport", then the export wrappers.
        QV_CALVERIN_API void registerExportBindings(qvScripts::Environment* environment);
        // The graphics vocabulary: its wrappers, with the primitive topologies in "qvGraphics" and the
        // namespace "qvGraphics.RESOURCE_LOAD_STATE" among them.
        QV_CALVERIN_API void registerGraphicsBindings(qvScripts::Environment* environment);
        QV_CALVERIN_API void registerPrimitiveTopologyConstants(qvScripts::Environment* environment);
    }
}
