#pragma once

#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <string>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // What the templates of the resource panels share: the root window titled for the kind, the group of
    // existing objects with its list, "+" and "-", and the naming and saving groups with the kind's button
    // names. The kind's own template then adds its groups and the root's grid, which places them all.
    // The root, or null when the text does not load.
    qvWinUi::Component* loadResourcePanelFrame(const std::string& rootName, const ResourceKindRow& row);

    // The frame, then the kind's template over it: the panel's root, or null.
    qvWinUi::Component* loadResourcePanel(const std::string& rootName, const ResourceKindRow& row, const char* kindTemplate);
}
