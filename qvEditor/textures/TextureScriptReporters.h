#pragma once

namespace qvEditor
{
    // What the editor's texture script functions tell the texture panels: the created texture's description,
    // renames, erasures and the irradiance destination's fresh description, posted to the UI queue from the
    // graphics thread that runs the script. Once, at start-up.
    void installTextureScriptReporters();
}
