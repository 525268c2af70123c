#pragma once

#include <qvEditor/states/DepthStencilStateKind.h>
#include <qvEditor/resourcePanels/TablePanel.h>

namespace qvEditor
{
    // The depth-stencil state kind's panel side: its template and control tables.
    using DepthStencilStatePanel = TablePanel<DepthStencilStateKind>;

    // Of the selected object: the depth test, its write mask and function, then the stencil test, its masks and the front and back faces' operations and functions.
    using DepthStencilStateInterface = KindInterface<DepthStencilStatePanel>;

    using DepthStencilStateInterfaceCreator = KindInterfaceCreator<DepthStencilStatePanel>;
    template <>
    const char* const DepthStencilStateInterfaceCreator::TEMPLATE;

    using DepthStencilStateInterfaceCreatorInternals = KindInterfaceCreatorInternals<DepthStencilStateInterfaceCreator>;

    using DepthStencilStateInterfaceCallbacks = TablePanelCallbacks<DepthStencilStateKind>;
}
