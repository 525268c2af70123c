/*
 * Opens a file once, measures it by seeking to its end, then serves reads at byte offsets from
 * that one stream. Each read moves the shared stream and m_position, so concurrent reads on one
 * object need outside locking.
 */
#include <QuenvarGraphics/meshes/GltfBufferFile.h>

#include <filesystem>
#include <string>

namespace qvGraphics
{
    std::unique_ptr<GltfBufferFile> GltfBufferFile::open(const qvMemory::String& path)
    {
        namespace fs = std::filesystem;
        const fs::path filePath = fs::u8path(std::string(path.getData(), path.getSize()));
        std::error_code error;
        if (fs::is_directory(filePath, error))
            return nullptr;
        std::unique_ptr<GltfBufferFile> file(new GltfBufferFile());
        file->m_stream.open(filePath, std::ios::binary);
        if (!file->m_stream.is_open())
            return nullptr;
        file->m_stream.seekg(0, std::ios::end);
        const std::streamoff end = file->m_stream.tellg();
        if (!file->m_stream || end < 0)
            return nullptr;
        file->m_size = uint64_t(end);
        return file;
    }

    bool GltfBufferFile::read(uint64_t offset, unsigned char* out, size_t size)
    {
        if (offset != m_position)
        {
            // A short read leaves eofbit and failbit set, which would make later reads fail.
            m_stream.clear();
            m_stream.seekg(std::streamoff(offset), std::ios::beg);
        }
        m_stream.read(reinterpret_cast<char*>(out), std::streamsize(size));
        const bool whole = m_stream.gcount() == std::streamsize(size);
        // After 100 bytes at offset 0, a read at 100 skips the seek; a failed read forces one.
        m_position = whole ? offset + size : ~uint64_t(0);
        return whole;
    }
}
