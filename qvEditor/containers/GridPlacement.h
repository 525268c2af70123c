#pragma once

#include <qvEditor/containers/CellSpan.h>

namespace qvWinUi
{
    class Component;
    class GridLayout;
}

namespace qvEditor
{
    // The grid layout of a component, or null when it has none or another kind.
    qvWinUi::GridLayout* gridLayoutOf(qvWinUi::Component* component);

    // Lets the neighbours of a span just freed on the grid take its cells: whole columns or rows go when
    // the span crossed the grid; otherwise the first edge whose neighbours lie within the span's side
    // grows over it (below, above, right, left for a span wider than tall, else right, left, below, above).
    // The grid is not updated.
    void fillFreedSpan(qvWinUi::GridLayout* grid, const CellSpan& freed, bool widerThanTall);
}
