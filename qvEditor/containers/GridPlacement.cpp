/*
 * Inserts a container into a tiled grid at a given point and closes the hole left by a removed
 * one. insertContainerAt picks a row or column and the components before and after the new place;
 * splitNeighbour first tries to take a line of cells from one of them, and insertGridLine adds a
 * new line to the grid when neither can give one. fillFreedSpan works the other way, erasing full
 * lines or letting the neighbours found by collectEdgeNeighbours grow. Spans are changed first and
 * the grid is updated once at the end, by insertContainerAt or by the caller of fillFreedSpan.
 */
#include <qvEditor/containers/GridPlacement.h>

#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/panels/CommonWindowInit.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

namespace qvEditor
{
    namespace
    {
        // The component covering the cell; none for a cell outside the grid.
        qvWinUi::Component* componentAt(const qvWinUi::GridLayout* grid, int64_t column, int64_t row)
        {
            // The coordinates are signed so that a caller may ask for column cx - 1 at cx = 0 and
            // get null here instead of a wrapped index.
            if (column < 0 || row < 0 || column >= int64_t(grid->getGridWidth()) ||
                row >= int64_t(grid->getGridHeight()))
                return nullptr;
            return grid->getComponentAt(uint32_t(column), uint32_t(row));
        }

        // Swaps the coordinates for a walk along y: position 2 along y with 5 across is column 5,
        // row 2.
        qvWinUi::Component* componentAt(const qvWinUi::GridLayout* grid, GRID_AXIS along, int64_t position,
                                        int64_t across)
        {
            return along == GRID_AXIS_X ? componentAt(grid, position, across) : componentAt(grid, across, position);
        }

        void placeResizable(qvWinUi::GridLayout* grid, qvWinUi::Component* container, const CellSpan& span)
        {
            grid->addComponent(container, span.start[GRID_AXIS_X], span.start[GRID_AXIS_Y], span.size[GRID_AXIS_X],
                               span.size[GRID_AXIS_Y], true, true);
        }

        // A new row is a line across the y axis, a new column across x.
        GRID_AXIS lineAxis(bool newRow) { return newRow ? GRID_AXIS_Y : GRID_AXIS_X; }

        // Along which axis an edge runs, and which side of the span it is on.
        GRID_AXIS edgeAxis(CommonWindowInit::EDGE edge)
        {
            return edge == CommonWindowInit::EDGE_BELOW || edge == CommonWindowInit::EDGE_ABOVE ? GRID_AXIS_X
                                                                                               : GRID_AXIS_Y;
        }

        bool edgeAfterSpan(CommonWindowInit::EDGE edge)
        {
            return edge == CommonWindowInit::EDGE_BELOW || edge == CommonWindowInit::EDGE_RIGHT;
        }
    }

    qvWinUi::GridLayout* gridLayoutOf(qvWinUi::Component* component)
    {
        if (component == nullptr || component->getLayout() == nullptr ||
            component->getLayout()->getType() != qvWinUi::GRID)
            return nullptr;
        return static_cast<qvWinUi::GridLayout*>(component->getLayout());
    }

