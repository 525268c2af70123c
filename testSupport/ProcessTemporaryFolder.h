#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace qvTestSupport
{
    // The folder of the name under the system's temporary one, for this process alone: test programs run
    // side by side (CTest's jobs, the shards of one program, the sanitizer builds' runs of the same tests)
    // share the temporary folder, and one process's clean-up would remove the files another is reading.
    inline std::filesystem::path processTemporaryFolder(const std::string& name)
    {
#ifdef _WIN32
        const long process = long(_getpid());
#else
        const long process = long(::getpid());
#endif
        return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(process));
    }
}
