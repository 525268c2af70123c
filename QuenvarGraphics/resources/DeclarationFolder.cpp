/*
 * Converts file paths between the form used in memory, relative to the working folder, and the
 * form a set's file holds, relative to that file's folder. Each DeclarationFolder object makes its
 * folder current for its thread and restores the outer one when destroyed; the static conversions
 * read that current folder. Source files outside the folder can also be copied into it. Existence
 * checks, loads and saves go through the ResourceManager with absolute paths.
 */
#include <QuenvarGraphics/resources/DeclarationFolder.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarResources/ResourceManager.h>

#include <string>

namespace qvGraphics
{
    namespace
    {
        std::string textOf(const qvMemory::StringView& text)
        {
            return std::string(text.getData() != nullptr ? text.getData() : "", text.getSize());
        }

        // Keeps the final slash, so a file name can be appended directly: "data\sets\main.txt"
        // gives "data/sets/", and "main.txt" gives an empty string.
        std::string folderOf(const std::string& file)
        {
            std::string text = file;
            for (char& c : text)
                if (c == '\\')
                    c = '/';
            const size_t slash = text.find_last_of('/');
            return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
        }

        bool exists(const std::string& path)
        {
            qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
            return files.checkFileExists(files.getAbsoluteFromWorkingDir(qvMemory::StringView(path.data(), path.size())));
        }

        qvMemory::String stringOf(const std::string& text) { return qvMemory::String(text.data(), text.size()); }

        // Per thread, as a set is read and written on the thread that asked for it: the innermost scope,
        // which holds its folder. Only a pointer is kept per thread: where thread-local storage is emulated
        // (MinGW), a thread's end frees that storage before it runs the destructors of thread-local objects,
        // so one owning memory would free what is no longer its.
        thread_local const DeclarationFolder* t_innermost = nullptr;

        // The path's folders and the base's, both as the working folder names them, compared folder by folder.
        std::string relativeTo(const std::string& base, const std::string& path)
        {
            size_t common = 0;
            // The common part only advances past a slash, so folders that merely start alike don't
            // match: "data/sets/" and "data/setup/x.png" share "data/", not "data/set".
            for (size_t i = 0; i < base.size() && i < path.size() && base[i] == path[i]; ++i)
                if (base[i] == '/')
                    common = i + 1;
            std::string result;
            // Each folder of the base below the common part costs one step up. From "data/sets/a/"
            // to "data/img/x.png" the common part is "data/", two folders remain, and the result
            // is "../../img/x.png".
            for (size_t i = common; i < base.size(); ++i)
                if (base[i] == '/')
                    result += "../";
            return result + path.substr(common);
        }

        bool sameBytes(const std::string& first, const std::string& second)
        {
            qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
            const qvMemory::Buffer a = files.loadFileIntoMemory(
                files.getAbsoluteFromWorkingDir(qvMemory::StringView(first.data(), first.size())), true);
            const qvMemory::Buffer b = files.loadFileIntoMemory(
                files.getAbsoluteFromWorkingDir(qvMemory::StringView(second.data(), second.size())), true);
            // Sizes are compared first, so the string copies are only made for files of equal
            // length.
            return a.getSize() == b.getSize() && std::string(reinterpret_cast<const char*>(a.getData()), a.getSize()) ==
                                                     std::string(reinterpret_cast<const char*>(b.getData()), b.getSize());
        }
    }

    // The naming file is taken relative to the working folder even inside another scope; the outer
    // folder is not prepended.
    DeclarationFolder::DeclarationFolder(const qvMemory::StringView& namingFile)
    : m_folder(stringOf(folderOf(textOf(namingFile))))
    , m_outer(t_innermost)
    {
        t_innermost = this;
    }

    // Scopes must end on the thread that opened them and in reverse order, otherwise the pointer
    // would be left on the wrong scope or on a destroyed one.
    DeclarationFolder::~DeclarationFolder() { t_innermost = m_outer; }

    qvMemory::String DeclarationFolder::current() { return t_innermost == nullptr ? qvMemory::String() : t_innermost->m_folder; }

    qvMemory::String DeclarationFolder::fromStored(const qvMemory::StringView& stored)
    {
        const std::string folder = textOf(current());
        const std::string text = textOf(stored);
        if (folder.empty() || text.empty())
            return stringOf(text);
        const std::string inside = folder + text;
        // The plain path wins only when it alone exists. If both files exist the one in the set's
        // folder is used, and if neither does the result still points there, which is where a
        // missing file is expected.
        if (!exists(inside) && exists(text))
            return stringOf(text);
        return stringOf(inside);
    }

    qvMemory::String DeclarationFolder::toStored(const qvMemory::StringView& path)
    {
        const std::string folder = textOf(current());
        std::string text = textOf(path);
        // Slashes are unified because the folder was stored with forward slashes and the
        // comparison goes character by character.
        for (char& c : text)
            if (c == '\\')
                c = '/';
        if (folder.empty() || text.empty())
            return stringOf(text);
        return stringOf(relativeTo(folder, text));
    }

    qvMemory::String DeclarationFolder::toStoredSourceFile(const qvMemory::StringView& path)
    {
        const qvMemory::String stored = toStored(path);
        const std::string relative = textOf(stored);
        // Only a path that climbs out of the folder needs a copy; anything else is returned as
        // converted.
        if (relative.compare(0, 3, "../") != 0)
            return stored;
        const std::string source = textOf(path);
        const std::string name = relative.substr(relative.find_last_of('/') + 1);
        // With the current folder "sets/a/", the source "img/x.png" is stored as
        // "../../img/x.png", its name is "x.png" and the copy goes to "sets/a/x.png".
        const std::string copy = textOf(current()) + name;
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        if (exists(copy))
        {
            // A copy left by an earlier save is reused when its bytes match, so saving again
            // neither rewrites the file nor logs. A different file under that name is never
            // overwritten; the relative path is kept instead.
            if (sameBytes(source, copy))
                return stringOf(name);
            LogManager::getInstanceRef().log(qvMemory::String("The file '") + path + "' is not copied beside the set: another file named '" +
                                                 qvMemory::StringView(name.data(), name.size()) + "' is already there.",
                                             "ResourceManager");
            return stored;
        }
        const qvMemory::Buffer bytes =
            files.loadFileIntoMemory(files.getAbsoluteFromWorkingDir(qvMemory::StringView(source.data(), source.size())), true);
        const qvMemory::String target = files.getAbsoluteFromWorkingDir(qvMemory::StringView(copy.data(), copy.size()));
        // A source that yields no bytes is not written out, so a failed read doesn't leave an
        // empty file beside the set.
        if (!bytes.empty() && files.saveFileToDisk(target, qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes.getData()), bytes.getSize()), true))
            return stringOf(name);
        LogManager::getInstanceRef().log(qvMemory::String("The file '") + path + "' could not be copied beside the set as '" +
                                             qvMemory::StringView(name.data(), name.size()) + "'.",
                                         "ResourceManager");
        return stored;
    }
}
