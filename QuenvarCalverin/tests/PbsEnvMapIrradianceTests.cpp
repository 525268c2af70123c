/*
 * Runs PbsEnvMapFilter::requestIrradianceComputing on textures of the null graphics back-end and
 * reads back the bytes it uploads. The tests create a source by name in the texture manager, load
 * it with known texels, pass it with a fresh destination, then check the destination's
 * description, its data and the log. Expected pixels come from computeShIrradianceSpherical and
 * computeShIrradianceCube, so what is tested is the choice of format, pitch and element type, not
 * the arithmetic of the irradiance. The failure tests separate a refusal that leaves the
 * destination alone from a stop after the source's description was taken over.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/PbsEnvMapFilter.h>
#include <QuenvarCalverin/ShIrradiance.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullTexture.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qvCalverinTests
{
    using qvCalverin::PbsEnvMapFilter;
    using qvTestSupport::NullTexture;

    class PbsEnvMapIrradianceTest : public CalverinTest
    {
    protected:
        // The cast needs a manager that creates NullTexture objects. Asking twice for one name
        // gives the same object, so a test may set a property first and let source() complete that
        // texture.
        static NullTexture* texture(const char* name)
        {
            return static_cast<NullTexture*>(qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name));
        }

        // A loaded source of width × height texels per slice, each slice from the bytes of one texel pattern.
        static NullTexture* source(const char* name, unsigned int width, unsigned int height, qvGraphics::FORMAT format,
                                   unsigned int texelBytes, bool cube, const std::vector<unsigned char>& slice)
        {
            NullTexture* made = texture(name);
            made->setWidth(width);
            made->setHeight(height);
            made->setTextureFormat(format);
            // One mip, because the loop below hands over data for mip 0 only.
            made->setMips(1);
            if (cube)
                made->prepareAsCubemap();
            // All six faces of a cube get the same bytes. The pitches follow from tightly packed
            // rows: 8 × 4 texels of 16 bytes give 128 bytes per row and 512 per slice.
            for (unsigned int index = 0; index < (cube ? 6u : 1u); ++index)
                made->addCpuDataSliceCopy(
                    qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(slice.data()), slice.size()), 0,
                    width * texelBytes, width * height * texelBytes);
            // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
            // function that returns a pointer.
            EXPECT_TRUE(made->load()) << name;
            return made;
        }

        template <class T>
        static std::vector<unsigned char> bytesOf(const std::vector<T>& values)
        {
            // Copies the raw memory of the values, so T has to be trivially copyable.
            std::vector<unsigned char> bytes(values.size() * sizeof(T));
            std::memcpy(bytes.data(), values.data(), bytes.size());
            return bytes;
        }
    };

    TEST_F(PbsEnvMapIrradianceTest, ASphericalFloatSourceGivesItsComputedIrradianceInATextureLikeIt)
    {
        std::vector<float> texels;
        // Red follows the column (0 to 0.7) and green the row (0 to 0.15), so swapped axes or a
        // wrong pitch would change the result. The alpha of 0.5 differs from the 1.0 expected at
        // the end.
        for (int i = 0; i < 8 * 4; ++i)
            texels.insert(texels.end(), {0.1f * float(i % 8), 0.05f * float(i / 8), 1.0f, 0.5f});
        NullTexture* hdr = source("hdr", 8, 4, qvGraphics::R32G32B32A32_FLOAT, 16, false, bytesOf(texels));
        NullTexture* irradiance = texture("irradiance");
        PbsEnvMapFilter::requestIrradianceComputing(hdr, irradiance);
        // An ASSERT, because gpuBytes is read further down and has nothing to offer without a
        // loaded texture.
        ASSERT_FALSE(irradiance->isUnloaded());
        EXPECT_EQ(irradiance->getWidth(), 8u);
        EXPECT_EQ(irradiance->getHeight(), 4u);
        EXPECT_EQ(irradiance->getTextureFormat(), qvGraphics::R32G32B32A32_FLOAT);
        EXPECT_EQ(irradiance->getTexType(), qvGraphics::TEX_2D);
        // A format that can be rendered into gets its chain generated.
        EXPECT_TRUE(irradiance->getGenerateMips());
        // The source was given one mip, so this zero does not come from its description.
        EXPECT_EQ(irradiance->getMips(), 0u);

        qvCalverin::TextureSliceCopy copy;
        // A row is 8 texels of 16 bytes, 128 bytes, and the four rows make 512. These must match
        // what source() passed for the same texels.
        copy.rowPitch = 8 * 16;
        copy.byteSize = copy.depthPitch = copy.rowPitch * 4;
        const std::vector<unsigned char> bytes = bytesOf(texels);
        copy.bytes = qvMemory::Buffer(bytes.data(), bytes.size());
        // Width 8, height 4, four elements per texel, and a scale of 1.0 for float data; that
        // scale is what the fourth element of each texel becomes.
        const auto expected = qvCalverin::computeShIrradianceSpherical({8, 4, 4, 1.0}, {copy}, qvCalverin::ShElement::FLOAT32);
        ASSERT_EQ(expected.size(), 1u);
        const std::vector<unsigned char>& uploaded = irradiance->gpuBytes(0, 0);
        // The sizes must agree before memcmp runs over uploaded.size() bytes, or it could read
        // past the end of the expected buffer.
        ASSERT_EQ(uploaded.size(), expected[0].getSize());
        EXPECT_EQ(std::memcmp(uploaded.data(), expected[0].getData(), uploaded.size()), 0);
        float alpha;
        // The alpha of the first texel starts after three floats of four bytes, at byte 12.
        // Copying it out avoids reading a float through an unsigned char pointer.
        std::memcpy(&alpha, uploaded.data() + 12, 4);
        EXPECT_EQ(alpha, 1.0f);
    }

    TEST_F(PbsEnvMapIrradianceTest, AGammaCorrectedEightBitCubeGivesAGammaCorrectedCube)
    {
        // Four texels with red 0, 40, 80 and 120. Their alpha of 3 cannot be mistaken for the 255
        // expected in the result.
        std::vector<unsigned char> texels;
        for (int i = 0; i < 4; ++i)
            texels.insert(texels.end(), {static_cast<unsigned char>(40 * i), 90, 200, 3});
        // The flag has to be set before source() loads the texture. source() retrieves this same
        // object by name, so the flag is still there when load runs.
        NullTexture* sky = texture("sky");
        sky->setGammaCorrected(true);
        sky = source("sky", 2, 2, qvGraphics::R8G8B8A8_UNORM, 4, true, texels);
        NullTexture* irradiance = texture("skyIrradiance");
        PbsEnvMapFilter::requestIrradianceComputing(sky, irradiance);
        ASSERT_FALSE(irradiance->isUnloaded());
        EXPECT_EQ(irradiance->getTexType(), qvGraphics::TEX_CUBEMAP);
        EXPECT_EQ(irradiance->getDepthOrArraySize(), 6u);
        EXPECT_TRUE(irradiance->isGammaCorrected());
        for (unsigned int face = 0; face < 6; ++face)
        {
            const std::vector<unsigned char>& uploaded = irradiance->gpuBytes(face, 0);
            // 2 × 2 texels of four bytes. The size is asserted first because the loop indexes up
            // to byte 15.
            ASSERT_EQ(uploaded.size(), 16u) << face;
            for (int texel = 0; texel < 4; ++texel)
                EXPECT_EQ(uploaded[texel * 4 + 3], 255) << face;
        }
        // R8G8B8A8_UNORM has its own entry in the format table, so the fallback warning must not
        // appear.
        EXPECT_TRUE(calverinLog.messagesFrom("PbsEnvMapFilter").empty());
    }

    TEST_F(PbsEnvMapIrradianceTest, AFormatOutsideTheTableIsReadAsEightBitDataAfterAWarning)
    {
        // 2 × 2 texels of 8 bytes are 32 bytes, all 100, so the 1 checked below has to be written
        // by the computation.
        NullTexture* wide = source("wide", 2, 2, qvGraphics::R16G16B16A16_UNORM, 8, false, std::vector<unsigned char>(32, 100));
        NullTexture* irradiance = texture("wideIrradiance");
        PbsEnvMapFilter::requestIrradianceComputing(wide, irradiance);
        // The message is only a warning: the call goes on, and the destination is expected to be
        // loaded afterwards.
        EXPECT_EQ(calverinLog.messagesFrom("PbsEnvMapFilter"),
                  (std::vector<std::string>{"Computing SH for irradiance for texture 'wide', but format is not fully "
                                            "implemented in switch. Defaulting to uchar as CPU data, but that might "
                                            "be erroneous."}));
        EXPECT_FALSE(irradiance->isUnloaded());
        // Four one-byte elements per texel, the fourth the format's scale (1: not an 8-bit format).
        ASSERT_EQ(irradiance->gpuBytes(0, 0).size(), 32u);
        EXPECT_EQ(irradiance->gpuBytes(0, 0)[3], 1);
    }

    TEST_F(PbsEnvMapIrradianceTest, RefusedSourcesLeaveTheDestinationUntouched)
    {
        // A width of 3 matches none of the sources here, so finding it at the end shows that no
        // refused call copied a description.
        NullTexture* destination = texture("untouched");
        destination->setWidth(3);
        NullTexture* unloaded = texture("unloaded");
        // Built by hand because source() derives its pitches from bytes per texel, which does not
        // fit a block format. 4 × 4 is exactly one BC1 block. It is loaded, so only its format can
        // be the reason for the refusal.
        NullTexture* compressed = texture("compressed");
        compressed->setWidth(4);
        compressed->setHeight(4);
        compressed->setTextureFormat(qvGraphics::BC1_UNORM);
        compressed->setMips(1);
        ASSERT_TRUE(compressed->load());
        // Loaded and uncompressed, which leaves the single channel as the only reason to refuse
        // it.
        NullTexture* red = source("red", 2, 2, qvGraphics::R8_UNORM, 1, false, std::vector<unsigned char>(4, 9));

        PbsEnvMapFilter::requestIrradianceComputing(nullptr, destination);
        // The source is unloaded as well, yet the message expected is the one about null: the null
        // check comes before the load check.
        PbsEnvMapFilter::requestIrradianceComputing(unloaded, nullptr);
        PbsEnvMapFilter::requestIrradianceComputing(unloaded, destination);
        PbsEnvMapFilter::requestIrradianceComputing(red, destination);
        EXPECT_EQ(calverinLog.messagesFrom("TextureUtils"),
                  (std::vector<std::string>{
                      "Requested irradiance SH computing, but one of the textures is null. Aborting.",
                      "Requested irradiance SH computing, but one of the textures is null. Aborting.",
                      "Requested irradiance SH computing of texture 'unloaded' using CPU data only, but this is not "
                      "supported currently. Please load the texture. Aborting.",
                      "Requested irradiance SH computing of texture 'red' but its format has fewer than three "
                      "channels. This is not supported, aborting."}));
        // Called apart from the others because this refusal is logged under the tag TextureUTils,
        // and messagesFrom is asked for one tag at a time.
        PbsEnvMapFilter::requestIrradianceComputing(compressed, destination);
        EXPECT_EQ(calverinLog.messagesFrom("TextureUTils"),
                  (std::vector<std::string>{"Requested irradiance SH computing of texture 'compressed' but texture is "
                                            "from a compressed format. This is not supported, aborting."}));
        EXPECT_EQ(destination->getWidth(), 3u);
        EXPECT_TRUE(destination->isUnloaded());
    }

    TEST_F(PbsEnvMapIrradianceTest, ASliceThatCannotBeMappedEndsTheComputationWithTheDestinationUnloaded)
    {
        // The content does not matter here, since the computation never gets to read it; 64 bytes
        // are 2 × 2 texels of 16.
        NullTexture* hdr = source("busy", 2, 2, qvGraphics::R32G32B32A32_FLOAT, 16, false, std::vector<unsigned char>(64, 0));
        NullTexture* destination = texture("busyIrradiance");
        // Mapped already: a second map gives no data.
        ASSERT_NE(hdr->map(qvGraphics::MapRequestDescriptor(qvGraphics::MAP_READ, 0, 0))._data, nullptr);
        PbsEnvMapFilter::requestIrradianceComputing(hdr, destination);
        // Releases the test's own map. It has to stay held during the call above, otherwise the
        // computation could map the slice and succeed.
        hdr->unmap(qvGraphics::UnmapRequestDescriptor());
        EXPECT_EQ(calverinLog.messagesFrom("TextureUtils"),
                  (std::vector<std::string>{"Could not map texture 'busy' for SH irradiance computing. Aborting."}));
        EXPECT_TRUE(destination->isUnloaded());
        // Unlike a refused source, a failed map comes after the description was copied, so the
        // destination keeps the new width although it holds no data.
        EXPECT_EQ(destination->getWidth(), 2u) << "the source's description taken over";
    }

    TEST_F(PbsEnvMapIrradianceTest, ABlueFirstEightBitCubeIsComputedAsFourEightBitChannels)
    {
        // Blue 200, green 0 to 90, red 60 and a fourth byte of 9. The channels differ, so a
        // reordering of them would show in the comparison.
        std::vector<unsigned char> texels;
        for (int i = 0; i < 4; ++i)
            texels.insert(texels.end(), {200, static_cast<unsigned char>(30 * i), 60, 9});
        for (const qvGraphics::FORMAT format : {qvGraphics::B8G8R8A8_UNORM, qvGraphics::B8G8R8X8_UNORM})
        {
            // The format's number in the name gives each round its own source and destination.
            const std::string name = "bgra" + std::to_string(int(format));
            NullTexture* sky = source(name.c_str(), 2, 2, format, 4, true, texels);
            NullTexture* irradiance = texture((name + "Irradiance").c_str());
            PbsEnvMapFilter::requestIrradianceComputing(sky, irradiance);
            ASSERT_FALSE(irradiance->isUnloaded()) << format;
            EXPECT_TRUE(calverinLog.messagesFrom("TextureUtils").empty()) << format;
            EXPECT_TRUE(calverinLog.messagesFrom("PbsEnvMapFilter").empty()) << format;
            EXPECT_EQ(irradiance->getTextureFormat(), format);

            // The same bytes as red-first data: every channel is computed alike, the fourth is 255.
            qvCalverin::TextureSliceCopy copy;
            copy.rowPitch = 8;
            copy.byteSize = copy.depthPitch = 16;
            copy.bytes = qvMemory::Buffer(texels.data(), texels.size());
            // Six equal copies stand for the six faces, since source() gave each face the same
            // slice. The scale of 255.0 goes with the 8-bit elements and ends up in the fourth
            // byte.
            const auto expected = qvCalverin::computeShIrradianceCube(
                {2, 2, 4, 255.0}, std::vector<qvCalverin::TextureSliceCopy>(6, copy), qvCalverin::ShElement::UINT8);
            ASSERT_EQ(expected.size(), 6u);
            for (unsigned int face = 0; face < 6; ++face)
            {
                const std::vector<unsigned char>& uploaded = irradiance->gpuBytes(face, 0);
                ASSERT_EQ(uploaded.size(), 16u) << face;
                EXPECT_EQ(std::memcmp(uploaded.data(), expected[face].getData(), 16), 0) << face;
                EXPECT_EQ(uploaded[3], 255) << face;
            }
        }
    }

    TEST_F(PbsEnvMapIrradianceTest, AnImmutableSourceDescriptionGivesTheDestinationOneMip)
    {
        // The map failure stops the computation right after the description is taken over, so the mip count
        // seen is the one before the final settings.
        for (const auto& [usage, mips] : {std::pair{qvGraphics::USAGE_DEFAULT, 3u}, std::pair{qvGraphics::USAGE_IMMUTABLE, 1u}})
        {
            // A separate name per usage keeps the settings of the first round out of the second.
            const std::string name = "frozen" + std::to_string(int(usage));
            NullTexture* hdr =
                source(name.c_str(), 2, 2, qvGraphics::R32G32B32A32_FLOAT, 16, false, std::vector<unsigned char>(64, 0));
            // Raised only after the load, because source() supplies data for a single mip. The
            // computation sees 3 in the description: the default usage passes it on, the immutable
            // one turns it into 1.
            hdr->setMips(3);
            hdr->setTextureUsage(usage);
            NullTexture* destination = texture((name + "Irradiance").c_str());
            // Holding this map makes the computation fail at its own map, which freezes the
            // destination in the state to be checked.
            ASSERT_NE(hdr->map(qvGraphics::MapRequestDescriptor(qvGraphics::MAP_READ, 0, 0))._data, nullptr);
            PbsEnvMapFilter::requestIrradianceComputing(hdr, destination);
            hdr->unmap(qvGraphics::UnmapRequestDescriptor());
            EXPECT_EQ(destination->getTextureUsage(), usage);
            EXPECT_EQ(destination->getMips(), mips) << usage;
        }
    }
}
