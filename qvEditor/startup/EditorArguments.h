#pragma once

#include <QuenvarCalverin/Configuration.h>

#include <string>
#include <vector>

namespace qvEditor
{
    // The program's command line past its name: `--api auto|d3d11|d3d12|gles`, nothing else. Without the
    // option the renderer chooses its API itself. False with a line for the user on anything else.
    bool parseEditorArguments(const std::vector<std::string>& arguments, qvCalverin::Configuration& configuration,
                              std::string& error);
}
