/*
 * Derives a project's three file names from one path; "_materials" keeps the material file apart
 * from the resource set.
 */
#include <QuenvarCalverin/ProjectFiles.h>
#include <QuenvarScripts/declarations/ProjectLoader.h>

namespace qvCalverin
{
    ProjectFiles ProjectFiles::of(const qvMemory::StringView& projectPath)
    {
        const qvMemory::String base = qvScripts::ProjectLoader::getProjectBase(projectPath);
        return {base + ".qvs", base + "_materials.qvm", qvScripts::ProjectLoader::getScriptsFilePath(projectPath)};
    }
}
