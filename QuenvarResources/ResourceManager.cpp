/*
 * Keeps a launched folder and a working folder as text, converts paths between them, and loads or
 * saves whole files. The setters normalise their input with storedForm, the conversions append to
 * a base with joinedForm or express a path against one with relativeForm, and both count on a base
 * that ends with "/". The file methods consult neither folder: they turn the UTF-8 text into a
 * system path, open it and leave the bytes to the detail functions. Failures are reported through
 * LogManager and by the returned value, not by exceptions from the file system calls.
 */
#include <QuenvarResources/ResourceManager.h>

#include <QuenvarResources/LogManager.h>
#include <QuenvarResources/StreamIo.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

QV_DEFINE_SINGLETON(qvResources::ResourceManager);

namespace qvResources
{
    namespace
    {
        namespace fs = std::filesystem;

        std::string withForwardSlashes(const qvMemory::StringView& path)
        {
            // std::string cannot be built from a null pointer, so "" stands in for it. The view's
            // size is still used as the count, so a null view must have size 0.
            std::string text(path.getData() != nullptr ? path.getData() : "", path.getSize());
            for (char& c : text)
                if (c == '\\')
                    c = '/';
            return text;
        }

        // The stored form: forward slashes and a final "/" unless empty.
        qvMemory::String storedForm(const qvMemory::StringView& path)
        {
            std::string text = withForwardSlashes(path);
            // Empty text stays empty: adding "/" would turn "no folder" into the root, and back()
            // needs at least one character.
            if (!text.empty() && text.back() != '/')
                text += '/';
            return qvMemory::String(text.data(), text.size());
        }

        // Joins a stored base and a path, consuming leading "../" by climbing the base's folders. A "../"
        // with nothing after it is kept as text.
        qvMemory::String joinedForm(const qvMemory::StringView& base, const qvMemory::StringView& path)
        {
            const std::string text = withForwardSlashes(path);
            size_t offset = 0;
            size_t climbs = 0;
            // The size test lets a climb count only while text follows it, and it also keeps
            // offset inside the text, where compare does not throw. For "../../x" the loop ends
            // with climbs 2 and offset 6.
            while (text.compare(offset, 3, "../") == 0 && offset + 3 < text.size())
            {
                offset += 3;
                ++climbs;
            }
            std::string result;
            const std::string baseText(base.getData() != nullptr ? base.getData() : "", base.getSize());
            if (climbs == 0)
                result = baseText;
            else if (baseText.size() >= 2)
            {
                size_t found = 0;
                // The search starts just before the final "/", which closes the base's own folder.
                // In "C:/proj/bin/" the first hit is index 7, giving "C:/proj/", and the second is
                // index 2, giving "C:/". With more climbs than hits the result stays empty, so the
                // base is dropped. The size check above keeps the start index from wrapping on an
                // empty base.
                for (size_t i = baseText.size() - 1; i-- > 0;)
                {
                    if ((baseText[i] == '/' || baseText[i] == '\\') && ++found == climbs)
                    {
                        result = baseText.substr(0, i + 1);
                        break;
                    }
                }
            }
            result.append(text, offset, std::string::npos);
            return qvMemory::String(result.data(), result.size());
        }

