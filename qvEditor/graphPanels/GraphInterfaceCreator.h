#pragma once

#include <QuenvarMemory/StringView.h>

#include <cstdint>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // The builders of the scene-graph panel and of the render-info pop-up. Each returns what it built, kept
    // by the component manager until its owner erases the tree.
    class GraphInterfaceCreator
    {
    public:
        static constexpr float TRANSFORM_ROW_HEIGHT = 240.f;
        static constexpr float INTERACTION_ROW_HEIGHT = 90.f;

        // "GRAPH_" + the next panel number (never reused) with the transform group "_NODE", the gizmo
        // buttons "_INTERACTION" and the tree group "_TREE" in a grid of three rows.
        static qvWinUi::Component* createInterface();
        // The transform group of that name: labels, nine number fields and "Apply" in a relative layout.
        static qvWinUi::Component* createNodeParam(const qvMemory::StringView& name);
        // The group of that name with the mode buttons "T", "R", "S" and the frame buttons "Local", "Absolute".
        static qvWinUi::Component* createNodeInteraction(const qvMemory::StringView& name);
        // The group of that name holding the tree view name + "_TREE".
        static qvWinUi::Component* createSceneTree(const qvMemory::StringView& name);

        // The render-info pop-up "GRAPH_RENDER_SETTINGS_WINDOW" from its embedded description, with its file
        // explorer and callbacks; null when the description does not build.
        static qvWinUi::Component* createGraphRenderInfoPopup();
    };
}
