#pragma once

#include <cstdint>

namespace qvWinUi
{
    class Component;
    class GridLayout;
}

namespace qvEditor
{
    // The two directions of a grid: columns run along x, rows along y.
    enum GRID_AXIS : uint32_t
    {
        GRID_AXIS_X = 0,
        GRID_AXIS_Y = 1
    };

    inline GRID_AXIS otherAxis(GRID_AXIS axis) { return axis == GRID_AXIS_X ? GRID_AXIS_Y : GRID_AXIS_X; }

    // The cells a component covers on its grid, by axis, so that one piece of code handles a row and a
    // column alike.
    struct CellSpan
    {
        uint32_t start[2] = {0, 0};
        uint32_t size[2] = {1, 1};

        static CellSpan of(const qvWinUi::GridLayout* grid, qvWinUi::Component* component);

        uint32_t end(GRID_AXIS axis) const { return start[axis] + size[axis]; }
        // Whether the two spans share a track of the axis.
        bool overlaps(const CellSpan& other, GRID_AXIS axis) const
        {
            return start[axis] < other.end(axis) && other.start[axis] < end(axis);
        }
        // Applies the span without updating the grid.
        void applyTo(qvWinUi::GridLayout* grid, qvWinUi::Component* component) const;
    };
}
