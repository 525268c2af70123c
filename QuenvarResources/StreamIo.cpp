/*
 * Moves a whole block of bytes between memory and a stream the caller has opened, and logs
 * failures under the name "ResourceManager". The path arguments serve the messages alone.
 */
#include <QuenvarResources/StreamIo.h>

#include <QuenvarMemory/String.h>
#include <QuenvarResources/LogManager.h>

namespace qvResources
{
    namespace detail
    {
        void logFailure(const char* prefix, const qvMemory::StringView& path, bool silent)
        {
            if (silent)
                return;
            const qvMemory::String message = qvMemory::StringView(prefix) + path;
            LogManager::getInstance()->log(message, "ResourceManager");
        }

        qvMemory::Buffer readWholeStream(std::istream& stream, const qvMemory::StringView& path, bool silent)
        {
            stream.seekg(0, std::ios::end);
            const std::streamoff end = stream.tellg();
            // A failed seek or tell and an empty stream both end here, without a log entry. The
            // test also keeps a negative length from being cast to size_t.
            if (!stream || end <= 0)
                return qvMemory::Buffer();
            stream.seekg(0, std::ios::beg);
            qvMemory::Buffer content(static_cast<size_t>(end));
            stream.read(reinterpret_cast<char*>(content.getData()), static_cast<std::streamsize>(end));
            // A zero-padded block would pass for the file: a short read yields nothing.
            if (stream.gcount() != static_cast<std::streamsize>(end))
            {
                logFailure("Couldn't read file ", path, silent);
                return qvMemory::Buffer();
            }
            return content;
        }

        bool writeWholeStream(std::ostream& stream, const unsigned char* data, size_t size,
                              const qvMemory::StringView& path, bool silent)
        {
            // An empty view may carry a null pointer, so nothing is written for size 0, but the
            // stream's state is still checked.
            if (size != 0)
                stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
            // Bytes may still sit in the stream's buffer, so true is not final until the caller
            // closes or flushes it.
            if (!stream)
            {
                logFailure("Couldn't write file ", path, silent);
                return false;
            }
            return true;
        }
    }
}
