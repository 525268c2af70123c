/*
 * Exercises textures on the null graphics backend, from the CPU data they are given to the bytes
 * that reach the simulated GPU and back. Most tests create a named texture, set its size, format
 * and mip options, add CPU slices or an image, and then call prepareCpuData or load, which work
 * out row sizes, slice sizes and offsets and refuse buffers that are too short. Others cover
 * reading a level back as an image, writing and importing JSON declarations, and the built-in
 * default texture. Log messages are compared word for word, so rewording one in the library breaks
 * a test here.
 */
#include "DeclarationTestSupport.h"

#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/resources/TextureSourceImage.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

using namespace qvGraphics;
using namespace qvGraphicsTests;
using qvTestSupport::NullTexture;

namespace
{
    class Textures : public qvTestSupport::NullGraphicsTest
    {
    protected:
        // Gives back the existing texture when the name is already taken, so tests use a new name,
        // or erase the old one, to start from default settings.
        NullTexture* make(const char* name) { return static_cast<NullTexture*>(TextureManager::getInstanceRef().createOrRetrieve(name)); }

        // Builds the exact text logged for a short buffer. The location is the mip number,
        // followed for arrays by the entry, as in "0 at array index 3".
        static std::string tooSmall(const std::string& name, const std::string& where, unsigned int needed, unsigned int length)
        {
            return "Creating texture " + name + " with provided CPU data slices. However, mip " + where + " needs " +
                   std::to_string(needed) + " bytes (with an offset of 0) while the specified source buffer is " +
                   std::to_string(length) + " bytes long, which is too small. Aborting.";
        }
    };

    TEST_F(Textures, GeneratedMipsGetPlaceholdersOnceAndAShortMipZeroIsRefused)
    {
        NullTexture* texture = make("checker");
        texture->setWidth(256);
        texture->setHeight(256);
        texture->setGenerateMips(true);
        // The source buffer is a temporary that is gone once this statement ends, so the slice
        // must hold its own copy. 262144 is 256 x 256 texels of 4 bytes.
        texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(qvMemory::Buffer(262144).getData(), 262144), 0, 0, 0);
        // The second pass shows that preparing again adds nothing: 256 halves down to 1 in 9
        // levels, and the count must still be 9.
        for (int pass = 0; pass < 2; ++pass)
        {
            ASSERT_TRUE(texture->prepareCpuData());
            ASSERT_EQ(texture->getCpuSliceCount(), 9u);
            const std::vector<TextureCpuDataSlice>& slices = texture->getCpuData()->_slices;
            EXPECT_FALSE(slices[0]._isPlaceholder);
            EXPECT_EQ(slices[0]._rowByteSize, 1024u);
            EXPECT_EQ(slices[0]._sliceByteSize, 262144u);
            // Only mip 0 was supplied, so mips 1 to 8 must be placeholders marked for generation.
            for (size_t i = 1; i < slices.size(); ++i)
            {
                EXPECT_TRUE(slices[i]._isPlaceholder);
                EXPECT_TRUE(slices[i]._mipToGenerate);
            }
        }
        EXPECT_TRUE(texture->load());
        EXPECT_EQ(texture->getLoadState(), LOADED);