    void CommonWindowInit::insertContainerAt(qvWinUi::Component* window, const qvMaths::Point& point)
    {
        qvWinUi::GridLayout* grid = gridLayoutOf(window);
        if (grid == nullptr)
            return;
        const qvMaths::Point cell = grid->getCellCoordinatesForPoint(point);
        const int64_t cx = int64_t(cell.x);
        const int64_t cy = int64_t(cell.y);
        qvWinUi::Component* found = componentAt(grid, cx, cy);
        if (found == nullptr)
            return;
        const qvMaths::Rectangle area = found->getAreaInParent();
        const int64_t top = int64_t(area.y);
        const int64_t bottom = int64_t(area.y + area.height);
        const int64_t right = int64_t(area.x + area.width);
        const int64_t px = int64_t(point.x);
        const int64_t py = int64_t(point.y);

        bool newRow = true;
        qvWinUi::Component* before = found;
        qvWinUi::Component* after = nullptr;
        // Between top and bottom the point asks for a new column: before the found container while
        // the point is short of its right side, else after it. With top 100, bottom 300 and right
        // 400, point (398, 200) gives a column before it and (402, 200) one after it.
        if (top < py && py < bottom)
        {
            newRow = false;
            if (px < right)
            {
                before = componentAt(grid, cx - 1, cy);
                after = found;
            }
            else
                after = componentAt(grid, cx + 1, cy);
        }
        // At or below the bottom, or above the top but right of the container: a row after it.
        else if (py >= bottom || px >= right)
            after = componentAt(grid, cx, cy + 1);
        else
        {
            before = componentAt(grid, cx, cy - 1);
            after = found;
        }

        InterfaceContainerManipulator* container = InterfaceContainerCreator::create();
        // Whichever case applied, found is either before or after, so insertGridLine has a
        // component to go by.
        if (!splitNeighbour(newRow, container->getContainer(), grid, before, after))
            insertGridLine(newRow, container->getContainer(), grid, before, after);
        grid->update();
        // create() leaves the window hidden; it is shown once the grid has given it its place.
        container->getContainer()->setVisibility(true);
    }

    bool CommonWindowInit::splitNeighbour(bool newRow, qvWinUi::Component* container, qvWinUi::GridLayout* grid,
                                          qvWinUi::Component* before, qvWinUi::Component* after)
    {
        const GRID_AXIS axis = lineAxis(newRow);
        // before gives up its last line on the axis: start 2, size 3 becomes start 2, size 2, and
        // the container gets start 4, size 1. Across the axis the container takes the neighbour's
        // full extent.
        if (before != nullptr)
        {
            CellSpan kept = CellSpan::of(grid, before);
            if (kept.size[axis] > 1)
            {
                --kept.size[axis];
                kept.applyTo(grid, before);
                CellSpan given = kept;
                given.start[axis] = kept.end(axis);
                given.size[axis] = 1;
                placeResizable(grid, container, given);
                return true;
            }
        }
        if (after != nullptr)
        {
            // after gives its first line, so its own start moves: from start 5, size 2 the
            // container gets start 5, size 1 and the neighbour keeps start 6, size 1.
            CellSpan kept = CellSpan::of(grid, after);
            if (kept.size[axis] > 1)
            {
                CellSpan given = kept;
                given.size[axis] = 1;
                ++kept.start[axis];
                --kept.size[axis];
                kept.applyTo(grid, after);
                placeResizable(grid, container, given);
                return true;
            }
        }
        return false;
    }

    void CommonWindowInit::insertGridLine(bool newRow, qvWinUi::Component* container, qvWinUi::GridLayout* grid,
                                          qvWinUi::Component* before, qvWinUi::Component* after)
    {
        qvWinUi::Component* reference = before != nullptr ? before : after;
        if (reference == nullptr)
            return;
        const GRID_AXIS axis = lineAxis(newRow);
        const GRID_AXIS across = otherAxis(axis);
        // Taken before the line goes in: line and the container's extent below rest on the old
        // positions.
        const CellSpan neighbour = CellSpan::of(grid, reference);
        const uint32_t line = before != nullptr ? neighbour.end(axis) : neighbour.start[axis];
        if (newRow)
            grid->insertRow(line);
        else
            grid->insertCol(line);

        // Components of the other tracks that cross the new line grow over it, so that the grid stays
        // tiled beside the new container.
        for (uint32_t index = 0; qvWinUi::Component* component = grid->getComponentAt(index); ++index)
        {
            CellSpan span = CellSpan::of(grid, component);
            // Components in the neighbour's own tracks, the neighbour included, stay as the
            // insertion left them, since the container fills the new line there.
            if (span.overlaps(neighbour, across))
                continue;
            if (before != nullptr)
            {
                if (span.start[axis] <= line && line <= span.end(axis))
                    ++span.size[axis];
                else
                    continue;
            }
            else if (span.start[axis] == line + 1)
            {
                span.start[axis] = line;
                ++span.size[axis];
            }
            else if (span.start[axis] <= line + 1 && line + 1 <= span.end(axis))
                ++span.size[axis];
            else
                continue;
            span.applyTo(grid, component);
        }

        CellSpan given;
        given.start[across] = neighbour.start[across];
        given.size[across] = neighbour.size[across];
        given.start[axis] = line;
        given.size[axis] = 1;
        placeResizable(grid, container, given);
    }

