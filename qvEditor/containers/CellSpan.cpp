/*
 * Copies a component's placement from a grid into a value that can be changed freely, and writes
 * such a value back. The grid itself changes only in applyTo.
 */
#include <qvEditor/containers/CellSpan.h>

#include <QuenvarWinUi/layouts/GridLayout.h>

namespace qvEditor
{
    CellSpan CellSpan::of(const qvWinUi::GridLayout* grid, qvWinUi::Component* component)
    {
        CellSpan span;
        // A component without a placement on this grid yields the default span, one cell at 0, 0.
        if (const qvWinUi::GridLayout::Placement* placement = grid->getPlacement(component))
        {
            span.start[GRID_AXIS_X] = placement->x;
            span.start[GRID_AXIS_Y] = placement->y;
            span.size[GRID_AXIS_X] = placement->width;
            span.size[GRID_AXIS_Y] = placement->height;
        }
        return span;
    }

    void CellSpan::applyTo(qvWinUi::GridLayout* grid, qvWinUi::Component* component) const
    {
        grid->updateComponentCellCoverage(component, start[GRID_AXIS_X], start[GRID_AXIS_Y], size[GRID_AXIS_X],
                                          size[GRID_AXIS_Y], false);
    }
}