        // The path relative to a stored base. A path that shares no folder with the base (another drive,
        // an empty base) comes back whole, with forward slashes.
        qvMemory::String relativeForm(const qvMemory::StringView& path, const qvMemory::StringView& base)
        {
            const std::string text = withForwardSlashes(path);
            const std::string baseText(base.getData() != nullptr ? base.getData() : "", base.getSize());
            size_t lastSlash = std::string::npos;
            // Only a "/" matched in both texts counts as shared, so a name that merely starts
            // alike is not taken for the same folder: "C:/proj/binary/x" against "C:/proj/bin/"
            // shares "C:/proj/" and becomes "../binary/x". The comparison is case-sensitive.
            for (size_t i = 0; i < text.size() && i < baseText.size() && text[i] == baseText[i]; ++i)
                if (text[i] == '/')
                    lastSlash = i;
            if (lastSlash == std::string::npos)
                return qvMemory::String(text.data(), text.size());
            std::string result;
            // Each "/" left in the base closes one folder to climb out of. For "C:/other/y"
            // against "C:/proj/bin/" the rest is "proj/bin/", so two "../" precede "other/y". A
            // base without its final "/" would lose one climb.
            for (size_t i = lastSlash + 1; i < baseText.size(); ++i)
                if (baseText[i] == '/')
                    result += "../";
            result.append(text, lastSlash + 1, std::string::npos);
            return qvMemory::String(result.data(), result.size());
        }

        // Path texts are UTF-8, whatever the system's code page.
        fs::path systemPath(const qvMemory::StringView& path)
        {
            return fs::u8path(std::string(path.getData() != nullptr ? path.getData() : "", path.getSize()));
        }
    }

    // Reads the current folder once; a later change of it does not move the stored paths. When the
    // read fails, the paths stay empty and conversions then work against an empty base.
    ResourceManager::ResourceManager()
    {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        if (error)
        {
            LogManager::getInstance()->log("Couldn't read the current folder", "ResourceManager");
            return;
        }
        // u8string may hold the system's own separators, which storedForm turns into "/".
        const std::string text = current.u8string();
        m_launchedPath = storedForm(qvMemory::StringView(text.data(), text.size()));
        m_workingPathAbsolute = m_launchedPath;
    }

    ResourceManager::~ResourceManager() = default;

    ResourceManager::ResourceManager(const ResourceManager& other)
    : qvCommon::SingletonClass<ResourceManager>(other)
    , m_workingPath(other.m_workingPath)
    , m_workingPathAbsolute(other.m_workingPathAbsolute)
    , m_launchedPath(other.m_launchedPath)
    {
    }

    ResourceManager& ResourceManager::operator=(const ResourceManager& other)
    {
        m_workingPath = other.m_workingPath;
        m_workingPathAbsolute = other.m_workingPathAbsolute;
        m_launchedPath = other.m_launchedPath;
        return *this;
    }

    // Takes a path relative to the launched folder and derives the absolute form from the value
    // just stored, so the two assignments must keep this order. From "C:/proj/bin/",
    // "..\Resources" gives "../Resources/" and "C:/proj/Resources/". An absolute path is not
    // recognised here and would be appended to the launched folder.
    void ResourceManager::setWorkingPath(const qvMemory::StringView& path)
    {
        if (path.empty())
        {
            m_workingPath = qvMemory::String();
            m_workingPathAbsolute = m_launchedPath;
            return;
        }
        m_workingPath = storedForm(path);
        m_workingPathAbsolute = joinedForm(m_launchedPath, m_workingPath);
    }

    // Works the other way round: the absolute form is stored first and the relative one computed
    // from it. The launched folder itself gives an empty relative form; a folder on another drive
    // gives its whole path.
    void ResourceManager::setWorkingPathAbsolute(const qvMemory::StringView& path)
    {
        if (path.empty())
        {
            setWorkingPath(path);
            return;
        }
        m_workingPathAbsolute = storedForm(path);
        m_workingPath = relativeForm(m_workingPathAbsolute, m_launchedPath);
    }

    // Changes this one field. Both working forms keep their old values until a working path setter
    // is called again, so set the launched folder first when changing both.
    void ResourceManager::setLaunchedPath(const qvMemory::StringView& path)
    {
        m_launchedPath = storedForm(path);
    }

    qvMemory::String ResourceManager::getRelativeFromAbsolute(const qvMemory::StringView& path) const
    {
        return relativeForm(path, m_launchedPath);
    }

    qvMemory::String ResourceManager::getAbsoluteFromRelative(const qvMemory::StringView& path) const
    {
        return joinedForm(m_launchedPath, path);
    }

