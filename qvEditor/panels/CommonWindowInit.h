#pragma once

#include <qvEditor/containers/CellSpan.h>

#include <QuenvarMaths/Point.h>
#include <QuenvarWinUi/InputEvents.h>
#include <QuenvarWinUi/controls/TabWindow.h>

#include <vector>

namespace qvWinUi
{
    class Component;
    class GridLayout;
}

namespace qvEditor
{
    // What the editor's windows share: the creation window of the resource kinds, and the tabs with the
    // placement of view containers on their grids.
    class CommonWindowInit
    {
    public:
        static constexpr float WIDTH = 250.f;
        static constexpr float HEIGHT = 180.f;
        // Gap around the containers of a tab.
        static constexpr float TAB_BORDER = 4.f;
        static constexpr float MENU_WIDTH = 200.f;

        // The sides of a container, in the order the removal knows them.
        enum EDGE
        {
            EDGE_BELOW,
            EDGE_ABOVE,
            EDGE_RIGHT,
            EDGE_LEFT
        };

        // "EDITOR_VALIDATION_" + suffix and its load and create groups. It binds no callback (the kind does)
        // and does not check for an existing window, so each kind builds it once.
        static qvWinUi::Component* createValidationWindow(const char* suffix, const char* title);

        // A tab "New Tab" whose window has a 1 x 1 grid, with a log view container in it when asked.
        static qvWinUi::TabWindow::Tab* createNewTab(qvWinUi::TabWindow* tabWindow, bool withContainer);
        // The click callback of every tab's window: the release of the right button opens its menu.
        static void onTabWindowClick(qvWinUi::Component* window, const qvWinUi::ClickEventData& click);

        // A new empty container beside the one at the point (client coordinates of the tab's window),
        // splitting a neighbour's span or adding a grid line. Nothing when no container is at the point.
        static void insertContainerAt(qvWinUi::Component* window, const qvMaths::Point& point);
        // Gives the container the last (before) or first (after) line of a neighbour that spans several
        // lines across the new one. False when neither does.
        static bool splitNeighbour(bool newRow, qvWinUi::Component* container, qvWinUi::GridLayout* grid,
                                   qvWinUi::Component* before, qvWinUi::Component* after);
        // Inserts a grid line after before (or at after's start) for the container, and lets the
        // components of the other tracks that cross it grow over it.
        static void insertGridLine(bool newRow, qvWinUi::Component* container, qvWinUi::GridLayout* grid,
                                   qvWinUi::Component* before, qvWinUi::Component* after);
        // The components along one edge of the freed span, in order from its start, until a cell without
        // one or the end of the edge.
        static std::vector<qvWinUi::Component*> collectEdgeNeighbours(const qvWinUi::GridLayout* grid,
                                                                      const CellSpan& freed, EDGE edge);
    };
}
