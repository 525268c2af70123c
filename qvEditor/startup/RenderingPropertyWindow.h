#pragma once

namespace qvEditor
{
    // The hidden "Rendering Logic" window: the name of the script run every turn and the button that
    // opens the script chooser. Loaded, shown by the Scene menu.
    void createRenderingPropertyWindow();
}
