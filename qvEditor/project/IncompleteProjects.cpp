/*
 * Keeps, for as long as the program runs, a set of the projects whose load left files unread.
 * Marking, clearing and asking all go through the same key, so they agree on which project is
 * meant. The set has no lock, so the calls must stay on one thread.
 */
#include <qvEditor/project/IncompleteProjects.h>

#include <qvEditor/core/LogMessage.h>

#include <QuenvarCalverin/ProjectFiles.h>
#include <QuenvarResources/ResourceManager.h>

#include <set>
#include <string>

namespace qvEditor
{
    namespace IncompleteProjects
    {
        namespace
        {
            // By the set file's absolute path: the same project named from two working folders is one.
            std::set<std::string>& projects()
            {
                static std::set<std::string> known;
                return known;
            }

            std::string keyOf(const qvMemory::StringView& projectPath)
            {
                const qvMemory::String set = qvCalverin::ProjectFiles::of(projectPath).resourceSet;
                const qvMemory::String absolute = qvResources::ResourceManager::getInstance()->getAbsoluteFromWorkingDir(set);
                return std::string(absolute.getData(), absolute.getSize());
            }
        }

        void markIncomplete(const qvMemory::StringView& projectPath, const std::vector<qvMemory::String>& unread)
        {
            // A later whole load of the same project lifts the mark an earlier one left.
            if (unread.empty())
            {
                markComplete(projectPath);
                return;
            }
            // A project marked twice has one entry, so a single markComplete clears it.
            projects().insert(keyOf(projectPath));
            for (const qvMemory::String& file : unread)
                postLogLine(qvMemory::String("Project '") + projectPath + "' did not load whole: '" + file +
                            "' could not be read.");
        }

        // Erasing a project that was never marked does nothing.
        void markComplete(const qvMemory::StringView& projectPath) { projects().erase(keyOf(projectPath)); }

        bool isIncomplete(const qvMemory::StringView& projectPath) { return projects().count(keyOf(projectPath)) != 0; }
    }
}
