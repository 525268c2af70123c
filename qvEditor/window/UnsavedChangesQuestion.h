#pragma once

#include <functional>

namespace qvEditor
{
    // Before a command discards what the editor holds ("New", "Leave", the main window's close button).
    // Without unsaved changes the command goes on at once. With them, a pop-up asks "Save", "Discard" or
    // "Cancel": "Discard" goes on at once; "Save" saves as File, "Save" does and goes on once the project
    // was written (a save cancelled in its dialog, or one that wrote nothing, keeps the changes and stops
    // the command); "Cancel" stops it. UI thread.
    void askBeforeDiscarding(std::function<void()> proceed);
}
