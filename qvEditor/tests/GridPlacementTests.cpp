// Insertion beside a container and removal of one, on a tab's grid, each case drawn as the grid's cells: a
// letter per container, "." for an empty cell, "#" for a cell two containers cover. "N" is the container
// an insertion made.

#include "EditorLayoutTestSupport.h"

#include <qvEditor/containers/CellSpan.h>
#include <qvEditor/panels/CommonWindowInit.h>

using qvEditor::CellSpan;
using qvEditor::CommonWindowInit;
using qvEditor::InterfaceContainerCreator;
using qvEditor::InterfaceContainerManipulator;

namespace
{
    using Art = std::vector<std::string>;

    // One action on one container, with the drawing before and after it. The target letter must
    // occur in `before`, as the test fetches it with at(), which throws otherwise.
    struct GridCase
    {
        const char* what;
        Art before;
        char target;
        // A title menu entry, or "x" for the close item answered yes.
        const char* action;
        Art after;
    };

    // Turns drawings into containers and back. build() fills host, letters and byLetter; draw()
    // looks each component on the grid up in letters, so a container that appeared after build()
    // has no entry and comes out as N. N is therefore no usable letter in a drawing given to
    // build().
    class GridPlacement : public qvEditorTests::EditorLayoutTest
    {
    protected:
        // Places one container per letter on the bounding box of its cells.
        void build(const Art& art)
        {
            host = makeHost("GRID_HOST", uint32_t(art[0].size()), uint32_t(art.size()));
            // A letter's first cell in reading order fixes its start, and later cells only enlarge
            // its size. For A in {"AAD", "BCD"} the start is (0, 0), and the cell at x = 1 makes
            // the width 1 - 0 + 1 = 2. A letter drawn once keeps the default CellSpan size, which
            // has to be one cell.
            std::map<char, CellSpan> spans;
            for (uint32_t y = 0; y < art.size(); ++y)
                for (uint32_t x = 0; x < art[y].size(); ++x)
                {
                    const char letter = art[y][x];
                    if (letter == '.')
                        continue;
                    auto found = spans.find(letter);
                    if (found == spans.end())
                    {
                        CellSpan span;
                        span.start[0] = x;
                        span.start[1] = y;
                        spans[letter] = span;
                        continue;
                    }
                    CellSpan& span = found->second;
                    // The start never moves, so each letter has to fill a rectangle: a lower cell
                    // left of the start would make the unsigned difference wrap around.
                    span.size[0] = std::max(span.size[0], x - span.start[0] + 1);
                    span.size[1] = std::max(span.size[1], y - span.start[1] + 1);
                }
            for (const auto& entry : spans)
            {
                InterfaceContainerManipulator* container = InterfaceContainerCreator::create();
                gridOf(host)->addComponent(container->getContainer(), entry.second.start[0], entry.second.start[1],
                                           entry.second.size[0], entry.second.size[1], true, true);
                container->getContainer()->setVisibility(true);
                letters[container->getContainer()] = entry.first;
                byLetter[entry.first] = container;
            }
        }

        Art draw() const
        {
            qvWinUi::GridLayout* grid = gridOf(host);
            // Sized from the grid as it is now, so a row or column the action added or removed
            // shows up as a difference in the drawing's dimensions.
            Art art(grid->getGridHeight(), std::string(grid->getGridWidth(), '.'));
            for (uint32_t index = 0; qvWinUi::Component* component = grid->getComponentAt(index); ++index)
            {
                const auto known = letters.find(component);
                const char letter = known != letters.end() ? known->second : 'N';
                const CellSpan span = CellSpan::of(grid, component);
                // The end of a span is exclusive. The second bound keeps a span reaching past the
                // grid from writing outside the strings; the excess is cut off, not drawn.
                for (uint32_t y = span.start[1]; y < span.end(qvEditor::GRID_AXIS_Y) && y < art.size(); ++y)
                    for (uint32_t x = span.start[0]; x < span.end(qvEditor::GRID_AXIS_X) && x < art[y].size(); ++x)
                        art[y][x] = art[y][x] == '.' ? letter : '#';
            }
            return art;
        }

        qvWinUi::Window* host = nullptr;
        std::map<qvWinUi::Component*, char> letters;
        std::map<char, InterfaceContainerManipulator*> byLetter;
    };

