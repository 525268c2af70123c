#pragma once

#include <qvEditor/states/RasterStateKind.h>
#include <qvEditor/resourcePanels/TablePanel.h>

namespace qvEditor
{
    // The raster-state kind's panel side: its template and control tables.
    using RasterStatePanel = TablePanel<RasterStateKind>;

    // Of the selected object: the fill and cull modes, five switches and the three depth-bias numbers.
    using RasterStateInterface = KindInterface<RasterStatePanel>;

    using RasterStateInterfaceCreator = KindInterfaceCreator<RasterStatePanel>;
    template <>
    const char* const RasterStateInterfaceCreator::TEMPLATE;

    using RasterStateInterfaceCreatorInternals = KindInterfaceCreatorInternals<RasterStateInterfaceCreator>;

    using RasterStateInterfaceCallbacks = TablePanelCallbacks<RasterStateKind>;
}
