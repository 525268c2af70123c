/*
 * Turns the bytes of a glTF model, as JSON text or as a binary container, into a DecodedData.
 * decode checks the input with canDecode, splits a container into its JSON and binary chunks and
 * passes them to decodeJson. That parses the text, fills a Document, attaches buffer bytes and
 * image files, and converts the result last, because the conversion reads through the views and
 * files attached before. Text that does not parse ends in log lines and an empty result, while a
 * buffer file that cannot be opened is only logged and decoding goes on.
 */
#include <QuenvarGraphics/meshes/GltfEncoder.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/meshes/GltfContainer.h>
#include <QuenvarGraphics/meshes/GltfConversion.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarResources/ResourceManager.h>

#include <cstring>
#include <exception>

namespace qvGraphics
{
    using namespace GltfReaderCommonsInternals;

    namespace
    {
        // The four whitespace characters of JSON. Nothing else is skipped, so text with a byte
        // order mark in front is refused by canDecode.
        bool isBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

        void logGltfEncoder(const qvMemory::StringView& message, const char* source)
        {
            LogManager::getInstanceRef().log(message, qvMemory::StringView(source));
        }

        // Longest part of a data uri quoted in the log, in bytes: 64 are shown whole, 65 are cut
        // to 64 and followed by dots.
        constexpr size_t QUOTED_DATA_URI = 64;

        // False, after a logGltfEncoder line, for a uri that would name a file outside the model's folder, and for an
        // embedded data uri: this reader takes buffers and images from files only. A data uri's line quotes its
        // start alone, as its payload can be megabytes.
        bool staysInside(const qvMemory::String& uri)
        {
            const qvMemory::StringView scheme("data:");
            // The size is compared first so that the view of the uri's start stays within the
            // string.
            if (uri.getSize() >= scheme.getSize() && qvMemory::StringView(uri.getData(), scheme.getSize()) == scheme)
            {
                const bool cut = uri.getSize() > QUOTED_DATA_URI;
                logGltfEncoder(qvMemory::StringView("Gltf uri \"") +
                        qvMemory::StringView(uri.getData(), cut ? QUOTED_DATA_URI : uri.getSize()) + (cut ? "...\"" : "\"") +
                        " embeds its data, and embedded data uris are not read. Ignored.",
                    "GltfMeshDecoder");
                return false;
            }
            return ModelFilePaths::acceptReference("Gltf uri", uri, "GltfMeshDecoder");
        }

        // Buffers without uri take the container's binary chunk; the others stay in their files, which the
        // conversion reads accessor by accessor. Images are loaded whole, and only when asked for.
        void loadExternalData(Document& document, const qvMemory::ByteView& binary, const GltfDecodeOptions& options)
        {
            const qvMemory::String folder = ModelFilePaths::joinableFolder(options._sourceFolder);
            for (Buffer& buffer : document.buffers)
            {
                // For plain JSON text binary is an empty view, so a buffer without uri then gets
                // no bytes.
                if (buffer.uri.empty())
                    buffer.view = binary;
                else if (staysInside(buffer.uri))
                {
                    const qvMemory::String path = folder + buffer.uri;
                    buffer.file = GltfBufferFile::open(path);
                    // Not fatal: the buffer keeps its place without a file, and the remaining
                    // buffers are still opened.
                    if (!buffer.file)
                        logGltfEncoder(qvMemory::StringView("Couldn't find file ") + path, "GltfMeshDecoder");
                }
            }
            if (!options._loadTextures)
                return;
            for (Image& image : document.images)
                if (!image.uri.empty() && staysInside(image.uri))
                {
                    image.data = qvResources::ResourceManager::getInstanceRef().loadFileIntoMemory(folder + image.uri, false);
                    // Taken after the load, as it has to describe the bytes that image.data holds
                    // now.
                    image.view = qvMemory::viewOf(image.data);
                }
        }

        DecodedData decodeJson(const qvMemory::ByteView& text, const qvMemory::ByteView& binary,
                               const GltfDecodeOptions& options)
        {
            const qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(
                qvMemory::StringView(reinterpret_cast<const char*>(text.getData()), text.getSize()));
            // The root is tested as well as the flag because it is dereferenced below.
            if (parsed.failed || !parsed.root)
            {
                logGltfEncoder(qvMemory::StringView("Error while parsing the Json part of the glTF sources :"), "JsonEncoder");
                logGltfEncoder(parsed.message, "JsonDecoder");
                if (!parsed.report.empty())
                    logGltfEncoder(parsed.report, "JsonDecoder");
                return DecodedData();
            }
            Document document;
            readDocument(*parsed.root, document);
            loadExternalData(document, binary, options);
            return convertDocument(document, options);
        }
    }

    bool GltfEncoder::canDecode(qvMemory::BufferView<unsigned char> data)
    {
        const size_t size = data.getSize();
        // Ensures that the four bytes compared next exist; it also refuses tiny texts such as {}.
        if (size < 5)
            return false;
        if (std::memcmp(data.getData(), "glTF", 4) == 0)
            return true;
        // Finds the text between the outer blanks as [first, last). Two spaces, {"a":1} and a
        // newline make 10 bytes: first is 2, last is 9, and the braces are found at 2 and 8.
        size_t first = 0;
        while (first < size && isBlank(data[first]))
            ++first;
        size_t last = size;
        while (last > first && isBlank(data[last - 1]))
            --last;
        // Blank input leaves first equal to last, and that test keeps data[last - 1] from being
        // read. Only the outer braces are checked; the parser judges what is between them.
        return first < last && data[first] == '{' && data[last - 1] == '}';
    }

    DecodedData GltfEncoder::decode(qvMemory::BufferView<unsigned char> data, const GltfDecodeOptions& options)
    {
        if (!canDecode(data))
        {
            logGltfEncoder(qvMemory::StringView("Gltf sources can't be decoded. Aborting decoding."), "GltfEncoder");
            return DecodedData();
        }
        try
        {
            const qvMemory::ByteView bytes(data.getData(), data.getSize());
            size_t first = 0;
            while (first < bytes.getSize() && isBlank(bytes[first]))
                ++first;
            // first is a valid index here, since canDecode accepts only the magic or text with an
            // opening brace. A container stops the loop at 0, as its 'g' is not blank.
            if (bytes[first] == '{')
                return decodeJson(bytes, qvMemory::ByteView(), options);
            GltfContainerChunks chunks;
            if (!readGltfContainer(bytes, chunks))
                return DecodedData();
            return decodeJson(chunks.json, chunks.binary, options);
        }
        catch (const std::exception& error)
        {
            // Sizes written in a damaged file can ask for more memory than there is.
            logGltfEncoder(qvMemory::StringView("Gltf sources could not be decoded: ") + error.what(), "GltfEncoder");
            return DecodedData();
        }
    }
}
