#pragma once

#include <QuenvarCalverin/Configuration.h>

#include <string>
#include <vector>

namespace qvEditor
{
    // The program's command line past its name: `[--api auto|d3d11|d3d12|gles] [project]`. Without the
    // option the renderer chooses its API itself; without a project none is loaded (the project is left
    // empty). False with a line for the user on anything else.
    bool parseEditorArguments(const std::vector<std::string>& arguments, qvCalverin::Configuration& configuration,
                              std::string& project, std::string& error);
}