        NullTexture* shortOne = make("short");
        shortOne->setWidth(256);
        shortOne->setHeight(256);
        shortOne->setGenerateMips(true);
        // One byte less than the 262144 that mip 0 needs, the smallest shortage there can be.
        qvMemory::Buffer bytes(262143);
        shortOne->addCpuDataSliceForward(std::move(bytes), 0, 0, 0);
        log.entries.clear();
        EXPECT_FALSE(shortOne->load());
        EXPECT_EQ(shortOne->getLoadState(), UNLOADED);
        EXPECT_TRUE(log.contains(tooSmall("short", "0", 262144, 262143), "Texture")) << log.lastMessage();
    }

    TEST_F(Textures, MipsToGenerateGoAfterEachEntrysGivenMips)
    {
        // Two given mips per entry of a 5-mip chain, in one entry and in two; and one entry given of two.
        struct Case
        {
            // Number of array entries in the texture, each with a chain of 5 mips.
            unsigned int entries;
            unsigned int givenPerEntry;
            // Number of entries, counted from the first, that receive data; the rest must be
            // filled with placeholders.
            unsigned int givenEntries;
        };
        for (const Case& test : {Case{1, 2, 1}, Case{2, 2, 2}, Case{2, 1, 1}})
        {
            // The numbers in the name, such as chain12 and chain21, keep the cases from retrieving
            // each other's texture.
            NullTexture* texture = make(("chain" + std::to_string(test.entries) + std::to_string(test.givenPerEntry)).c_str());
            texture->setWidth(16);
            texture->setHeight(16);
            texture->setDepthOrArraySize(test.entries);
            texture->setGenerateMips(true);
            std::vector<std::vector<unsigned char>> data;
            for (unsigned int entry = 0; entry < test.givenEntries; ++entry)
                for (unsigned int mip = 0; mip < test.givenPerEntry; ++mip)
                {
                    const unsigned int side = 16 >> mip;
                    // The fill byte identifies where a slice came from: entry 1, mip 1 is filled
                    // with 12. It is never 0.
                    data.emplace_back(side * side * 4, static_cast<unsigned char>(10 * entry + mip + 1));
                    // Slices go in entry by entry and mip by mip, and the call names neither, so
                    // the texture has to work out where each one belongs.
                    texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(data.back().data(), data.back().size()), 0, 0, 0);
                }
            ASSERT_TRUE(texture->prepareCpuData());
            const std::vector<TextureCpuDataSlice>& slices = texture->getCpuData()->_slices;
            // A 16 x 16 texture has levels of 16, 8, 4, 2 and 1, hence 5 slices per entry.
            ASSERT_EQ(slices.size(), test.entries * 5u);
            for (unsigned int entry = 0; entry < test.entries; ++entry)
                for (unsigned int mip = 0; mip < 5; ++mip)
                {
                    // All mips of one entry come before the next entry. With two entries of two
                    // given mips, entry 1 mip 1 is slice 6, so the placeholders of entry 0 must
                    // have been inserted in the middle rather than appended at the end.
                    const TextureCpuDataSlice& slice = slices[entry * 5 + mip];
                    // With one entry given out of two, the whole second entry is expected to be
                    // placeholders, its mip 0 included.
                    const bool given = entry < test.givenEntries && mip < test.givenPerEntry;
                    EXPECT_EQ(slice._isPlaceholder, !given) << test.entries << " entries, entry " << entry << " mip " << mip;
                    if (given)
                    {
                        ASSERT_FALSE(slice.getData().getSize() == 0);
                        EXPECT_EQ(slice.getData().getData()[0], 10 * entry + mip + 1) << "entry " << entry << " mip " << mip;
                    }
                }
        }
    }

    TEST_F(Textures, LevelsOfANonSquareChainKeepAtLeastOneRow)
    {
        NullTexture* texture = make("strip");
        texture->setWidth(8);
        texture->setHeight(2);
        // Room for levels of 8 x 2, 4 x 1, 2 x 1 and 1 x 1 texels at 4 bytes each. The height
        // reaches 1 after one halving and has to stay there, or the later levels would measure
        // zero bytes.
        qvMemory::Buffer bytes(64 + 16 + 8 + 4);
        texture->addCpuDataSlice(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), 0, 0, 0);
        // Each of these slices starts where the previous one ends, which gives the offsets 0, 64,
        // 80 and 88 checked below.
        for (int level = 1; level < 4; ++level)
            texture->addCpuDataSliceRelativeToLast(0, 0, 0);
        ASSERT_TRUE(texture->prepareCpuData());
        const std::vector<TextureCpuDataSlice>& slices = texture->getCpuData()->_slices;
        ASSERT_EQ(slices.size(), 4u);
        const unsigned int sizes[4] = {64, 16, 8, 4};
        const unsigned int offsets[4] = {0, 64, 80, 88};
        for (int level = 0; level < 4; ++level)
        {
            EXPECT_EQ(slices[level]._sliceByteSize, sizes[level]) << level;
            EXPECT_EQ(slices[level]._byteOffset, offsets[level]) << level;
        }
    }

    TEST_F(Textures, ArrayEntriesAreNamedInTheTooSmallMessage)
    {
        NullTexture* cube = make("sky");
        // No array size is set in this test; the cubemap setup is what lets the texture take six
        // slices.
        cube->prepareAsCubemap();
        EXPECT_EQ(cube->getTexType(), TEX_CUBEMAP);
        cube->setWidth(16);
        cube->setHeight(16);
        cube->setMips(1);
        std::vector<qvMemory::Buffer> faces;
        // With a single mip each face is one slice of 16 x 16 x 4 = 1024 bytes. Only face 3 is
        // short, and the message counts entries from zero.
        for (int face = 0; face < 6; ++face)
            cube->addCpuDataSliceForward(qvMemory::Buffer(face == 3 ? 1000 : 1024), 0, 0, 0);
        log.entries.clear();
        EXPECT_FALSE(cube->load());
        EXPECT_TRUE(log.contains(tooSmall("sky", "0 at array index 3", 1024, 1000), "Texture")) << log.lastMessage();
    }

    TEST_F(Textures, BlockCompressedDataIsMeasuredInWholeBlocks)
    {
        // 30 x 30 in BC1: 8 x 8 blocks of 8 bytes.
        qvMemory::Buffer blocks(512);
        for (size_t i = 0; i < blocks.getSize(); ++i)
            blocks[i] = static_cast<unsigned char>(i);
        // The row size counts a row of blocks, 8 x 8 = 64 bytes, and 8 such rows make the 512
        // bytes of the image.
        const qvImages::ImageView image(qvMemory::BufferView<unsigned char>(blocks.getData(), blocks.getSize()), 30, 30, 1,
                                        qvImages::BC1, 8, 64, 512);
        NullTexture* texture = make("bc1");
        texture->setFromImage(image);
        // The size is rounded up to whole 4 x 4 blocks, so 30 becomes 32.
        EXPECT_EQ(texture->getWidth(), 32u);
        EXPECT_EQ(texture->getHeight(), 32u);
        EXPECT_EQ(texture->getTextureFormat(), BC1_UNORM);
        EXPECT_EQ(texture->getMips(), 1u);
        ASSERT_TRUE(texture->load());
        EXPECT_EQ(texture->gpuBytes(0, 0).size(), 512u);
        // The last byte, 255, shows that the upload covered all the block rows.
        EXPECT_EQ(texture->gpuBytes(0, 0)[511], 511 & 0xff);

        NullTexture* shortOne = make("bc1short");
        shortOne->setWidth(32);
        shortOne->setHeight(32);
        shortOne->setMips(1);
        shortOne->setTextureFormat(BC1_UNORM);
        shortOne->addCpuDataSliceForward(qvMemory::Buffer(511), 0, 0, 0);
        EXPECT_FALSE(shortOne->load());
        EXPECT_TRUE(log.contains(tooSmall("bc1short", "0", 512, 511), "Texture")) << log.lastMessage();
    }

    TEST_F(Textures, ImagesAreConvertedToLayoutsTheGpuTakesAndEmptyImagesAreRefused)
    {
        // 24 bytes for 4 x 2 texels of three channels, filled with 10 to 33 so that each byte can
        // be traced to its source.
        qvMemory::Buffer rgb(4 * 2 * 3);
        for (size_t i = 0; i < rgb.getSize(); ++i)
            rgb[i] = static_cast<unsigned char>(10 + i);
        NullTexture* texture = make("rgb");
        texture->setFromImageCopy(qvImages::ImageView(qvMemory::BufferView<unsigned char>(rgb.getData(), rgb.getSize()), 4, 2, 1,
                                                      qvImages::RGB8, 3, 12, 24));
        EXPECT_EQ(texture->getTextureFormat(), R8G8B8A8_UNORM);
        ASSERT_EQ(texture->getCpuSliceCount(), 1u);
        // Widened to four channels, a row is 4 x 4 = 16 bytes and the two rows make 32.
        EXPECT_EQ(texture->getCpuData()->_slices[0]._rowByteSize, 16u);
        EXPECT_EQ(texture->getCpuData()->_slices[0]._sliceByteSize, 32u);
        ASSERT_TRUE(texture->load());
        const std::vector<unsigned char>& texels = texture->gpuBytes(0, 0);
        ASSERT_EQ(texels.size(), 32u);
        // The second texel starts at byte 4 after the conversion but at byte 3 in the source, so
        // its red is 13 and its blue, source byte 5, is 15.
        EXPECT_EQ(texels[4], 13);
        EXPECT_EQ(texels[6], 15);

        NullTexture* empty = make("empty");
        log.entries.clear();
        // The data pointer is valid and only the width is zero, which is enough for the image to
        // count as empty; no slice may be added.
        empty->setFromImage(qvImages::ImageView(qvMemory::BufferView<unsigned char>(rgb.getData(), rgb.getSize()), 0, 2, 1,
                                                qvImages::RGBA8, 4, 0, 0));
        EXPECT_EQ(empty->getCpuSliceCount(), 0u);
        EXPECT_TRUE(log.contains("Texture 'empty' is being set from an empty image. Aborting.", "Texture"));
    }

    TEST_F(Textures, AnImageWithAPartialMipChainSetsTheMipCount)
    {
        struct Case
        {
            unsigned int imageMips;
            bool generate;
            unsigned int mips;
        };
        // A count of 0 stands for the full chain. All 9 levels of a 256 x 256 image give 0, 3
        // levels without generation give 3, and 3 levels with generation give 0 again, since the
        // rest will be generated.
        const Case cases[] = {{9, false, 0}, {3, false, 3}, {3, true, 0}};
        for (const Case& c : cases)
        {
            // Twice the size of mip 0, or 524288 bytes, which is more than the 349524 that the
            // full chain takes.
            qvMemory::Buffer bytes(256 * 256 * 4 * 2);
            const qvImages::ImageView image(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), 256, 256, 1, 1,
                                            c.imageMips, qvImages::RGBA8, 4);
            NullTexture* texture = make("mips");
            // Set ahead of the image, because the mip count is checked straight after setFromImage
            // and depends on this flag.
            texture->setGenerateMips(c.generate);
            texture->setFromImage(image);
            EXPECT_EQ(texture->getMips(), c.mips) << c.imageMips;
            EXPECT_EQ(texture->getCpuSliceCount(), c.imageMips);
            // Without this the next case would retrieve the same texture, with its slices and mip
            // count still set.
            TextureManager::getInstanceRef().erase("mips");
        }
    }

    TEST_F(Textures, SlicesRelativeToTheLastReadOnInTheSameData)
    {
        NullTexture* texture = make("relative");
        log.entries.clear();
        // There is no previous slice to continue from yet, so the call must log and leave the
        // texture without slices.
        texture->addCpuDataSliceRelativeToLast(0, 0, 0);
        EXPECT_EQ(texture->getCpuSliceCount(), 0u);
        EXPECT_TRUE(log.contains("Trying to add a CPU data slice to texture relative, relative to the previous slice. However, there "
                                 "is no slice currently available in memory. Aborting.",
                                 "Texture"));

        // Two levels of 4 x 4 and 2 x 2 in one block.
        qvMemory::Buffer bytes(64 + 16);
        // Each byte holds its own index, so the first byte of a level is equal to that level's
        // offset.
        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = static_cast<unsigned char>(i);
        texture->setWidth(4);
        texture->setHeight(4);
        texture->setMips(2);
        texture->addCpuDataSlice(qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), 0, 0, 0);
        texture->addCpuDataSliceRelativeToLast(0, 0, 0);
        ASSERT_TRUE(texture->load());
        // The first level takes 4 x 4 x 4 = 64 bytes, so the second starts at 64 and its first
        // byte reads 64.
        EXPECT_EQ(texture->getCpuData()->_slices[1]._byteOffset, 64u);
        EXPECT_EQ(texture->gpuBytes(0, 1).size(), 16u);
        EXPECT_EQ(texture->gpuBytes(0, 1)[0], 64);
        // Once freed, the data pointer is null, so the slices can no longer be reached through
        // getCpuData, while the count getter still works and gives 0.
        texture->freeCpuData();
        EXPECT_EQ(texture->getCpuData(), nullptr);
        EXPECT_EQ(texture->getCpuSliceCount(), 0u);
    }

    TEST_F(Textures, ReadBackGivesTheLevelsImageOrAnEmptyOneWhenTheMapFails)
    {
        NullTexture* texture = make("readback");
        texture->setWidth(64);
        texture->setHeight(16);
        // Zero asks for the whole chain, which is why levels 2 and 5 can be read below.
        texture->setMips(0);
        // A staging texture with CPU read access can be mapped for reading, and Direct3D does not
        // allow bind flags on one.
        texture->setTextureUsage(USAGE_STAGING);
        texture->setBindFlags(BIND_NONE);
        texture->setCpuAccessFlags(CPU_ACCESS_READ);
        ASSERT_TRUE(texture->load());
        // Writes straight into the simulated GPU memory of mip 2, so the value can only turn up in
        // the image through a real read-back.
        texture->gpu.subresources[2].bytes[0] = 77;

        // The level comes first here and the array entry second, the reverse of gpuBytes. Level 2
        // of 64 x 16 is 16 x 4, or 256 bytes.
        qvImages::Image level = texture->convertToImage(2, 0);
        EXPECT_EQ(level.getWidth(0), 16u);
        EXPECT_EQ(level.getHeight(0), 4u);
        EXPECT_EQ(level.getFormat(), qvImages::RGBA8);
        EXPECT_EQ(level.getRowByteSize(0), 64u);
        ASSERT_EQ(level.getDataByteSize(), 256u);
        EXPECT_EQ(level.getDataPtr()[0], 77);
        // At level 5 the width is 64 / 32 = 2, while 16 / 32 would be 0 and is held at 1.
        qvImages::Image small = texture->convertToImage(5, 0);
        EXPECT_EQ(small.getWidth(0), 2u);
        EXPECT_EQ(small.getHeight(0), 1u);
        EXPECT_FALSE(texture->gpu.mapped);

        log.entries.clear();
        // The texture has a single array entry, so asking for entry 4 makes the map fail. The
        // result is an image without data or mips rather than an exception.
        const qvImages::Image failed = texture->convertToImage(0, 4);
        EXPECT_EQ(failed.getDataPtr(), nullptr);
        EXPECT_EQ(failed.getMipCount(), 0u);
        EXPECT_TRUE(log.contains("Image data requested, however mapping went wrong. Aborting.", "Texture"));
    }

    TEST_F(Textures, DeclarationsWriteASourceOrASizeAndFormat)
    {
        NullTexture* sized = make("sized");
        sized->setWidth(128);
        sized->setHeight(64);
        sized->setTextureFormat(R16G16B16A16_FLOAT);
        sized->setRenderFlag(RENDER_TARGET);
        sized->setGammaCorrected(false);
        sized->setMips(3);
        // Both the keys and their order are compared. A texture without a file writes its size and
        // format and no source.
        EXPECT_EQ(keysOf(*sized), "name type renderFlag gammaCorrect generateMips mipLevels width height format");
        NullTexture* copy = make("copy");
        importJson(*copy, jsonOf(*sized));
        EXPECT_EQ(copy->getWidth(), 128u);
        EXPECT_EQ(copy->getHeight(), 64u);
        EXPECT_EQ(copy->getTextureFormat(), R16G16B16A16_FLOAT);
        EXPECT_EQ(copy->getRenderFlag(), RENDER_TARGET);
        EXPECT_FALSE(copy->isGammaCorrected());
        EXPECT_EQ(copy->getMips(), 3u);
        EXPECT_FALSE(copy->isFromFile());

        NullTexture* filed = make("filed");
        filed->setResourcePath("textures/wall.dds");
        filed->prepareAsCubemap();
        // With a resource path, the source key takes the place of width, height and format.
        EXPECT_EQ(keysOf(*filed), "name type renderFlag gammaCorrect generateMips mipLevels source");
        NullTexture* fromFile = make("fromFile");
        importJson(*fromFile, R"({"type": "TEX_CUBEMAP", "source": "textures/wall.dds", "width": 7, "height": 9})");
        EXPECT_TRUE(fromFile->isFromFile());
        EXPECT_EQ(fromFile->getResourcePath(), "textures/wall.dds");
        EXPECT_EQ(fromFile->getTexType(), TEX_CUBEMAP);
        // The width of 7 in the JSON is ignored because a source is given, so the default of 1
        // remains.
        EXPECT_EQ(fromFile->getWidth(), 1u);

        NullTexture* odd = make("odd");
        log.entries.clear();
        // Each value here is unusable in its own way: unknown names for the type, the flag and the
        // format, and a width written as 4.0, which is not taken as an integer and leaves the
        // default of 1.
        importJson(*odd, R"({"type": "TEX_1D", "renderFlag": "DEPTH", "width": 4.0, "format": "NOT_A_FORMAT"})");
        EXPECT_EQ(odd->getTexType(), TEX_2D);
        EXPECT_EQ(odd->getRenderFlag(), NO_RENDER);
        EXPECT_EQ(odd->getWidth(), 1u);
        EXPECT_EQ(odd->getTextureFormat(), FORCE_UINT);
        EXPECT_TRUE(log.contains("'type' set for texture 'odd' unknown : 'TEX_1D'. Defaulting to TEX_2D. Valid values are TEX_2D, "
                                 "TEX_3D, TEX_CUBEMAP.",
                                 "Texture"));
        EXPECT_TRUE(log.contains("'renderFlag' set for texture 'odd' unknown : 'DEPTH'. Defaulting to NO_RENDER. Valid values are "
                                 "NO_RENDER, RENDER_TARGET, DEPTH_RENDER_TARGET.",
                                 "Texture"));
    }

    TEST_F(Textures, TheDefaultTextureIsAHiddenTintedCheckerboardWithTenLevels)
    {
        // The test creates nothing itself; the texture already exists after the fixture's setup
        // and can be found by name although it is hidden.
        NullTexture* texture = static_cast<NullTexture*>(TextureManager::getInstanceRef().get("QUENVAR_DEFAULT_TEXTURE"));
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->getHidden());
        EXPECT_EQ(texture->getLoadState(), LOADED);
        EXPECT_EQ(texture->getCpuData(), nullptr);
        EXPECT_EQ(texture->getTextureUsage(), USAGE_IMMUTABLE);
        // 512 halves down to 1 in 10 levels.
        EXPECT_EQ(texture->levels, 10u);
        // Hidden textures are left out of access by index, so index 0 finds nothing.
        EXPECT_EQ(TextureManager::getInstanceRef().getByIndex(0), nullptr);
        struct Texel
        {
            unsigned int level;
            unsigned int row;
            unsigned int column;
            unsigned char rgb[3];
        };
        // Columns 8, 4 and 2 on levels 0, 1 and 2 are the same place in the picture, yet their
        // colours differ, so the levels cannot be swapped without a mismatch.
        const Texel texels[] = {{0, 0, 0, {220, 220, 220}}, {0, 0, 8, {230, 230, 230}}, {0, 0, 16, {230, 230, 230}},
                                {1, 0, 4, {230, 230, 220}}, {2, 0, 2, {230, 220, 230}}, {9, 0, 0, {220, 220, 220}}};
        for (const Texel& t : texels)
        {
            const std::vector<unsigned char>& bytes = texture->gpuBytes(0, t.level);
            // The side halves with each level: 512 at level 0, 256 at level 1 and 1 at level 9,
            // where the level is just 4 bytes.
            const size_t size = 512u >> t.level;
            ASSERT_EQ(bytes.size(), size * size * 4) << t.level;
            // Rows are tightly packed at 4 bytes per texel, so level 1, row 0, column 4 is found
            // at byte 16.
            const unsigned char* texel = bytes.data() + (t.row * size + t.column) * 4;
            EXPECT_EQ(texel[0], t.rgb[0]) << t.level << " " << t.column;
            EXPECT_EQ(texel[1], t.rgb[1]) << t.level << " " << t.column;
            EXPECT_EQ(texel[2], t.rgb[2]) << t.level << " " << t.column;
            EXPECT_EQ(texel[3], 255);
        }
    }
}