    TEST_F(GridPlacement, InsertionsAndRemovalsKeepTheGridTiled)
    {
        // On a close, neighbours take over the freed cells only from a side where they lie within
        // the freed edge. In {"AAD", "BBB"} A frees columns 0 and 1; B below covers columns 0 to 2
        // and overhangs, while D on the right is one row high like A and so widens to three
        // columns.
        const GridCase cases[] = {
            {"under a container two rows high: its last row", {"AB", "AB"}, 'A', "Add container under", {"AB", "NB"}},
            {"under a container one row high: a new row the other columns cross",
             {"AB", "CB"}, 'A', "Add container under", {"AB", "NB", "CB"}},
            {"under the last row: a row at the end", {"AB"}, 'B', "Add container under", {"AB", "AN"}},
            {"above the first row: the other columns move back over it", {"AB"}, 'A', "Add container above", {"NB", "AB"}},
            {"above a container two rows high: its first row", {"AB", "AC"}, 'A', "Add container above",
             {"NB", "AC"}},
            {"left of a container with a left neighbour: a column between", {"AB"}, 'B', "Add container left", {"ANB"}},
            {"left of the first column, a container of another row growing over it",
             {"AB", "CB"}, 'A', "Add container left", {"NAB", "CCB"}},
            {"right of the last column", {"AB"}, 'B', "Add container right", {"ABN"}},
            {"right of a container two columns wide: its last column", {"AA", "BC"}, 'A', "Add container right",
             {"AN", "BC"}},
            {"closing a wide container: its two lower neighbours grow upward",
             {"AAD", "BCD"}, 'A', "x", {"BCD", "BCD"}},
            {"closing a wide container: a lower neighbour overhangs, the right one grows",
             {"AAD", "BBB"}, 'A', "x", {"DDD", "BBB"}},
            {"closing a tall container: its right neighbours grow left", {"ABF", "ACF", "DDF"}, 'A', "x",
             {"BBF", "CCF", "DDF"}},
            {"closing a container over every row removes its columns", {"AB", "AC"}, 'A', "x", {"B", "C"}},
            {"closing a container over every column removes its rows", {"AA", "BC"}, 'A', "x", {"BC"}},
            // No side of the freed cell has its neighbours within it: the cell stays empty rather than
            // the last side's neighbour growing over another container.
            {"closing the middle of a pinwheel", {"AAB", "ECB", "EDD"}, 'C', "x", {"AAB", "E.B", "EDD"}},
        };
        for (const GridCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            build(c.before);
            InterfaceContainerManipulator* target = byLetter.at(c.target);
            // Copied before the action, because a close is expected to destroy the container and
            // its name is needed afterwards to look for it.
            const std::string targetName = qvEditorTests::text(target->getName());
            if (std::string(c.action) == "x")
                pressClose(target);
            else
                chooseTitleEntry(target, c.action);
            EXPECT_EQ(draw(), c.after);
            if (std::string(c.action) != "x")
            {
                // The new container is shown, empty.
                qvWinUi::Component* made = nullptr;
                for (uint32_t i = 0; qvWinUi::Component* component = gridOf(host)->getComponentAt(i); ++i)
                    if (letters.count(component) == 0)
                        made = component;
                // Fatal, unlike the other checks here, because the next lines dereference made. A
                // failure ends the whole test, remaining cases included.
                ASSERT_NE(made, nullptr);
                EXPECT_TRUE(made->getVisibility());
                EXPECT_EQ(InterfaceContainerManipulator::of(made)->getPanel(), nullptr);
                EXPECT_NE(gridOf(host)->getPlacement(made)->resizeHandles[0], nullptr);
            }
            else
                EXPECT_EQ(component(targetName), nullptr);

            // Index 0 is asked for each time, so the loop ends only because deleting a container
            // also takes its component off the grid. The host goes after them, which frees its
            // name for the next build().
            while (qvWinUi::Component* component = gridOf(host)->getComponentAt(0u))
                delete InterfaceContainerManipulator::of(component);
            components()->erase("GRID_HOST");
            // Entries are keyed by component address, and a later case may get a new component at
            // an address used before. A stale entry would then draw an inserted container under an
            // old letter instead of N.
            letters.clear();
            byLetter.clear();
        }
    }

    TEST_F(GridPlacement, TheEdgeWalkStopsAtAHoleAndAtTheEndOfTheEdge)
    {
        build({"AAAB", "CD.E"});
        // A stays on the grid during the walks; freed is just its span, columns 0 to 2 of row 0.
        CellSpan freed = CellSpan::of(gridOf(host), byLetter['A']->getContainer());
        const auto names = [this](const std::vector<qvWinUi::Component*>& found) {
            std::string walked;
            for (qvWinUi::Component* c : found)
                walked += letters.at(c);
            return walked;
        };
        // Column 0 gives C and column 1 gives D; column 2 is empty, so the walk ends there. E lies
        // under column 3, outside the edge.
        EXPECT_EQ(names(CommonWindowInit::collectEdgeNeighbours(gridOf(host), freed, CommonWindowInit::EDGE_BELOW)), "CD");
        EXPECT_EQ(names(CommonWindowInit::collectEdgeNeighbours(gridOf(host), freed, CommonWindowInit::EDGE_ABOVE)), "");
        EXPECT_EQ(names(CommonWindowInit::collectEdgeNeighbours(gridOf(host), freed, CommonWindowInit::EDGE_RIGHT)), "B");
        EXPECT_EQ(names(CommonWindowInit::collectEdgeNeighbours(gridOf(host), freed, CommonWindowInit::EDGE_LEFT)), "");
        freed = CellSpan::of(gridOf(host), byLetter['E']->getContainer());
        EXPECT_EQ(names(CommonWindowInit::collectEdgeNeighbours(gridOf(host), freed, CommonWindowInit::EDGE_ABOVE)), "B");
        // The cell left of E is empty, and the walk doesn't look across it to D.
        EXPECT_EQ(names(CommonWindowInit::collectEdgeNeighbours(gridOf(host), freed, CommonWindowInit::EDGE_LEFT)), "");
    }

    TEST_F(GridPlacement, NothingIsInsertedAtAPointNoContainerCovers)
    {
        build({"A."});
        CommonWindowInit::insertContainerAt(host, qvMaths::Point(500.f, 100.f));
        EXPECT_EQ(draw(), (Art{"A."}));
    }
}
