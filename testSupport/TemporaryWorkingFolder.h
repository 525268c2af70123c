#pragma once

#include <QuenvarResources/ResourceManager.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qvTestSupport
{
    // A fresh folder under the system's temporary one, made the working folder while it lives; removed, and
    // the working folder forgotten, at its end.
    class TemporaryWorkingFolder
    {
    public:
        explicit TemporaryWorkingFolder(const std::string& prefix)
        : m_root(processTemporaryFolder(prefix))
        {
            std::filesystem::create_directories(m_root);
            const std::string path = m_root.generic_u8string() + "/";
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
                qvMemory::StringView(path.data(), path.size()));
        }

        ~TemporaryWorkingFolder()
        {
            qvResources::ResourceManager::kill();
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }

        TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
        TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

        // Replaces the file at the path below the folder, making its folders.
        void write(const std::string& relativePath, const std::string& text) const
        {
            const std::filesystem::path path = m_root / relativePath;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << text;
        }

        void remove(const std::string& relativePath) const
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_root / relativePath, ignored);
        }

    private:
        std::filesystem::path m_root;
    };
}
