#pragma once

#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/String.h>
#include <QuenvarResources/ResourcesApi.h>

namespace qvResources
{
    class ResourceManager;
}
QV_EXTERN_SINGLETON(QV_RESOURCES_API, qvResources::ResourceManager);

namespace qvResources
{
    // Keeper of the launched folder and the working folder, and the one place where whole files are read
    // and written. Stored paths use "/" only and end with "/" when not empty. Path texts are UTF-8.
    //
    // The path conversions are text operations: nothing is resolved against the file system. Loads and
    // saves take their path as given; callers join working-folder names with getAbsoluteFromWorkingDir.
    class QV_RESOURCES_API ResourceManager : public qvCommon::SingletonClass<ResourceManager>
    {
        friend class qvCommon::SingletonClass<ResourceManager>;

    public:
        ResourceManager(const ResourceManager& other);
        ResourceManager& operator=(const ResourceManager& other);

        void setWorkingPath(const qvMemory::StringView& path);
        void setWorkingPathAbsolute(const qvMemory::StringView& path);
        void setLaunchedPath(const qvMemory::StringView& path);

        qvMemory::StringView getWorkingPath() const { return m_workingPath; }
        qvMemory::StringView getWorkingPathAbsolute() const { return m_workingPathAbsolute; }
        qvMemory::StringView getLaunchedPath() const { return m_launchedPath; }

        qvMemory::String getRelativeFromAbsolute(const qvMemory::StringView& path) const;
        qvMemory::String getAbsoluteFromRelative(const qvMemory::StringView& path) const;
        qvMemory::String getAbsoluteFromWorkingDir(const qvMemory::StringView& path) const;
        qvMemory::String getFromWorkingDirFromAbsolute(const qvMemory::StringView& path) const;
        qvMemory::String getRelativeFromWorkingDir(const qvMemory::StringView& path) const;
        qvMemory::String getFromWorkingDirFromRelative(const qvMemory::StringView& path) const;

        // True for an existing file or folder.
        bool checkFileExists(const qvMemory::StringView& path) const;
        // Creates the folder part of the path (the text before its last separator) and its missing parents.
        void checkFolderExists(const qvMemory::StringView& path);

        // The whole file, or an empty Buffer when it cannot be opened or read completely.
        qvMemory::Buffer loadFileIntoMemory(const qvMemory::StringView& path, bool silent);
        // Replaces the file with the bytes; false when it cannot be opened or the bytes did not all reach it.
        bool saveFileToDisk(const qvMemory::StringView& path, const qvMemory::BufferView<unsigned char>& data,
                            bool silent);

    private:
        ResourceManager();
        ~ResourceManager() override;

        qvMemory::String m_workingPath;
        qvMemory::String m_workingPathAbsolute;
        qvMemory::String m_launchedPath;
    };
}
