#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstdint>

namespace qvExport
{
    class Node;
}

namespace qvWinUi
{
    class Component;
    class GridLayout;
}

namespace qvEditor
{
    // The editor's own settings file: the working folder, the main window's mode and area, the theme and
    // every tab with its grid and containers. Read once at start-up, written once when the main window
    // closes. Members of the wrong JSON type are skipped one by one; numbers that would make a grid or a
    // span nobody can show are skipped with a line in the log. UI thread.
    class EditorConfig
    {
    public:
        // The most rows or columns a tab's grid takes from the file.
        static constexpr double MAX_GRID_TRACKS = 64.;
        // The smallest width and height a windowed main window gets.
        static constexpr float MIN_WINDOW_SIZE = 64.f;

        // No file, or one that does not parse, leaves the defaults with the main window maximised; a file
        // that does not parse is reported and kept beside itself with ".bak" appended.
        static void load(const qvMemory::StringView& path);
        // Replaces the file with the current state.
        static void save(const qvMemory::StringView& path);

        // "theme", "window" and "layout" of a parsed file.
        static void importLayout(qvExport::Node* root);
        static void exportLayout(qvExport::Node* root);
        static void importMainWindow(qvExport::Node* root);
        static void importGrid(qvExport::Node* grid, qvWinUi::GridLayout* layout);
        static void exportGrid(qvExport::Node* grid, qvWinUi::GridLayout* layout);
        // Creates and places one view container.
        static void importContainer(qvExport::Node* container, qvWinUi::GridLayout* layout);
        static void exportContainer(qvExport::Node* container, qvWinUi::GridLayout* layout,
                                    qvWinUi::Component* component);
    };
}
