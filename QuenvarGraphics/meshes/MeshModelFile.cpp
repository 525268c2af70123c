/*
 * Resolves a model path against the working folder once, at construction, so the later existence
 * check, the read and the decode options agree on one absolute path.
 */
#include <QuenvarGraphics/meshes/MeshModelFile.h>

#include <QuenvarResources/ResourceManager.h>

namespace qvGraphics
{
    MeshModelFile::MeshModelFile(const qvMemory::StringView& path)
    : m_absolutePath(qvResources::ResourceManager::getInstanceRef().getAbsoluteFromWorkingDir(path))
    {
    }

    bool MeshModelFile::exists() const
    {
        return qvResources::ResourceManager::getInstanceRef().checkFileExists(m_absolutePath);
    }

    qvMemory::Buffer MeshModelFile::read() const
    {
        return qvResources::ResourceManager::getInstanceRef().loadFileIntoMemory(m_absolutePath, true);
    }

    CompositeDecodeOptions MeshModelFile::decodeOptions(const ObjDecodeOptions& objOptions) const
    {
        // Walks back to just after the last separator of either kind: "/a/b.obj" stops at 3, and
        // dropping the separator leaves "/a". Without a separator the folder is empty.
        size_t folderEnd = m_absolutePath.getSize();
        while (folderEnd > 0 && m_absolutePath[folderEnd - 1] != '/' && m_absolutePath[folderEnd - 1] != '\\')
            --folderEnd;
        const qvMemory::String folder(m_absolutePath.getData(), folderEnd > 0 ? folderEnd - 1 : 0);
        CompositeDecodeOptions options;
        options._objOptions = objOptions;
        // Set after the copy, so it replaces the folder in the caller's options.
        options._objOptions._sourceFolder = folder;
        options._gltfOptions._sourceFolder = folder;
        return options;
    }
}