    std::vector<qvWinUi::Component*> CommonWindowInit::collectEdgeNeighbours(const qvWinUi::GridLayout* grid,
                                                                             const CellSpan& freed, EDGE edge)
    {
        std::vector<qvWinUi::Component*> found;
        const GRID_AXIS along = edgeAxis(edge);
        const GRID_AXIS across = otherAxis(along);
        // For freed rows 1 and 2, the row below is 3 and the row above is 0. A span that starts at
        // 0 gives -1, for which componentAt returns null, so the result is empty.
        const int64_t outside =
            edgeAfterSpan(edge) ? int64_t(freed.end(across)) : int64_t(freed.start[across]) - 1;
        for (int64_t position = freed.start[along]; position < int64_t(freed.end(along));)
        {
            qvWinUi::Component* component = componentAt(grid, along, position, outside);
            if (component == nullptr)
                break;
            found.push_back(component);
            // From the neighbour's own end: it may start before the freed span.
            position = int64_t(CellSpan::of(grid, component).end(along));
        }
        return found;
    }

    void fillFreedSpan(qvWinUi::GridLayout* grid, const CellSpan& freed, bool widerThanTall)
    {
        // The span had these columns to itself, so they can go without touching another component.
        // The index stays the same because the following column moves into it after each erase.
        if (freed.size[GRID_AXIS_Y] >= grid->getGridHeight())
        {
            for (uint32_t i = 0; i < freed.size[GRID_AXIS_X]; ++i)
                grid->eraseCol(freed.start[GRID_AXIS_X]);
            return;
        }
        if (freed.size[GRID_AXIS_X] >= grid->getGridWidth())
        {
            for (uint32_t i = 0; i < freed.size[GRID_AXIS_Y]; ++i)
                grid->eraseRow(freed.start[GRID_AXIS_Y]);
            return;
        }

        using Edge = CommonWindowInit::EDGE;
        const Edge wide[] = {CommonWindowInit::EDGE_BELOW, CommonWindowInit::EDGE_ABOVE, CommonWindowInit::EDGE_RIGHT,
                             CommonWindowInit::EDGE_LEFT};
        const Edge tall[] = {CommonWindowInit::EDGE_RIGHT, CommonWindowInit::EDGE_LEFT, CommonWindowInit::EDGE_BELOW,
                             CommonWindowInit::EDGE_ABOVE};
        for (Edge edge : widerThanTall ? wide : tall)
        {
            const std::vector<qvWinUi::Component*> neighbours =
                CommonWindowInit::collectEdgeNeighbours(grid, freed, edge);
            const GRID_AXIS along = edgeAxis(edge);
            // Every direction, the last too, must keep its neighbours within the freed side: one that
            // overhangs would grow over the cells of another component.
            if (neighbours.empty() ||
                CellSpan::of(grid, neighbours.front()).start[along] < freed.start[along] ||
                CellSpan::of(grid, neighbours.back()).end(along) > freed.end(along))
                continue;
            const GRID_AXIS across = otherAxis(along);
            for (qvWinUi::Component* neighbour : neighbours)
            {
                CellSpan span = CellSpan::of(grid, neighbour);
                // Neighbours below or right must also move their start back: with rows 1 and 2
                // freed, one at row 3 of size 1 becomes start 1, size 3. Those above or left only
                // lengthen.
                if (edgeAfterSpan(edge))
                    span.start[across] -= freed.size[across];
                span.size[across] += freed.size[across];
                span.applyTo(grid, neighbour);
            }
            // One edge is enough; when none qualifies, the loop runs out and the cells stay empty.
            return;
        }
    }
}