    qvMemory::String ResourceManager::getAbsoluteFromWorkingDir(const qvMemory::StringView& path) const
    {
        return joinedForm(m_workingPathAbsolute, path);
    }

    qvMemory::String ResourceManager::getFromWorkingDirFromAbsolute(const qvMemory::StringView& path) const
    {
        return relativeForm(path, m_workingPathAbsolute);
    }

    // Both paths must be absolute before they can be compared, hence the join first: with the
    // working folder "C:/proj/Resources/", "meshes/m.obj" becomes "C:/proj/Resources/meshes/m.obj"
    // and then "../Resources/meshes/m.obj".
    qvMemory::String ResourceManager::getRelativeFromWorkingDir(const qvMemory::StringView& path) const
    {
        return relativeForm(joinedForm(m_workingPathAbsolute, path), m_launchedPath);
    }

    qvMemory::String ResourceManager::getFromWorkingDirFromRelative(const qvMemory::StringView& path) const
    {
        return relativeForm(joinedForm(m_launchedPath, path), m_workingPathAbsolute);
    }

    bool ResourceManager::checkFileExists(const qvMemory::StringView& path) const
    {
        // Errors other than a missing file are logged, not thrown: no exception leaves the library.
        std::error_code error;
        const bool exists = fs::exists(systemPath(path), error);
        // These four codes mean that the path names nothing that could exist here, so they give a
        // plain false without a log entry.
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory &&
            error != std::errc::invalid_argument && error != std::errc::filename_too_long)
            detail::logFailure("Couldn't check file ", path, false);
        return exists && !error;
    }

    void ResourceManager::checkFolderExists(const qvMemory::StringView& path)
    {
        // remove_filename keeps the text up to the last separator: "out/logs/data.bin" leaves
        // "out/logs/". A bare file name leaves nothing, so there is no folder to create. To create
        // a folder itself, pass it with a final separator.
        const fs::path folder = systemPath(path).remove_filename();
        if (folder.empty())
            return;
        std::error_code error;
        // A folder that already exists is not an error, so repeated calls are harmless.
        fs::create_directories(folder, error);
        if (error)
            detail::logFailure("Folder creation error : ", path, false);
    }

    qvMemory::Buffer ResourceManager::loadFileIntoMemory(const qvMemory::StringView& path, bool silent)
    {
        const fs::path filePath = systemPath(path);
        // Some systems open a folder as a stream that announces an endless length: it is no file to load.
        std::error_code error;
        std::ifstream file;
        // If the folder check itself fails it returns false and the open is tried; a missing file,
        // a folder and a refused open thus all end in the is_open test below.
        if (!fs::is_directory(filePath, error))
            file.open(filePath, std::ios::binary);
        if (!file.is_open())
        {
            detail::logFailure("Couldn't find file ", path, silent);
            return qvMemory::Buffer();
        }
        // An empty file also gives an empty Buffer, so callers cannot tell it from a failure by
        // the result alone.
        return detail::readWholeStream(file, path, silent);
    }

    bool ResourceManager::saveFileToDisk(const qvMemory::StringView& path,
                                         const qvMemory::BufferView<unsigned char>& data, bool silent)
    {
        // Opening truncates, so the old content is gone even if a later step fails. Missing
        // folders are not created: call checkFolderExists first.
        std::ofstream file(systemPath(path), std::ios::binary | std::ios::trunc);
        if (!file.is_open())
        {
            detail::logFailure("Couldn't write file ", path, silent);
            return false;
        }
        if (!detail::writeWholeStream(file, data.getData(), data.getSize(), path, silent))
            return false;
        // Buffered bytes reach the file only here: a failing close is a failed save.
        file.close();
        if (file.fail())
        {
            detail::logFailure("Couldn't write file ", path, silent);
            return false;
        }
        return true;
    }
}
