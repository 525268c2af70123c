/*
 * Computes a diffuse irradiance map on the CPU from an environment map that lives on the GPU. The
 * request first turns away sources it cannot read, then gives the destination the source's
 * parameters and copies the source back slice by slice. The format of those copies selects how
 * their bytes are read, and the spherical-harmonics code returns one buffer per slice. These
 * buffers become the destination's CPU data, which is uploaded by the load and then freed.
 */
#include <QuenvarCalverin/PbsEnvMapFilter.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/ShIrradiance.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

#include <utility>
#include <vector>

namespace qvCalverin
{
    namespace
    {
        // Says how the raw bytes of a texel are to be read for a given texture format. Several
        // formats share one element type, since only the storage of a channel matters here.
        struct ElementOfFormat
        {
            qvGraphics::FORMAT format;
            ShElement element;
        };

        // Formats outside the table are read as 8-bit data after a warning.
        const ElementOfFormat ELEMENTS[] = {
            {qvGraphics::R32G32B32A32_TYPELESS, ShElement::FLOAT32}, {qvGraphics::R32G32B32A32_FLOAT, ShElement::FLOAT32},
            {qvGraphics::R32G32B32_TYPELESS, ShElement::FLOAT32},    {qvGraphics::R32G32B32_FLOAT, ShElement::FLOAT32},
            {qvGraphics::R32G32B32A32_UINT, ShElement::UINT32},      {qvGraphics::R32G32B32_UINT, ShElement::UINT32},
            {qvGraphics::R32G32B32A32_SINT, ShElement::INT32},       {qvGraphics::R32G32B32_SINT, ShElement::INT32},
            {qvGraphics::R8G8B8A8_TYPELESS, ShElement::UINT8},       {qvGraphics::R8G8B8A8_UNORM, ShElement::UINT8},
            {qvGraphics::R8G8B8A8_UNORM_SRGB, ShElement::UINT8},     {qvGraphics::R8G8B8A8_UINT, ShElement::UINT8},
            {qvGraphics::R8G8B8A8_SNORM, ShElement::INT8},           {qvGraphics::R8G8B8A8_SINT, ShElement::INT8},
            // Half floats, as the image library converts them: read as bytes they would give a meaningless map.
            {qvGraphics::R16G16B16A16_FLOAT, ShElement::HALF},
            {qvGraphics::B8G8R8A8_UNORM, ShElement::UINT8},          {qvGraphics::B8G8R8X8_UNORM, ShElement::UINT8},
        };

        unsigned int channelsOf(qvGraphics::FORMAT format) { return qvGraphics::TextureUtils::getFormatChannelCount(format); }

        double scaleOf(qvGraphics::FORMAT format) { return qvGraphics::TextureUtils::isFormatOver255(format) ? 255.0 : 1.0; }

        const char* const SOURCE = "TextureUtils";
    }

