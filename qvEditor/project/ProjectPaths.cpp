/*
 * Derives a project's file locations from its path by text alone, without touching the disk, and
 * judges which program names can serve as folder names.
 */
#include <qvEditor/project/ProjectPaths.h>

#include <QuenvarScripts/declarations/ProjectLoader.h>

#include <cstring>

namespace qvEditor
{
    namespace ProjectPaths
    {
        qvMemory::String editorSpecsFile(const qvMemory::StringView& projectPath)
        {
            return qvScripts::ProjectLoader::getProjectBase(projectPath) + "_editorSpecs.qved";
        }

        qvMemory::String projectFolder(const qvMemory::StringView& projectPath)
        {
            // The end stays 0 without a separator, giving an empty folder; "projects/a/b.qvs" ends
            // at 11 and gives "projects/a/".
            size_t end = 0;
            for (size_t i = 0; i < projectPath.getSize(); ++i)
                if (projectPath[i] == '/' || projectPath[i] == '\\')
                    end = i + 1;
            return qvMemory::String(projectPath.getData(), end);
        }

        bool isProgramFolderName(const qvMemory::StringView& name)
        {
            if (name.empty() || (name.getSize() == 1 && name[0] == '.'))
                return false;
            for (size_t i = 0; i < name.getSize(); ++i)
            {
                const unsigned char c = static_cast<unsigned char>(name[i]);
                if (c < 32 || std::strchr("<>:\"/\\|?*", c) != nullptr)
                    return false;
                // Two dots in a row are refused anywhere, so "a..b" fails as ".." does, while
                // "v1.2" passes.
                if (c == '.' && i + 1 < name.getSize() && name[i + 1] == '.')
                    return false;
            }
            return true;
        }
    }
}
