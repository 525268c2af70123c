/*
 * Checks the grid layout from its track arithmetic up to placed components, dragged edges and
 * imported descriptions. GridTest builds on UiTest and gives each test a visible 200 by 100 parent
 * with an empty grid, so expected positions follow from those sizes. Changes go into the grid's
 * tracks and placements, and an update turns them into component areas. Indexes outside the grid
 * are refused or clamped with a logged message, which the tests compare word for word.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarExport/JsonExporter.h>

using namespace qvWinUi;

namespace
{
    // The result has one entry more than there are tracks: track i spans from entry i to entry i +
    // 1.
    std::vector<float> positions(float size, std::vector<float> fixed, std::vector<float> weights)
    {
        return GridLayout::computeTrackPositions(size, fixed, weights);
    }
}

TEST(GridTracks, PositionTable)
{
    EXPECT_EQ((std::vector<float>{0, 100, 200}), positions(200, {0, 0}, {0, 0}));
    // Weights are relative when they add up to more than 1: 1 and 3 share 200 pixels as 50 and
    // 150. If all are zero the tracks are equal, and a fixed size is kept even when it exceeds the
    // space, which leaves the others empty.
    EXPECT_EQ((std::vector<float>{0, 50, 200}), positions(200, {0, 0}, {1, 3}));
    // Fixed 50 of 250: the weighted 0.25 takes 50 of the remaining 200, the zero weight what is left.
    EXPECT_EQ((std::vector<float>{0, 50, 100, 250}), positions(250, {50, 0, 0}, {0, 0.25f, 0}));
    EXPECT_EQ((std::vector<float>{0, 300, 300}), positions(200, {300, 0}, {0, 1}));
}

class GridTest : public UiTest
{
protected:
    void SetUp() override
    {
        // Has to come first, since window() needs the running toolkit.
        UiTest::SetUp();
        parent = window("parent");
        parent->setAreaInParent(qvMaths::Rectangle(0, 0, 200, 100));
        grid = static_cast<GridLayout*>(parent->setLayout(GRID));
        parent->setVisibility(true);
    }

    Component* parent = nullptr;
    GridLayout* grid = nullptr;
};

TEST_F(GridTest, PlacesComponentsInCells)
{
    grid->setGridWidth(2);
    grid->setGridHeight(1);
    Component* a = window("a");
    Component* b = window("b");
    grid->addComponent(a, 0, 0, 1, 1, false, false);
    // The last argument asks for an update at once. Only b passes true, and that single update
    // also lays out a.
    grid->addComponent(b, 1, 0, 1, 1, false, true);
    EXPECT_EQ(parent, a->getParentComponent());
    EXPECT_TRUE(b->isInitialized());
    EXPECT_EQ(0.f, a->getAreaInParent().x);
    EXPECT_EQ(100.f, a->getWidth());
    EXPECT_EQ(100.f, b->getAreaInParent().x);
    EXPECT_EQ(100.f, b->getHeight());

    // Takes effect without a call to update: 100 - 2 * 4 = 92 wide, starting at 4.
    grid->setInternalBorderWidth(4);
    EXPECT_EQ(92.f, a->getWidth());
    EXPECT_EQ(4.f, a->getAreaInParent().x);
    // Takes the row first and the column second, so this is the cell of b. getComponentAt below
    // takes the column first. The flag shows only after the update that follows.
    grid->setIgnoreInternalBorderCell(0, 1, true);
    grid->update();
    EXPECT_EQ(100.f, b->getWidth());
    EXPECT_EQ(100.f, b->getAreaInParent().x);

    EXPECT_EQ(b, grid->getComponentAt(1u, 0u));
    EXPECT_EQ(nullptr, grid->getComponentAt(2u, 0u));
    EXPECT_EQ(1.f, grid->getCellCoordinatesForPoint(qvMaths::Point(150, 50)).x);
    // A point exactly on the border between two columns counts for the left one, and a point
    // outside the grid gives 0.
    EXPECT_EQ(0.f, grid->getCellCoordinatesForPoint(qvMaths::Point(100, 50)).x);
    EXPECT_EQ(0.f, grid->getCellCoordinatesForPoint(qvMaths::Point(500, 50)).x);
}

TEST_F(GridTest, OutOfGridPlacementIsClampedAndLogged)
{
    grid->setGridWidth(3);
    grid->setGridHeight(1);
    // Wider than the parent's 200 pixels on purpose, so that the column a is clamped to, the last
    // one, has no width of its own.
    grid->setFixedSizeCol(0, 300);
    Component* a = window("a");
    grid->addComponent(a, 5, 0, 1, 1, false, true);
    ASSERT_EQ(1u, logger.entries.size());
    EXPECT_EQ("Adding component a with x = 5 and width = 1 (total = 6), while the layout only has 3 columns. "
              "Coordinate will get clamped during update.",
              logger.entries[0].message);
    EXPECT_EQ("GridLayout", logger.entries[0].source);
    // Fixed sizes beyond the space leave nothing to the weighted tracks: one pixel wide at the right end.
    EXPECT_EQ(1.f, a->getWidth());
    EXPECT_EQ(300.f, a->getAreaInParent().x);
}

TEST_F(GridTest, InsertAndEraseTracksMoveWeights)
{
    grid->setGridWidth(2);
    grid->setWeightCol(0, 0.5f);
    grid->setWeightCol(1, 0.5f);
    // The new column gets an equal third and the old ones shrink from 0.5 to make room, so the sum
    // stays 1.
    grid->insertCol(2);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(1.f / 3.f, grid->getWeightCol(i), 1e-6f) << i;

    GridLayout* other = static_cast<GridLayout*>(window("other")->setLayout(GRID));
    other->setGridWidth(3);
    other->setWeightCol(0, 0.25f);
    other->setWeightCol(1, 0.25f);
    other->setWeightCol(2, 0.5f);
    // The remaining weights grow from 0.25 to 0.375 and add up to 0.75, so code that reads weights
    // after an erase must not count on a sum of 1.
    other->eraseCol(2);
    EXPECT_NEAR(0.375f, other->getWeightCol(0), 1e-6f);
    EXPECT_NEAR(0.375f, other->getWeightCol(1), 1e-6f);

    other->eraseCol(7);
    EXPECT_EQ("Trying to erase column at index 7 while layout has only 2 columns. Aborting.", logger.entries.back().message);
}

TEST_F(GridTest, EraseKeepsThePlacementStartingAtTheErasedTrack)
{
    grid->setGridWidth(3);
    grid->setGridHeight(1);
    Component* a = window("a");
    Component* b = window("b");
    Component* c = window("c");
    grid->addComponent(a, 0, 0, 2, 1, false, false);
    grid->addComponent(b, 1, 0, 2, 1, false, false);
    grid->addComponent(c, 2, 0, 1, 1, false, false);
    // Placement a loses one of its two columns and b, which started right after the erased one,
    // keeps its width and moves to 0. No update is needed, as the coverage is read from the
    // placements.
    grid->eraseCol(0);
    const qvMaths::Rectangle coverA = grid->getComponentCellCoverage(a);
    EXPECT_EQ(0.f, coverA.x);
    EXPECT_EQ(1.f, coverA.width);
    EXPECT_EQ(0.f, grid->getComponentCellCoverage(b).x);
    EXPECT_EQ(2.f, grid->getComponentCellCoverage(b).width);
    EXPECT_EQ(1.f, grid->getComponentCellCoverage(c).x);
}

TEST_F(GridTest, TrackMessages)
{
    grid->setGridWidth(1);
    grid->setGridHeight(1);
    grid->setFixedSizeRow(3, 1);
    grid->setFixedSizeCol(3, 1);
    grid->setWeightRow(3, 1);
    grid->setWeightCol(3, 1);
    grid->setIgnoreInternalBorderCell(4, 0, true);
    grid->setIgnoreInternalBorderCell(0, 4, true);
    grid->eraseRow(2);
    // Messages come in the order of the calls above, and the whole list is compared, so an extra
    // message fails too. The spelling "columns(s)" is part of the expected text.
    const std::vector<std::string> expected = {
        "Trying to set a fixed pixel size on row 3 while layout has 1 row(s). Aborting.",
        "Trying to set a fixed pixel size on column 3 while layout has 1 columns(s). Aborting.",
        "Trying to set a weight on row 3 while layout has 1 row(s). Aborting.",
        "Trying to set a weight on column 3 while layout has 1 columns(s). Aborting.",
        "Trying to ignore border offset in row 4 while layout has 1 row(s). Aborting.",
        "Trying to ignore border offset on column 4 while layout has 1 columns(s). Aborting.",
        "Trying to erase row at index 2 while layout has only 1 rows. Aborting.",
    };
    EXPECT_EQ(expected, messages());
}

TEST_F(GridTest, DraggingAnEdgeMovesWeight)
{
    grid->setGridWidth(2);
    grid->setGridHeight(1);
    grid->setWeightCol(0, 0.5f);
    grid->setWeightCol(1, 0.5f);
    Component* a = window("a");
    grid->addComponent(a, 0, 0, 1, 1, true, true);
    // Handle 0 belongs to the left edge and handle 1 to the right. The component sits in the first
    // column, so its left edge is the border of the grid, has nothing to resize against and stays
    // hidden.
    const GridLayout::Placement* placement = grid->getPlacement(a);
    ASSERT_NE(nullptr, placement->resizeHandles[1]);
    auto* left = static_cast<qvTestSupport::RecordedResizeHandle*>(placement->resizeHandles[0]);
    auto* right = static_cast<qvTestSupport::RecordedResizeHandle*>(placement->resizeHandles[1]);
    // The handles load at the first update after their component loaded.
    EXPECT_FALSE(right->loaded);
    grid->update();
    EXPECT_TRUE(right->loaded);
    EXPECT_FALSE(left->visible);
    EXPECT_TRUE(right->visible);

    // Calls the callback directly in place of a mouse drag. 10 of 200 free pixels are a weight of
    // 0.05, taken from column 1 and given to column 0, and the callback lays the grid out again:
    // 0.55 * 200 = 110.
    right->_moveCallback(right, 10.f, 0.f);
    EXPECT_NEAR(0.55f, grid->getWeightCol(0), 1e-6f);
    EXPECT_NEAR(0.45f, grid->getWeightCol(1), 1e-6f);
    EXPECT_EQ(110.f, a->getWidth());

    // A drag past the edge of the grid never leaves a weight at or below zero.
    right->_moveCallback(right, 500.f, 0.f);
    EXPECT_GT(grid->getWeightCol(1), 0.f);

    // Fixed tracks that fill the parent leave no free size: the move is ignored.
    grid->setFixedSizeCol(0, 150);
    grid->setFixedSizeCol(1, 50);
    const float before = grid->getWeightCol(0);
    right->_moveCallback(right, 10.f, 0.f);
    EXPECT_EQ(before, grid->getWeightCol(0));
}

TEST_F(GridTest, RemovingAComponentTakesItOutOfTheParent)
{
    grid->setGridWidth(1);
    grid->setGridHeight(1);
    Component* a = window("a");
    grid->addComponent(a, 0, 0, 1, 1, true, true);
    grid->removeComponent(a);
    // Reads a after the removal: the component is detached from the parent but must not be
    // destroyed.
    EXPECT_EQ(nullptr, a->getParentComponent());
    EXPECT_EQ(nullptr, grid->getComponentAt(0u));
}

// A described track index below 0 names no track: it is refused like any other index outside the grid, and
// track 0 keeps its value.
TEST_F(GridTest, DescribedNegativeTrackIndexIsRefused)
{
    const char* text = R"({"width": 2, "height": 1, "weightCols": [{"index": -1, "weight": 0.75}],
                           "fixedSizeRows": [{"index": -2, "size": 30}]})";
    qvExport::ExporterLoadResult result = qvExport::JsonExporter::importIntoTree(text);
    ASSERT_NE(nullptr, result.root.get());
    // The result holds the tree, so it has to live until the import is done. Both negative
    // indexes, -1 and -2, are reported as the same largest unsigned value, and rows are reported
    // first although the text names weightCols first.
    grid->importClassFromTree(result.root.get());
    EXPECT_EQ(2u, grid->getGridWidth());
    EXPECT_EQ(0.f, grid->getWeightCol(0));
    EXPECT_EQ(0.f, grid->getFixedSizeRow(0));
    EXPECT_EQ((std::vector<std::string>{
                  "Trying to set a fixed pixel size on row 4294967295 while layout has 1 row(s). Aborting.",
                  "Trying to set a weight on column 4294967295 while layout has 2 columns(s). Aborting."}),
              messages());
}

TEST_F(GridTest, DescriptionEntryErrors)
{
    grid->setGridWidth(2);
    grid->setGridHeight(1);
    Component* a = window("a");
    Component* b = window("b");
    qvExport::Node notArray;
    notArray.setAsInt(3);
    grid->processComponentsNodeEntry(&notArray);

    // An unknown name is logged and skipped, so "a" is still placed. The quoted "1" is a string
    // and not an int, which ends the reading, so the valid last entry for "b" is never reached.
    const char* text = R"([{"x": 0, "y": 0, "width": 1, "height": 1, "name": "ghost"},
                           {"x": 0, "y": 0, "width": 1, "height": 1, "name": "a"},
                           {"x": "1", "y": 0, "width": 1, "height": 1, "name": "b"},
                           {"x": 1, "y": 0, "width": 1, "height": 1, "name": "b"}])";
    qvExport::ExporterLoadResult result = qvExport::JsonExporter::importIntoTree(text);
    ASSERT_NE(nullptr, result.root.get());
    grid->processComponentsNodeEntry(result.root.get());
    EXPECT_EQ((std::vector<std::string>{
                  "Components were not provided in an array. Aborting.",
                  "Component not found : ghost",
                  "Lacking or wrong type entry, required list is : 'x' (int), 'y' (int), 'width' (int), "
                  "'height' (int), 'name' (string).",
              }),
              messages());
    EXPECT_EQ("GridLayout::processComponentNodeEntry", logger.entries.back().source);
    // The element before the faulty one stays placed; the faulty one and those after it are not read.
    EXPECT_NE(nullptr, grid->getPlacement(a));
    EXPECT_EQ(nullptr, grid->getPlacement(b));
}
