/*
 * Keeps components on a grid of rows and columns inside a parent component, where one component
 * may span several cells. Each row and column has an entry in a fixed size vector and in a weight
 * vector, and a placement refers to these tracks by index. The grid's size is not stored apart: it
 * is the length of the two fixed size vectors. The import and export overrides carry tracks,
 * borders and placements to and from a description tree, building on the base layout's versions.
 */
#pragma once

#include <QuenvarWinUi/layouts/Layout.h>
#include <QuenvarMaths/Point.h>

#include <vector>

namespace qvWinUi
{
    // Rows and columns over the parent's layout area; a track has a fixed pixel size or shares what the
    // fixed ones leave by weight. Resizable placements get four handles that move weight across an edge.
    class QV_WINUI_API GridLayout : public Layout
    {
    public:
        // Coverage counts tracks, not pixels: x and width are in columns, y and height in rows.
        // With x 1 and width 2 the component covers columns 1 and 2.
        struct Placement
        {
            // Has to be set in a stored placement: the description writer reads the component's
            // name without a null check.
            Component* component = nullptr;
            uint32_t x = 0;
            uint32_t y = 0;
            uint32_t width = 1;
            uint32_t height = 1;
            // Left, right, top, bottom; all null when not resizable.
            LayoutResizeHandle* resizeHandles[4] = {nullptr, nullptr, nullptr, nullptr};
        };

        // Replaces the base's NO_LAYOUT; the base writes this value as the "type" of the
        // description.
        explicit GridLayout(MainSystem* system) : Layout(system) { _type = GRID; }
        ~GridLayout() override;

        uint32_t getGridWidth() const { return uint32_t(_fixedSizeCols.size()); }
        uint32_t getGridHeight() const { return uint32_t(_fixedSizeRows.size()); }
        void setGridWidth(uint32_t count);
        void setGridHeight(uint32_t count);
        float getFixedSizeRow(uint32_t index) const { return valueAt(_fixedSizeRows, index); }
        float getFixedSizeCol(uint32_t index) const { return valueAt(_fixedSizeCols, index); }
        float getWeightRow(uint32_t index) const { return valueAt(_weightRows, index); }
        float getWeightCol(uint32_t index) const { return valueAt(_weightCols, index); }
        void setFixedSizeRow(uint32_t index, float size);
        void setFixedSizeCol(uint32_t index, float size);
        void setWeightRow(uint32_t index, float weight);
        void setWeightCol(uint32_t index, float weight);
        void setInternalBorderWidth(float width);
        void setInternalBorderHeight(float height);
        qvMaths::Point getInternalBorder() const { return _internalBorder; }
        // Takes the row before the column, while getComponentAt and the x, y pairs take the column
        // first.
        void setIgnoreInternalBorderCell(uint32_t row, uint32_t column, bool ignore);
        void insertRow(uint32_t index);
        void insertCol(uint32_t index);
        void eraseRow(uint32_t index);
        void eraseCol(uint32_t index);

        // With updateNow false the caller has to run update() after the last addition, as
        // processComponentsNodeEntry does.
        void addComponent(Component* component, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                          bool resizable, bool updateNow);
        void updateComponentCellCoverage(Component* component, uint32_t x, uint32_t y, uint32_t width,
                                         uint32_t height, bool updateNow);
        qvMaths::Rectangle getComponentCellCoverage(Component* component) const;
        Component* getComponentAt(uint32_t index) const;
        Component* getComponentAt(uint32_t column, uint32_t row) const;
        const Placement* getPlacement(Component* component) const { return findPlacement(component); }
        // (column, row) of the cell holding the point, in the parent's layout area; 0 when outside.
        qvMaths::Point getCellCoordinatesForPoint(const qvMaths::Point& point) const;
        void removeComponent(Component* component) override;

        void setParentComponent(Component* parent) override;
        void update() override;
        void exportClassToTree(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
        void exportComponentsNodeEntry(qvExport::Node* node) override;
        void processComponentsNodeEntry(qvExport::Node* node) override;

        // n + 1 ascending positions of n tracks over the size.
        static std::vector<float> computeTrackPositions(float size, const std::vector<float>& fixedSizes,
                                                        const std::vector<float>& weights);

    private:
        // An index past the last track reads as 0, just like an existing track whose stored value
        // is 0. Compare with the grid's size where the difference matters.
        static float valueAt(const std::vector<float>& values, uint32_t index)
        {
            return index < values.size() ? values[index] : 0.f;
        }
        // Static with the grid as an argument, because the handle's callback supplies only the
        // handle and the pressed flag.
        static void _onResizeHandleActivation(GridLayout* layout, LayoutResizeHandle* handle, bool pressed);
        static void _onResizeHandleMove(GridLayout* layout, LayoutResizeHandle* handle, float dx, float dy);
        static void _makeRoomForNewTrack(const std::vector<float>& fixedSizes, std::vector<float>& weights);
        static void _fillGapAfterErase(const std::vector<float>& fixedSizes, std::vector<float>& weights);
        Placement* findPlacement(Component* component) const;
        static void deletePlacement(Placement* placement);
        bool setTrackValue(std::vector<float>& values, uint32_t index, float value, const char* what,
                           const char* trackName);

        // Components are written to the description in the order of this list.
        std::vector<Placement*> _placements;
        std::vector<float> _fixedSizeRows;
        // Its length is the column count, so _weightCols has to be resized together with it; the
        // two row vectors are tied in the same way.
        std::vector<float> _fixedSizeCols;
        std::vector<float> _weightRows;
        std::vector<float> _weightCols;
        std::vector<std::vector<bool>> _ignoreInternalBorder;
        qvMaths::Point _internalBorder;
    };
}
