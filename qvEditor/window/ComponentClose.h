#pragma once

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // The close callback of every window. The main window's close ends the editor: the graphics thread
    // stops, the configuration file is written and the UI loop is asked to stop; the toolkit keeps the
    // window (false). Any other window is hidden and unloaded (true).
    bool onComponentClose(qvWinUi::Component* component);
}
