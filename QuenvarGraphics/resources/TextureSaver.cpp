/*
 * Exports a float texture as an HDR file in four steps: check the request, map the texture, encode
 * straight from the mapped memory, write the result to disk. Each check that fails logs its cause
 * through refuse and ends the export with false. The texture is unmapped before the encoder's
 * result is judged, so neither later exit leaves it mapped.
 */
#include <QuenvarGraphics/resources/TextureSaver.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarImages/hdr/HdrEncoder.h>
#include <QuenvarResources/ResourceManager.h>

namespace qvGraphics
{
    namespace
    {
        // The result is false on every call, which lets a failing check log and leave in one
        // return statement.
        bool refuse(const qvMemory::StringView& message)
        {
            LogManager::getInstanceRef().log(message, "TextureSaver");
            return false;
        }
    }

    bool TextureSaver::saveTextureToHdr(Texture* texture, const qvMemory::StringView& path)
    {
        if (texture == nullptr)
            return refuse("Requested an HDR export of a null texture. Aborting.");
        const FORMAT format = texture->getTextureFormat();
        const qvMemory::String prefix = qvMemory::String("Requested an HDR export of texture '") + texture->getResourceName();
        // Tested before mapping, so a refusal here has nothing to unmap.
        if (format != R32G32B32A32_FLOAT && format != R32G32B32_FLOAT)
            return refuse(prefix + "', but texture is of format " + StructToString::getFormatString(format) +
                          ", while HDR export is compatible only with R32G32B32A32_FLOAT and R32G32B32_FLOAT. Aborting.");

        const MapResult mapped = texture->map(MapRequestDescriptor(MAP_READ, 0, 0));
        if (mapped._data == nullptr)
            return refuse(prefix + "', but texture map failed. Aborting.");
        const bool withAlpha = format == R32G32B32A32_FLOAT;
        // The view lies over the mapped memory, so encoding has to finish before unmap. A pixel is
        // 4 channels x 4 bytes = 16 with alpha and 3 x 4 = 12 without; the row pitch is passed
        // separately because rows may be padded.
        const qvImages::ImageView view(qvMemory::BufferView<unsigned char>(mapped._data, mapped._depthPitch), texture->getWidth(),
                                       texture->getHeight(), 1, withAlpha ? qvImages::RGBA32F : qvImages::RGB32F, withAlpha ? 16 : 12,
                                       mapped._rowPitch, mapped._depthPitch);
        const qvMemory::Buffer encoded = qvImages::HdrEncoder::encode(view);
        texture->unmap(UnmapRequestDescriptor());
        if (encoded.empty())
            return refuse(prefix + "', to path '" + path + "', but file exporting failed. Aborting.");

        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        // A write that fails is reported as a failure (the file layer logs why).
        return files.saveFileToDisk(files.getAbsoluteFromWorkingDir(path),
                                    qvMemory::BufferView<unsigned char>(encoded.getData(), encoded.getSize()), false);
    }
}
