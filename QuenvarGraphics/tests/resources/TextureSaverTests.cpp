/*
 * Checks the export of float textures to HDR files by writing real files and reading them back on
 * the null graphics backend. The fixture points the resource manager's working path at a temporary
 * folder, so the short file names in the tests resolve there, and it fills textures from a formula
 * that can be recomputed for comparison. Saved files are then read again, once through the image
 * decoder and once through a texture that loads from its resource path. The last test walks
 * through the refusals and matches each one to its log message.
 */
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/resources/TextureSaver.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarImages/hdr/HdrEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace qvGraphics;
using qvTestSupport::NullTexture;

namespace
{
    namespace fs = std::filesystem;

    class HdrSaving : public qvTestSupport::NullGraphicsTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first and torn down last, so the folder and the working
            // path exist only while the graphics fixture is up.
            NullGraphicsTest::SetUp();
            folder = qvTestSupport::processTemporaryFolder("qvGraphicsHdr");
            fs::create_directories(folder);
            // The view below is given the pointer and length of this local string, so the string
            // has to stay alive until the call returns.
            const std::string path = folder.generic_u8string() + "/";
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(qvMemory::StringView(path.data(), path.size()));
        }

        void TearDown() override
        {
            // The manager is dropped before the folder that its working path names is deleted.
            qvResources::ResourceManager::kill();
            // With an error code, remove_all reports a failure instead of throwing, so the base
            // TearDown still runs.
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            NullGraphicsTest::TearDown();
        }

        // A loaded float texture of 8 x 4 texels whose values the test can recognise.
        NullTexture* floatTexture(const char* name, FORMAT format)
        {
            // The cast is unchecked and relies on the manager creating NullTexture objects under
            // this fixture.
            auto* texture = static_cast<NullTexture*>(TextureManager::getInstanceRef().createOrRetrieve(name));
            texture->setWidth(8);
            texture->setHeight(4);
            texture->setMips(1);
            texture->setTextureFormat(format);
            const unsigned int channels = format == R32G32B32A32_FLOAT ? 4 : 3;
            std::vector<float> values(8 * 4 * channels);
            // Each fifth value gets 12.5 on top, which puts it far above 1: index 0 gives 12.5,
            // index 1 gives 0.03125 and index 5 gives 12.65625.
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = 0.03125f * static_cast<float>(i % 37) + (i % 5 == 0 ? 12.5f : 0.f);
            qvMemory::Buffer bytes(values.size() * sizeof(float));
            std::memcpy(bytes.getData(), values.data(), bytes.getSize());
            // The zeros leave the layout to be worked out from the size and format set above, so
            // those setters come first. The buffer is moved from here and must not be read
            // afterwards.
            texture->addCpuDataSliceForward(std::move(bytes), 0, 0, 0);
            // A fatal ASSERT needs a function returning void, so a failed load is only recorded
            // here and the texture is still returned.
            EXPECT_TRUE(texture->load());
            return texture;
        }

        // Repeats the formula of floatTexture, so the two must be changed together or the
        // comparison fails.
        std::vector<float> expected(unsigned int channels) const
        {
            std::vector<float> values(8 * 4 * channels);
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = 0.03125f * static_cast<float>(i % 37) + (i % 5 == 0 ? 12.5f : 0.f);
            return values;
        }

        // Created in SetUp and deleted with its content in TearDown; tests also look in it to
        // prove that a refused export left no file.
        fs::path folder;
    };

    TEST_F(HdrSaving, AFloatTextureSavedThroughTheMapDecodesBackToItsValues)
    {
        for (FORMAT format : {R32G32B32A32_FLOAT, R32G32B32_FLOAT})
        {
            const unsigned int channels = format == R32G32B32A32_FLOAT ? 4 : 3;
            // Each format has its own texture name, because asking for the same name again would
            // retrieve the first texture. The file name is shared, so the second pass overwrites
            // the first file.
            NullTexture* texture = floatTexture(format == R32G32B32A32_FLOAT ? "rgba" : "rgb", format);
            ASSERT_TRUE(TextureSaver::saveTextureToHdr(texture, "saved.hdr"));
            EXPECT_FALSE(texture->gpu.mapped);

            qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
            const qvMemory::Buffer file = files.loadFileIntoMemory(files.getAbsoluteFromWorkingDir("saved.hdr"), false);
            ASSERT_FALSE(file.empty());
            const qvImages::Image decoded = qvImages::HdrEncoder::decode(qvMemory::BufferView<unsigned char>(file.getData(), file.getSize()),
                                                                         qvImages::AlignmentDescriptor{1, 1, 0, false, false});
            ASSERT_EQ(decoded.getWidth(0), 8u);
            ASSERT_EQ(decoded.getHeight(0), 4u);
            const std::vector<float> values = expected(channels);
            // Four is the size of a float. The stride comes from the decoded image, which may hold
            // three or four channels whatever the source had.
            const unsigned int decodedChannels = decoded.getPixelByteSize() / 4;
            ASSERT_GE(decodedChannels, 3u);
            const float* pixels = reinterpret_cast<const float*>(decoded.getDataPtr());
            for (unsigned int texel = 0; texel < 32; ++texel)
            {
                const float* source = &values[texel * channels];
                // The tolerance scales with this value because the three components share one
                // exponent. Texel 0 is 12.5, 0.03125, 0.0625, so each may be off by about 0.098
                // and the small ones may even come back as zero. Alpha is not compared, as RGBE
                // has no place for it.
                const float largest = std::max(std::max(source[0], source[1]), source[2]);
                for (unsigned int c = 0; c < 3; ++c)
                    // RGBE keeps 8 bits of mantissa against the largest component of the texel.
                    EXPECT_NEAR(pixels[texel * decodedChannels + c], source[c], largest / 128.f) << texel << " " << c;
            }
        }
    }

    TEST_F(HdrSaving, ATextureWithAResourcePathLoadsTheImageFileAndFreesItsCpuData)
    {
        // This export produces the file that the second texture loads below.
        ASSERT_TRUE(TextureSaver::saveTextureToHdr(floatTexture("source", R32G32B32A32_FLOAT), "source.hdr"));
        auto* loaded = static_cast<NullTexture*>(TextureManager::getInstanceRef().createOrRetrieve("loaded"));
        loaded->setResourcePath("source.hdr");
        EXPECT_TRUE(loaded->isFromFile());
        ASSERT_TRUE(loaded->load());
        EXPECT_EQ(loaded->getWidth(), 8u);
        EXPECT_EQ(loaded->getHeight(), 4u);
        // The format picked by the load is not fixed here, so the expected size is derived from
        // it; with 16 bytes per texel it would be 512.
        const unsigned int bytes = TextureUtils::getFormatByteSize(loaded->getTextureFormat());
        EXPECT_EQ(loaded->gpuBytes(0, 0).size(), 8u * 4u * bytes);
        EXPECT_EQ(loaded->getCpuData(), nullptr);

        auto* missing = static_cast<NullTexture*>(TextureManager::getInstanceRef().createOrRetrieve("missing"));
        missing->setResourcePath("nowhere.hdr");
        EXPECT_FALSE(missing->load());
        EXPECT_EQ(missing->getLoadState(), UNLOADED);
    }

    TEST_F(HdrSaving, RefusalsAreLoggedWithTheirReason)
    {
        // Earlier entries are dropped so that the messages matched below can only come from this
        // test.
        log.entries.clear();
        EXPECT_FALSE(TextureSaver::saveTextureToHdr(nullptr, "x.hdr"));
        EXPECT_TRUE(log.contains("Requested an HDR export of a null texture. Aborting.", "TextureSaver"));

        auto* bytes = static_cast<NullTexture*>(TextureManager::getInstanceRef().createOrRetrieve("bytes"));
        // Resetting the journal here lets the empty call list below prove that the format is
        // refused before any graphics call is made.
        qvTestSupport::NullGraphicsJournal::instance().reset();
        EXPECT_FALSE(TextureSaver::saveTextureToHdr(bytes, "x.hdr"));
        EXPECT_TRUE(log.contains("Requested an HDR export of texture 'bytes', but texture is of format R8G8B8A8_UNORM, while HDR "
                                 "export is compatible only with R32G32B32A32_FLOAT and R32G32B32_FLOAT. Aborting.",
                                 "TextureSaver"));
        EXPECT_TRUE(qvTestSupport::NullGraphicsJournal::instance().calls.empty());

        // The format is accepted, but the texture was never loaded, so the export gets as far as
        // the map and fails there.
        auto* unloaded = static_cast<NullTexture*>(TextureManager::getInstanceRef().createOrRetrieve("unloaded"));
        unloaded->setTextureFormat(R32G32B32A32_FLOAT);
        EXPECT_FALSE(TextureSaver::saveTextureToHdr(unloaded, "x.hdr"));
        EXPECT_TRUE(log.contains("Requested an HDR export of texture 'unloaded', but texture map failed. Aborting.", "TextureSaver"));

        NullTexture* flat = floatTexture("flat", R32G32B32A32_FLOAT);
        // The texture is already loaded, so it can still be mapped; the zero width makes the later
        // file export fail. That path must also unmap the texture and leave no file.
        flat->setWidth(0);
        EXPECT_FALSE(TextureSaver::saveTextureToHdr(flat, "flat.hdr"));
        EXPECT_TRUE(log.contains("Requested an HDR export of texture 'flat', to path 'flat.hdr', but file exporting failed. Aborting.",
                                 "TextureSaver"));
        EXPECT_FALSE(flat->gpu.mapped);
        EXPECT_FALSE(fs::exists(folder / "flat.hdr"));

        // A file that cannot be written is a failure, not a success.
        EXPECT_FALSE(TextureSaver::saveTextureToHdr(floatTexture("unwritable", R32G32B32A32_FLOAT), "no/such/folder/x.hdr"));
        // The null, wrong-format and unloaded cases above used this same name, so its absence
        // covers them too.
        EXPECT_FALSE(fs::exists(folder / "x.hdr"));
    }
}