    void PbsEnvMapFilter::requestIrradianceComputing(qvGraphics::Texture* source, qvGraphics::Texture* destination)
    {
        if (source == nullptr || destination == nullptr)
        {
            logMessage("Requested irradiance SH computing, but one of the textures is null. Aborting.", SOURCE);
            return;
        }
        if (source->isUnloaded())
        {
            logMessage(qvMemory::String("Requested irradiance SH computing of texture '") + source->getResourceName() +
                           "' using CPU data only, but this is not supported currently. Please load the texture. "
                           "Aborting.",
                       SOURCE);
            return;
        }
        // Compressed formats store blocks of texels, so there are no separate channel values to
        // read or write.
        if (qvGraphics::TextureUtils::isFormatCompressed(source->getTextureFormat()))
        {
            logMessage(qvMemory::String("Requested irradiance SH computing of texture '") + source->getResourceName() +
                           "' but texture is from a compressed format. This is not supported, aborting.",
                       "TextureUTils");
            return;
        }
        // Three elements are read and written per texel: fewer channels would run past the last texel.
        if (channelsOf(source->getTextureFormat()) < 3)
        {
            logMessage(qvMemory::String("Requested irradiance SH computing of texture '") + source->getResourceName() +
                           "' but its format has fewer than three channels. This is not supported, aborting.",
                       SOURCE);
            return;
        }
        const bool cube = source->getTexType() == qvGraphics::TEX_CUBEMAP;
        // The checks above leave the destination as it was. From here on it is changed, and a
        // failed copy or computation below leaves it unloaded with its new parameters.
        destination->unload();
        destination->copyParams(*source);
        if (destination->getTextureUsage() == qvGraphics::USAGE_IMMUTABLE)
            destination->setMips(1);
        if (cube)
            destination->prepareAsCubemap();
        else
            destination->prepareAsTexture2d();

        std::vector<TextureSliceCopy> slices;
        for (unsigned int slice = 0; slice < source->getDepthOrArraySize(); ++slice)
        {
            slices.push_back(copyTextureSlice(*source, slice));
            // An empty copy means the slice could not be read. The projection integrates over the
            // whole sphere, so it cannot go on with a face missing.
            if (slices.back().bytes.empty())
                return;
        }
        if (slices.empty())
            return;
        // The format is taken from the copies, not from the source, because it must describe the
        // bytes now held. The destination, the element type, the channel count and the scale all
        // follow it.
        const qvGraphics::FORMAT format = slices.front().format;
        destination->setTextureFormat(format);
        // An sRGB format is already converted by the GPU when sampled, so the flag is kept only
        // for a format that differs from its sRGB equivalent. Otherwise the conversion would be
        // applied twice.
        destination->setGammaCorrected(source->isGammaCorrected() &&
                                       format != qvGraphics::TextureUtils::getFormatSrgbEquivalent(format));

        ShElement element = ShElement::UINT8;
        bool known = false;
        // Each format is listed once, so the order of the table does not matter and the search may
        // run to its end.
        for (const ElementOfFormat& entry : ELEMENTS)
            if (entry.format == format)
            {
                element = entry.element;
                known = true;
            }
        if (!known)
            logMessage(qvMemory::String("Computing SH for irradiance for texture '") + source->getResourceName() +
                           "', but format is not fully implemented in switch. Defaulting to uchar as CPU data, but "
                           "that might be erroneous.",
                       "PbsEnvMapFilter");

        ShSourceShape shape;
        shape.width = source->getWidth();
        shape.height = source->getHeight();
        shape.channels = channelsOf(format);
        shape.scale = scaleOf(format);
        // The computation takes the copies over (it writes its output over them): their pitches stay here.
        std::vector<std::pair<uint32_t, uint32_t>> pitches;
        for (const TextureSliceCopy& slice : slices)
            pitches.emplace_back(slice.rowPitch, slice.depthPitch);
        std::vector<qvMemory::Buffer> outputs = cube ? computeShIrradianceCube(shape, std::move(slices), element)
                                                     : computeShIrradianceSpherical(shape, std::move(slices), element);
        // There must be one output per slice, since the loop below pairs them by index; any other
        // count ends the call with nothing loaded.
        if (outputs.size() != pitches.size())
            return;
        // The outputs were written over the copies and keep their row layout, so each goes with
        // the pitches of its own slice rather than with pitches worked out from the width.
        for (size_t slice = 0; slice < pitches.size(); ++slice)
            destination->addCpuDataSliceForward(std::move(outputs[slice]), 0, pitches[slice].first,
                                                pitches[slice].second);

        // Generating mips on the GPU renders into the texture while reading from it, so the format
        // has to allow both uses. Otherwise the single level computed here is all there is.
        const bool generate = qvGraphics::TextureUtils::isFormatCompatibleForRenderFlag(
            format, qvGraphics::RENDER_TARGET, qvGraphics::BIND_SHADER_RESOURCE);
        destination->setGenerateMips(generate);
        destination->setMips(generate ? 0 : 1);
        destination->load();
        // Only after the load, which takes the texels from this data.
        destination->freeCpuData();
    }
}
