#pragma once

// A folder of the fuzz target's own process under the temporary folder, for the files a reader must open
// (libraries, side files, project files): two runs at once never share one, and nothing of an earlier
// input stays in it once cleared.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvTestSupport
{
    class FuzzScratchFolder
    {
    public:
        explicit FuzzScratchFolder(const char* prefix)
        {
            std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
            if (::mkdtemp(pattern.data()) == nullptr)
                std::abort();
            m_path = pattern;
        }

        ~FuzzScratchFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }

        FuzzScratchFolder(const FuzzScratchFolder&) = delete;
        FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

        // The folder's path, ending in '/'.
        std::string path() const { return m_path + "/"; }

        // Removes every file an earlier input left.
        void clear() const
        {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(m_path, ignored))
                std::filesystem::remove_all(entry.path(), ignored);
        }

        void write(const std::string& name, const char* data, size_t size) const
        {
            if (FILE* file = std::fopen((path() + name).c_str(), "wb"))
            {
                std::fwrite(data, 1, size, file);
                std::fclose(file);
            }
        }

    private:
        std::string m_path;
    };
}
