#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    // While a resource set is read or written, the paths its files hold are relative to the folder of the
    // set's own file, so that a project copied elsewhere, or opened from another working folder, finds its
    // files. Objects keep naming their files as the working folder does; the conversions happen at the
    // file's edge. Outside such a scope both conversions change nothing.
    class QV_GRAPHICS_API DeclarationFolder
    {
    public:
        // The folder part of the naming file (relative to the working folder) is the base until the scope
        // ends; scopes nest.
        explicit DeclarationFolder(const qvMemory::StringView& namingFile);
        ~DeclarationFolder();
        DeclarationFolder(const DeclarationFolder&) = delete;
        DeclarationFolder& operator=(const DeclarationFolder&) = delete;

        // The folder of the current scope, as the working folder names it ("" when none or the working folder).
        static qvMemory::String current();
        // A path a file holds, as the working folder names it: inside the base when that file exists or
        // nothing exists either way; the path itself when only it exists (files written before named their
        // entries from the working folder).
        static qvMemory::String fromStored(const qvMemory::StringView& stored);
        // A working-folder path as the file holds it: relative to the base (with "../" when it lies outside).
        static qvMemory::String toStored(const qvMemory::StringView& path);
        // A source file (an image, a model) as the file holds it. One that lies outside the base is copied
        // into it under its own file name, so that the set names only files inside its folder; when that
        // cannot be done, a log line names the file and its relative path is written.
        static qvMemory::String toStoredSourceFile(const qvMemory::StringView& path);

    private:
        qvMemory::String m_folder;
        const DeclarationFolder* m_outer;
    };
}
