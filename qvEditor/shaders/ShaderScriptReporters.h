#pragma once

namespace qvEditor
{
    // What the editor's shader script functions tell the shader panels: the created shader's description,
    // renames and erasures, posted to the UI queue from the graphics thread that runs the script. Once, at
    // start-up.
    void installShaderScriptReporters();
}
