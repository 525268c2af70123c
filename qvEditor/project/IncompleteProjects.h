#pragma once

#include <QuenvarMemory/String.h>

#include <vector>

namespace qvEditor
{
    // Projects whose last load left files unread (graphics thread only). Saving over such a project would
    // replace what was not loaded with nothing: the save asks the user first (SaveProjectMessage).
    namespace IncompleteProjects
    {
        // The load of the project left these files (as the working folder names them) unread; each is
        // named in the log. An empty list marks the project whole.
        void markIncomplete(const qvMemory::StringView& projectPath, const std::vector<qvMemory::String>& unread);
        // A whole load, or a save the user agreed to: a later save over it asks nothing.
        void markComplete(const qvMemory::StringView& projectPath);
        bool isIncomplete(const qvMemory::StringView& projectPath);
    }
}
