/*
 * Derives the folder of a program's stage files from its declaration path and name, and writes the
 * stages there. Working out the folder is plain text work that touches no disk; the export
 * resolves it to an absolute path and walks the stage table, leaving one file per non-empty stage.
 * The name is joined into the path as it stands, so isShaderProgramFolderName has to accept it
 * first.
 */
#include <qvEditor/shaderPrograms/ShaderProgramSourceFolder.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/shaderPrograms/ShaderProgramStages.h>

#include <QuenvarMemory/BufferView.h>
#include <QuenvarResources/ResourceManager.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qvEditor
{
    namespace
    {
        // Copies by size, so the view needs no terminating zero; a null pointer is swapped for ""
        // before std::string sees it.
        std::string textOf(const qvMemory::StringView& view)
        {
            return std::string(view.getData() != nullptr ? view.getData() : "", view.getSize());
        }

        // What the platform's text mode writes: each line feed preceded by a carriage return.
        std::string asTextFile(const qvMemory::StringView& text)
        {
            std::string written;
            // Room for one line feed in sixteen characters: 1600 characters reserve 1700. Text
            // with shorter lines only costs a reallocation.
            written.reserve(text.getSize() + text.getSize() / 16);
            for (size_t at = 0; at < text.getSize(); ++at)
            {
                if (text[at] == '\n')
                    written += '\r';
                written += text[at];
            }
            return written;
        }

        void removeStaleFile(const std::string& path)
        {
            // The overload with an error code does not throw, and a file that was never there is
            // the usual case. u8path reads the bytes as UTF-8 instead of the platform's narrow
            // encoding.
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::u8path(path), ignored);
        }
    }

    bool isShaderProgramFolderName(const qvMemory::StringView& name)
    {
        // The dots are refused only as the whole name: "blur.v2" passes, ".." does not.
        const std::string text = textOf(name);
        return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\:") == std::string::npos;
    }

    qvMemory::String shaderProgramSourceFolder(const qvMemory::StringView& declarationPath,
                                               const qvMemory::StringView& name)
    {
        const std::string path = textOf(declarationPath);
        const size_t slash = path.rfind('/');
        // The slash is kept: in "decls/p.qvpr" it is at 5, and substr(0, 6) gives "decls/".
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        const std::string result = folder + textOf(name) + "_src";
        return qvMemory::String(result.data(), result.size());
    }

    bool exportShaderProgramStages(const qvGraphics::ProgramSourcesHolder& sources, const qvMemory::StringView& folder)
    {
        qvResources::ResourceManager* files = qvResources::ResourceManager::getInstance();
        // The closing slash lets the file names below be appended directly.
        const std::string absolute = textOf(files->getAbsoluteFromWorkingDir(folder)) + "/";
        files->checkFolderExists(qvMemory::StringView(absolute.data(), absolute.size()));
        for (const ShaderProgramStageRow& stage : SHADER_PROGRAM_STAGES)
        {
            const std::string path = absolute + stage.exportedFile;
            const qvMemory::StringView text = (sources.*stage.text)();
            if (text.empty())
            {
                // Left in place, the old file would bring the removed stage back on reload.
                removeStaleFile(path);
                continue;
            }
            // A named, non-const string, because the view below points into it with a mutable
            // pointer until the save is done.
            std::string written = asTextFile(text);
            const qvMemory::BufferView<unsigned char> bytes(reinterpret_cast<unsigned char*>(written.data()),
                                                            written.size());
            if (!files->saveFileToDisk(qvMemory::StringView(path.data(), path.size()), bytes, true))
            {
                // Stages earlier in the table are already on disk at this point; later ones keep
                // whatever files they had.
                postLogLine(qvMemory::String("Could not write the shader stage file : ") +
                            qvMemory::StringView(path.data(), path.size()));
                return false;
            }
        }
        return true;
    }
}
