#pragma once

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // Erases the component and all its descendants from the UI component manager, each parent before its
    // children and the last child's subtree before the first's. Null erases nothing.
    void eraseComponentTree(qvWinUi::Component* component);
}
