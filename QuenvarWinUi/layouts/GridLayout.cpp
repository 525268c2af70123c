/*
 * Places components on a grid and lets the user resize its tracks by dragging handles. Each row or
 * column has a fixed pixel size, or, when that is 0, a weight that is its share of the space left
 * over; a weight of 0 means an equal part of what the weights leave. These values sit in parallel
 * vectors that must keep the same length. computeTrackPositions turns them into edge positions,
 * and update applies these to every placement. Placements may reach outside the grid: they are
 * stored as given and clamped when used. A handle's drag changes weights and runs update again.
 */
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarExport/Node.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qvWinUi
{
    namespace
    {
        // Drags never take a weight below this: a weight of 0 would turn the track into a zero-weight one.
        constexpr float MINIMUM_DRAG_WEIGHT = 0.001f;

        std::string str(uint64_t value) { return std::to_string(value); }

        void logText(MainSystem* system, const std::string& text, const char* source)
        {
            system->log(qvMemory::StringView(text.data(), text.size()), source);
        }
    }

    // The placements and their handles belong to the layout; the components do not and are left
    // alive.
    GridLayout::~GridLayout()
    {
        for (Placement* placement : _placements)
            deletePlacement(placement);
    }

    // A placement that is not resizable has null handles, on which delete does nothing.
    void GridLayout::deletePlacement(Placement* placement)
    {
        for (LayoutResizeHandle*& handle : placement->resizeHandles)
        {
            delete handle;
            handle = nullptr;
        }
        delete placement;
    }

    // Compares pointers in insertion order, so a component added twice is found by its earlier
    // placement.
    GridLayout::Placement* GridLayout::findPlacement(Component* component) const
    {
        for (Placement* placement : _placements)
            if (placement->component == component)
                return placement;
        return nullptr;
    }

    // Tracks that remain keep their values. Added ones get neither size nor weight, so they share
    // the space left by the weights. Placements beyond a smaller grid are not changed, so they
    // come back in full if the grid grows again.
    void GridLayout::setGridWidth(uint32_t count)
    {
        _fixedSizeCols.resize(count, 0.f);
        _weightCols.resize(count, 0.f);
        for (std::vector<bool>& row : _ignoreInternalBorder)
            row.resize(count, false);
        if (!_placements.empty())
            update();
    }

    void GridLayout::setGridHeight(uint32_t count)
    {
        _fixedSizeRows.resize(count, 0.f);
        _weightRows.resize(count, 0.f);
        // Rows that already exist are left alone; only new ones are built with one flag per
        // column, which keeps the table rectangular.
        _ignoreInternalBorder.resize(count, std::vector<bool>(_fixedSizeCols.size(), false));
        if (!_placements.empty())
            update();
    }

    // Shared by the four setters below. An index outside the grid is logged and leaves the values
    // unchanged. Nothing is laid out again here: the new value shows at the next update.
    bool GridLayout::setTrackValue(std::vector<float>& values, uint32_t index, float value, const char* what,
                                   const char* trackName)
    {
        if (index < values.size())
        {
            values[index] = value;
            return true;
        }
        const bool rows = std::string(trackName) == "row";
        logText(_parentSystem,
                std::string("Trying to set ") + what + " on " + trackName + " " + str(index) + " while layout has " +
                    str(values.size()) + (rows ? " row(s)" : " columns(s)") + ". Aborting.",
                "GridLayout");
        return false;
    }

    // A size other than 0 takes the row out of the weight sharing and its weight is ignored;
    // setting 0 puts the row back under its weight.
    void GridLayout::setFixedSizeRow(uint32_t index, float size)
    {
        setTrackValue(_fixedSizeRows, index, size, "a fixed pixel size", "row");
    }

    void GridLayout::setFixedSizeCol(uint32_t index, float size)
    {
        setTrackValue(_fixedSizeCols, index, size, "a fixed pixel size", "column");
    }

    // The weight is kept even while the row has a fixed size, but has no effect until that size is
    // 0.
    void GridLayout::setWeightRow(uint32_t index, float weight) { setTrackValue(_weightRows, index, weight, "a weight", "row"); }

    void GridLayout::setWeightCol(uint32_t index, float weight)
    {
        setTrackValue(_weightCols, index, weight, "a weight", "column");
    }

    // The border applies on both sides of a component: a width of 5 makes it 10 pixels narrower
    // than its cells.
    void GridLayout::setInternalBorderWidth(float width)
    {
        _internalBorder.x = width;
        if (!_placements.empty())
            update();
    }

    void GridLayout::setInternalBorderHeight(float height)
    {
        _internalBorder.y = height;
        if (!_placements.empty())
            update();
    }

    // Takes the row first, then the column. The flag is read for the cell where a placement
    // starts, and is seen at the next update.
    void GridLayout::setIgnoreInternalBorderCell(uint32_t row, uint32_t column, bool ignore)
    {
        if (row >= getGridHeight())
        {
            logText(_parentSystem,
                    "Trying to ignore border offset in row " + str(row) + " while layout has " + str(getGridHeight()) +
                        " row(s). Aborting.",
                    "GridLayout");
            return;
        }
        if (column >= getGridWidth())
        {
            logText(_parentSystem,
                    "Trying to ignore border offset on column " + str(column) + " while layout has " +
                        str(getGridWidth()) + " columns(s). Aborting.",
                    "GridLayout");
            return;
        }
        _ignoreInternalBorder[row][column] = ignore;
    }

    // Runs after a track with no size and no weight was inserted. Both vectors must already
    // contain it, because the share is computed from the new track count.
    void GridLayout::_makeRoomForNewTrack(const std::vector<float>& fixedSizes, std::vector<float>& weights)
    {
        const size_t n = weights.size();
        // A single track without weight already takes all the free space.
        if (n < 2)
            return;
        float sum = 0.f;
        unsigned nonZero = 0;
        unsigned zero = 0;
        for (size_t i = 0; i < n; ++i)
        {
            if (fixedSizes[i] != 0.f)
                continue;
            if (weights[i] != 0.f)
            {
                sum += weights[i];
                ++nonZero;
            }
            else
                ++zero;
        }
        // Below a full sum the weights leave something over, which the new track receives without
        // any change. The margin absorbs float rounding.
        if (!(sum > 0.9999f))
            return;
        // Weights 0.5 and 0.5 with a track inserted between them: n is 3 and share is 1/3. Each
        // weighted track gives up 1/6 and ends at 1/3, the new one gets 1/3, and the sum stays 1.
        const float share = 1.f / float(n);
        for (size_t i = 0; i < n; ++i)
        {
            if (fixedSizes[i] != 0.f)
                continue;
            if (weights[i] != 0.f)
                weights[i] -= share / float(nonZero);
            else
                weights[i] = share / float(zero);
        }
    }

    // Runs after a track was erased from both vectors. Tracks with a fixed size take no part.
    void GridLayout::_fillGapAfterErase(const std::vector<float>& fixedSizes, std::vector<float>& weights)
    {
        float sum = 0.f;
        unsigned weighted = 0;
        for (size_t i = 0; i < weights.size(); ++i)
        {
            if (fixedSizes[i] != 0.f)
                continue;
            // A track without weight already absorbs whatever the others leave, so the weights can
            // stay as they are.
            if (weights[i] == 0.f)
                return;
            sum += weights[i];
            ++weighted;
        }
        // Stops when no weighted track is left, which would also make the divisor below 0, or when
        // the weights already add up to about 1.
        if (weighted == 0 || sum >= 0.9999f)
            return;
        const float k = float(weighted);
        for (size_t i = 0; i < weights.size(); ++i)
            if (fixedSizes[i] == 0.f)
                weights[i] += (1.f - sum) / k / k;
    }

    // An index past the end appends the row. Placements starting at or after it move down by one,
    // so they stay on the same tracks; those starting earlier keep their start and span. The
    // caller runs update to show the result.
    void GridLayout::insertRow(uint32_t index)
    {
        index = std::min(index, getGridHeight());
        _fixedSizeRows.insert(_fixedSizeRows.begin() + index, 0.f);
        _weightRows.insert(_weightRows.begin() + index, 0.f);
        _ignoreInternalBorder.insert(_ignoreInternalBorder.begin() + index,
                                     std::vector<bool>(_fixedSizeCols.size(), false));
        for (Placement* placement : _placements)
            if (placement->y >= index)
                ++placement->y;
        // Comes last: it needs the new row in both vectors.
        _makeRoomForNewTrack(_fixedSizeRows, _weightRows);
    }

    // Same steps as insertRow, except that every row of the border flags gains a cell.
    void GridLayout::insertCol(uint32_t index)
    {
        index = std::min(index, getGridWidth());
        _fixedSizeCols.insert(_fixedSizeCols.begin() + index, 0.f);
        _weightCols.insert(_weightCols.begin() + index, 0.f);
        for (std::vector<bool>& row : _ignoreInternalBorder)
            row.insert(row.begin() + index, false);
        for (Placement* placement : _placements)
            if (placement->x >= index)
                ++placement->x;
        _makeRoomForNewTrack(_fixedSizeCols, _weightCols);
    }

    namespace
    {
        // A placement starting at the erased track keeps its start and loses one track of span, rather than
        // moving back (which wraps at 0).
        void shiftAfterErase(uint32_t& start, uint32_t& span, uint32_t index)
        {
            // With index 2: start 1, span 3 becomes span 2; start 2, span 1 stays as it is and now
            // covers the track that moved into its place; start 3 becomes 2. The first case
            // implies a span of at least 2, so it cannot reach 0. The sum is taken in 64 bits so
            // that a huge span does not wrap.
            if (start < index && index < uint64_t(start) + span)
                --span;
            else if (start == index)
                span = std::max(1u, span - 1);
            else if (start > index)
                --start;
        }
    }

    // An index outside the grid is logged and changes nothing. As with insertion, the caller runs
    // update.
    void GridLayout::eraseRow(uint32_t index)
    {
        if (index >= getGridHeight())
        {
            logText(_parentSystem,
                    "Trying to erase row at index " + str(index) + " while layout has only " + str(getGridHeight()) +
                        " rows. Aborting.",
                    "GridLayout");
            return;
        }
        // Sizes, weights and border flags lose the same row together, because the other methods
        // use one index for all three.
        _fixedSizeRows.erase(_fixedSizeRows.begin() + index);
        _weightRows.erase(_weightRows.begin() + index);
        _ignoreInternalBorder.erase(_ignoreInternalBorder.begin() + index);
        for (Placement* placement : _placements)
            shiftAfterErase(placement->y, placement->height, index);
        _fillGapAfterErase(_fixedSizeRows, _weightRows);
    }

    void GridLayout::eraseCol(uint32_t index)
    {
        if (index >= getGridWidth())
        {
            logText(_parentSystem,
                    "Trying to erase column at index " + str(index) + " while layout has only " +
                        str(getGridWidth()) + " columns. Aborting.",
                    "GridLayout");
            return;
        }
        _fixedSizeCols.erase(_fixedSizeCols.begin() + index);
        _weightCols.erase(_weightCols.begin() + index);
        // The flags are stored by row, so the column is cut out of each one.
        for (std::vector<bool>& row : _ignoreInternalBorder)
            row.erase(row.begin() + index);
        for (Placement* placement : _placements)
            shiftAfterErase(placement->x, placement->width, index);
        _fillGapAfterErase(_fixedSizeCols, _weightCols);
    }

    // Returns one more position than there are tracks: track k runs from entry k to entry k + 1,
    // starting at 0. For a size of 500, fixed sizes 100, 0, 0 and weights 0, 0.25, 0, 400 remains:
    // the second track gets 100 and the third 300, giving 0, 100, 200, 500.
    std::vector<float> GridLayout::computeTrackPositions(float size, const std::vector<float>& fixedSizes,
                                                         const std::vector<float>& weights)
    {
        float fixedSum = 0.f;
        float weightSum = 0.f;
        unsigned zeroCount = 0;
        for (size_t k = 0; k < fixedSizes.size(); ++k)
        {
            if (fixedSizes[k] != 0.f)
                fixedSum += fixedSizes[k];
            else if (weights[k] != 0.f)
                weightSum += weights[k];
            else
                ++zeroCount;
        }
        // When the fixed sizes exceed the space, the other tracks shrink to 0 and the fixed ones
        // run past the end.
        const float remaining = size - fixedSum > 0.f ? size - fixedSum : 0.f;
        float zeroShare = 0.f;
        float factor = 1.f;
        // Weights count as plain fractions while a track without weight can take the rest. With no
        // such track they are scaled to fill the space: weights 1 and 3 become 0.25 and 0.75.
        if (zeroCount > 0)
            zeroShare = (1.f - weightSum) / float(zeroCount);
        else if (weightSum != 0.f)
            factor = 1.f / weightSum;
        std::vector<float> positions(fixedSizes.size() + 1, 0.f);
        for (size_t k = 0; k < fixedSizes.size(); ++k)
        {
            float trackSize;
            if (fixedSizes[k] != 0.f)
                trackSize = fixedSizes[k];
            else if (weights[k] != 0.f)
                trackSize = (weights[k] * factor) * remaining;
            else
                trackSize = zeroShare * remaining;
            positions[k + 1] = positions[k] + trackSize;
        }
        return positions;
    }

    // Does nothing until the parent is initialized and the grid has at least one row and one
    // column; the index clamps below subtract 1 from the counts and would wrap at 0.
    void GridLayout::update()
    {
        if (_parentComponent == nullptr || !_parentComponent->isInitialized() || getGridWidth() == 0 ||
            getGridHeight() == 0)
            return;
        const float offX = _parentComponent->getLayoutAllowedOffsetX();
        const float offY = _parentComponent->getLayoutAllowedOffsetY();
        const std::vector<float> rowPos =
            computeTrackPositions(_parentComponent->getLayoutAllowedHeight(), _fixedSizeRows, _weightRows);
        const std::vector<float> colPos =
            computeTrackPositions(_parentComponent->getLayoutAllowedWidth(), _fixedSizeCols, _weightCols);
        const uint32_t nc = getGridWidth();
        const uint32_t nr = getGridHeight();
        for (Placement* placement : _placements)
        {
            // The starting cell decides for the whole span.
            const bool ignore = _ignoreInternalBorder[std::min(placement->y, nr - 1)][std::min(placement->x, nc - 1)];
            const float t = ignore ? 0.f : _internalBorder.x;
            const float u = ignore ? 0.f : _internalBorder.y;
            // These are indices of edges, not of cells, so the count itself is valid. A placement
            // wholly outside the grid gets equal edges and thus an extent of 0. The 64-bit sums
            // keep start plus span from wrapping.
            const uint32_t x0 = std::min(placement->x, nc);
            const uint32_t x1 = uint32_t(std::min<uint64_t>(uint64_t(placement->x) + placement->width, nc));
            const uint32_t y0 = std::min(placement->y, nr);
            const uint32_t y1 = uint32_t(std::min<uint64_t>(uint64_t(placement->y) + placement->height, nr));
            // With column edges 0, 100, 250 and a border of 5, a component in column 1 is 150 - 10
            // = 140 wide and starts at 105 plus the offset. Only the extent is rounded, not the
            // position.
            float d = std::round(colPos[x1] - colPos[x0] - 2.f * t);
            float e = std::round(rowPos[y1] - rowPos[y0] - 2.f * u);
            // Keeps the component at least one pixel wide; written as a negation, it also catches
            // a NaN.
            if (!(d > 1.f))
                d = 1.f;
            if (!(e > 1.f))
                e = 1.f;
            Component* component = placement->component;
            component->setAreaInParent(qvMaths::Rectangle(colPos[x0] + offX + t, rowPos[y0] + offY + u, d, e));

            LayoutResizeHandle** handles = placement->resizeHandles;
            // The four handles are created together or not at all, so the first one answers for
            // all.
            if (handles[0] == nullptr)
                continue;
            const float X = colPos[x0] + offX;
            const float Y = rowPos[y0] + offY;
            const float bw = _internalBorder.x;
            const float bh = _internalBorder.y;
            // Left, right, top, bottom, each two borders thick. The left one lies just before the
            // cell's edge. The right one starts at X + d, which with the border applied is two
            // borders before the far edge, so it lies in the gap between the two components.
            handles[0]->setArea(qvMaths::Rectangle(X - 2.f * bw, Y, 2.f * bw, e));
            handles[1]->setArea(qvMaths::Rectangle(X + d, Y, 2.f * bw, e));
            handles[2]->setArea(qvMaths::Rectangle(X, Y - 2.f * bh, d, 2.f * bh));
            handles[3]->setArea(qvMaths::Rectangle(X, Y + e, d, 2.f * bh));
            // The handles wait until their component is initialized, then load together, once.
            if (component->isInitialized() && !handles[0]->isLoaded())
                for (LayoutResizeHandle* handle : placement->resizeHandles)
                    handle->load();
            // An edge on the outside of the grid has no handle. Otherwise the track just before
            // the edge must not have a fixed size: for the left and top handles that is the
            // neighbour, for the right and bottom ones the component's own last track.
            handles[0]->setVisibility(placement->x != 0 && x0 >= 1 && _fixedSizeCols[x0 - 1] == 0.f);
            handles[1]->setVisibility(uint64_t(placement->x) + placement->width < nc && x1 >= 1 &&
                                      _fixedSizeCols[x1 - 1] == 0.f);
            handles[2]->setVisibility(placement->y != 0 && y0 >= 1 && _fixedSizeRows[y0 - 1] == 0.f);
            handles[3]->setVisibility(uint64_t(placement->y) + placement->height < nr && y1 >= 1 &&
                                      _fixedSizeRows[y1 - 1] == 0.f);
        }
    }

    // A component that reaches outside the grid is still added, with a log message. Passing
    // updateNow as false lets a caller add several components and lay them out once.
    void GridLayout::addComponent(Component* component, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                  bool resizable, bool updateNow)
    {
        if (component == nullptr || _refusesAncestor(component, "GridLayout"))
            return;
        Placement* placement = new Placement();
        placement->component = component;
        placement->x = x;
        placement->y = y;
        // A span of no track has no cell to show and no edge for its handles: it covers one track instead.
        placement->width = std::max(1u, width);
        placement->height = std::max(1u, height);
        DataAllocator* factory = _parentSystem->getDataAllocator();
        // Without a factory the component is added all the same, just without handles.
        if (resizable && factory != nullptr)
        {
            for (int i = 0; i < 4; ++i)
            {
                LayoutResizeHandle* handle = factory->createLayoutResizeHandle();
                handle->_layout = this;
                // The move handler gets back to its placement through this pointer. It stays valid
                // because deletePlacement destroys the handles along with the placement.
                handle->_userData = placement;
                // The callbacks hold a raw pointer to this layout, which is sound because the
                // layout deletes the handles in its destructor.
                handle->_activationCallback = [this](LayoutResizeHandle* h, bool pressed) {
                    _onResizeHandleActivation(this, h, pressed);
                };
                handle->_moveCallback = [this](LayoutResizeHandle* h, float dx, float dy) {
                    _onResizeHandleMove(this, h, dx, dy);
                };
                // Follows the order that update relies on: left and right first, then top and
                // bottom.
                handle->_movesHorizontally = i < 2;
                placement->resizeHandles[i] = handle;
            }
        }
        _placements.push_back(placement);

        const uint64_t nc = getGridWidth();
        const uint64_t nr = getGridHeight();
        const std::string name(component->getComponentName().getData(), component->getComponentName().getSize());
        std::string message;
        // For x = 2 and width = 2 in three columns the total is 4, so this is logged and only
        // column 2 is covered. The check uses the width as passed in, before a 0 is raised to 1.
        if (x >= nc || uint64_t(x) + width > nc)
            message = "Adding component " + name + " with x = " + str(x) + " and width = " + str(width) +
                      " (total = " + str(uint64_t(x) + width) + "), while the layout only has " + str(nc) +
                      " columns. Coordinate will get clamped during update.";
        if (y >= nr || uint64_t(y) + height > nr)
        {
            if (!message.empty())
                message += "\n";
            message += "Adding component " + name + " with y = " + str(y) + " and height = " + str(height) +
                       " (total = " + str(uint64_t(y) + height) + "), while the layout only has " + str(nr) +
                       " rows. Coordinate will get clamped during update.";
        }
        if (!message.empty())
            logText(_parentSystem, message, "GridLayout");

        // The parent is set before the area is computed, since update gives the component an area
        // relative to that parent.
        if (_parentComponent != nullptr)
            component->setParentComponent(_parentComponent, true);
        if (updateNow)
            update();
        // A parent that is already up and visible will not necessarily load late additions, so it
        // is done here, after the area was set.
        if (_parentComponent != nullptr && _parentComponent->isInitialized() && _parentComponent->getVisibility() &&
            !component->isInitialized())
            component->load();
    }

    // Coordinates outside the grid are accepted without a message and clamped by update; a
    // component that was never added is ignored.
    void GridLayout::updateComponentCellCoverage(Component* component, uint32_t x, uint32_t y, uint32_t width,
                                                 uint32_t height, bool updateNow)
    {
        Placement* placement = findPlacement(component);
        if (placement == nullptr)
            return;
        placement->x = x;
        placement->y = y;
        placement->width = std::max(1u, width);
        placement->height = std::max(1u, height);
        if (updateNow)
            update();
    }

    // Counts cells, not pixels: x is the column and y the row, as stored and not clamped to the
    // grid. An unknown component gives a default rectangle.
    qvMaths::Rectangle GridLayout::getComponentCellCoverage(Component* component) const
    {
        const Placement* placement = findPlacement(component);
        if (placement == nullptr)
            return qvMaths::Rectangle();
        return qvMaths::Rectangle(float(placement->x), float(placement->y), float(placement->width),
                                  float(placement->height));
    }

    // Follows the order in which components were added; null past the end.
    Component* GridLayout::getComponentAt(uint32_t index) const
    {
        return index < _placements.size() ? _placements[index]->component : nullptr;
    }

    // Takes the column first, unlike setIgnoreInternalBorderCell. Where placements overlap, the
    // one added first wins.
    Component* GridLayout::getComponentAt(uint32_t column, uint32_t row) const
    {
        for (Placement* p : _placements)
            if (p->x <= column && column < uint64_t(p->x) + p->width && p->y <= row && row < uint64_t(p->y) + p->height)
                return p->component;
        return nullptr;
    }

    // The edges start at 0 and the parent's layout offset is not subtracted from the point. The
    // result holds the column in x and the row in y.
    qvMaths::Point GridLayout::getCellCoordinatesForPoint(const qvMaths::Point& point) const
    {
        if (_parentComponent == nullptr)
            return qvMaths::Point();
        const std::vector<float> rowPos =
            computeTrackPositions(_parentComponent->getLayoutAllowedHeight(), _fixedSizeRows, _weightRows);
        const std::vector<float> colPos =
            computeTrackPositions(_parentComponent->getLayoutAllowedWidth(), _fixedSizeCols, _weightCols);
        // Both ends are included, so a shared edge belongs to the earlier track: with edges 0,
        // 100, 250, the value 100 gives 0 and 101 gives 1. A value outside, such as 300, also
        // gives 0 and cannot be told from the first track.
        const auto find = [](const std::vector<float>& positions, float value) {
            for (size_t c = 0; c + 1 < positions.size(); ++c)
                if (positions[c] <= value && value <= positions[c + 1])
                    return float(c);
            return 0.f;
        };
        return qvMaths::Point(find(colPos, point.x), find(rowPos, point.y));
    }

    // Frees the placement and its handles but not the component, which is only detached from the
    // parent. The other placements keep their cells.
    void GridLayout::removeComponent(Component* component)
    {
        Placement* placement = findPlacement(component);
        if (placement == nullptr)
            return;
        _placements.erase(std::find(_placements.begin(), _placements.end(), placement));
        deletePlacement(placement);
        if (_parentComponent != nullptr)
            component->setParentComponent(nullptr, true);
    }

    // Null is passed on as well, which detaches every component. No layout is computed here.
    void GridLayout::setParentComponent(Component* parent)
    {
        _parentComponent = parent;
        for (Placement* placement : _placements)
            placement->component->setParentComponent(parent, true);
    }

    // Pressing or releasing a handle needs no work, as the weights change while it moves.
    void GridLayout::_onResizeHandleActivation(GridLayout*, LayoutResizeHandle*, bool) {}

    // Moves weight between the component's own tracks and all the tracks on the handle's side of
    // it. Fixed tracks keep their size.
    void GridLayout::_onResizeHandleMove(GridLayout* layout, LayoutResizeHandle* handle, float dx, float dy)
    {
        Placement* placement = static_cast<Placement*>(handle->_userData);
        if (layout == nullptr || placement == nullptr || layout->_parentComponent == nullptr)
            return;
        Component* component = placement->component;
        const bool horizontal = handle->_movesHorizontally;
        const std::vector<float>& fixed = horizontal ? layout->_fixedSizeCols : layout->_fixedSizeRows;
        std::vector<float>& weights = horizontal ? layout->_weightCols : layout->_weightRows;
        const float size = horizontal ? layout->_parentComponent->getWidth() : layout->_parentComponent->getHeight();
        const uint32_t start = horizontal ? placement->x : placement->y;
        const uint32_t span = horizontal ? placement->width : placement->height;
        const float delta = horizontal ? dx : dy;
        // Tells the left or top handle from the opposite one by position. The comparison includes
        // equality because with a border of 0 that handle starts exactly where the component does.
        const bool before = horizontal ? component->getAreaInParent().x >= handle->getArea().x
                                       : component->getAreaInParent().y >= handle->getArea().y;
        const uint32_t n = uint32_t(weights.size());

        float fixedSum = 0.f;
        float weightSum = 0.f;
        unsigned zeroCount = 0;
        for (uint32_t k = 0; k < n; ++k)
        {
            if (fixed[k] != 0.f)
                fixedSum += fixed[k];
            else
            {
                weightSum += weights[k];
                if (weights[k] == 0.f)
                    ++zeroCount;
            }
        }
        // No free space to share: the drag has nothing to move.
        if (!(size - fixedSum > 0.f))
            return;
        // The same share that computeTrackPositions gives a track without weight, so a first drag
        // starts from the size on screen. It is computed once, before shift makes any of these
        // weights explicit.
        const float implicitWeight = zeroCount > 0 ? (1.f - weightSum) / float(zeroCount) : 0.f;
        // Pixels become a fraction of the free space: 40 pixels out of 500 with 100 fixed is 0.1.
        // For the right or bottom handle the sign flips, so h is what the tracks beyond the
        // component gain and the component loses. Dragging the right handle by +40 turns weights
        // 0.5 and 0.5 into 0.6 and 0.4.
        float h = delta / (size - fixedSum);
        if (!before)
            h = -h;

        // Spreads the amount evenly over the tracks in the range that have no fixed size; a range
        // without any is left as it is.
        const auto shift = [&](uint32_t from, uint32_t to, float amount) {
            to = std::min(to, n);
            uint32_t weighted = 0;
            for (uint32_t k = from; k < to; ++k)
                if (fixed[k] == 0.f)
                    ++weighted;
            if (weighted == 0)
                return;
            for (uint32_t k = from; k < to; ++k)
            {
                if (fixed[k] != 0.f)
                    continue;
                const float current = weights[k] != 0.f ? weights[k] : implicitWeight;
                // The floor can make the weights add up to more than 1; once no track is without
                // weight, computeTrackPositions scales them back.
                weights[k] = std::max(MINIMUM_DRAG_WEIGHT, current + amount / float(weighted));
            }
        };
        // Start and end are limited to the track count because a placement may reach outside the
        // grid.
        const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(start) + span, n));
        shift(std::min(start, n), end, -h);
        if (before)
            shift(0, std::min(start, n), h);
        else
            shift(end, n, h);

        // One drag can move any component on the grid, so all are placed again before each is
        // redrawn.
        layout->update();
        for (Placement* p : layout->_placements)
            p->component->updateWindow();
    }
}
