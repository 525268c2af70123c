#pragma once

#include <string>

namespace qvRender
{
    // The materials of the project a resource set belongs to: "<base>_materials.qvm" beside "<base>.qvs",
    // read before the set so that the set's entities find the materials' shaders. Each entry of its
    // "materials" array is created (physically based), filled from the entry and loaded. A missing file is no
    // error; a file that does not parse or a material that does not load is, after a log line.
    bool loadProjectMaterials(const std::string& setFile);
}
