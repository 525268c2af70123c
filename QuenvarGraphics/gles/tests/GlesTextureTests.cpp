/*
 * Drives a GL texture through its life (settings, load, map and unmap, mip generation, unload) and
 * checks the calls a recording GL receives, the texture's own state and the logged messages.
 * Settings come before load(), which picks the target, level count and formats from them or
 * refuses with a message. Several tests run a table of cases, with a fresh recorder for each case
 * where recorded calls must not mix. Refusals are checked both by their text and by the absence of
 * driver calls.
 */
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/gles/GlesTexture.h>

#include "GlesTextureRefusal.h"

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/glesGraphics/RecordingGl.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

namespace
{
    // Expected text for a pixel pointer whose address the tests can't predict.
    const void* const RECORDED_PTR = RecordingGl::ptr();
    // Start of the block last passed to glGetTexImage. It is a global because the lambda that sets
    // it captures nothing and so can't reach a test's locals.
    void* readBlock = nullptr;

    // Adds the first count mip levels of one layer, largest first, so a caller with several layers
    // calls it once for each. A 256x256 texture of four bytes per texel gets slices of 262144,
    // 65536 and 16384 bytes for a count of 3.
    void addSlices(GlesTexture& texture, std::vector<unsigned char>& bytes, unsigned int count)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            // Halving stops at 1, since a side shifted down to 0 would give an empty slice.
            const unsigned int w = std::max(1u, texture.getWidth() >> i);
            const unsigned int h = std::max(1u, texture.getHeight() >> i);
            const unsigned int size = w * h * TextureUtils::getFormatByteSize(texture.getTextureFormat());
            // The buffer grows but never shrinks. The first level is the largest, so later levels
            // use the front part of the same bytes.
            bytes.resize(std::max<size_t>(bytes.size(), size), 7);
            texture.addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(bytes.data(), size), 0,
                                        w * TextureUtils::getFormatByteSize(texture.getTextureFormat()), size);
        }
    }
}

TEST(GlesTextures, DefaultTextureBuildsAFullChainWithoutContents)
{
    RecordingGl rec;
    GlesTexture texture;
    ASSERT_TRUE(texture.load());
    const GLuint name = texture.getGlName();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(texture.getLoadState(), LOADED);
    const std::vector<std::string> images = rec.callsOf("glTexImage2D");
    // The default sides are 32x32 and the default mip setting asks for the full chain: 32, 16, 8,
    // 4, 2 and 1 make six levels.
    ASSERT_EQ(images.size(), 6u);
    for (int mip = 0; mip < 6; ++mip)
        EXPECT_EQ(images[mip], RecordingGl::text("glTexImage2D", GL_TEXTURE_2D, mip, GL_SRGB8_ALPHA8, 32 >> mip,
                                                 32 >> mip, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    // The sampling state comes after the images, and the unbinding comes last. The maximum level
    // is 6 - 1 = 5: left at OpenGL's default of 1000, a chain that ends before 1x1 would count as
    // incomplete under a mipmap filter.
    const std::vector<std::string> tail(rec.calls.end() - 6, rec.calls.end());
    const std::vector<std::string> expected = {
        RecordingGl::text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR),
        RecordingGl::text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
        RecordingGl::text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT),
        RecordingGl::text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT),
        RecordingGl::text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 5),
        RecordingGl::text("glBindTexture", GL_TEXTURE_2D, 0),
    };
    EXPECT_EQ(tail, expected);
    // OpenGL assumes rows aligned to 4 bytes by default, which would misread tightly packed rows
    // whose length is not a multiple of 4.
    EXPECT_TRUE(rec.called(RecordingGl::text("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)));

    texture.unload();
    EXPECT_EQ(texture.getGlName(), 0u);
    EXPECT_EQ(texture.getLoadState(), UNLOADED);
    EXPECT_EQ(rec.callsOf("glDeleteTextures").size(), 1u);
}

TEST(GlesTextures, TargetsAndLevelCounts)
{
    // One texture shape and what load() must make of it. A mipField of 0 asks for the full chain,
    // other values are taken as the level count.
    struct Case
    {
        unsigned int width, height, layers, mipField;
        bool threeD, cube;
        GLenum target;
        unsigned int levels;
    };
    // A 3D texture counts its depth as a side, so 16x16x64 has 7 levels (64 down to 1), while an
    // array of 64 layers has the 5 of its 16x16 sides. Both use the 2D array target.
    const Case cases[] = {
        {256, 256, 1, 3, false, false, GL_TEXTURE_2D, 3},
        {16, 16, 64, 0, true, false, GL_TEXTURE_2D_ARRAY, 7},
        {16, 16, 64, 0, false, false, GL_TEXTURE_2D_ARRAY, 5},
        {64, 64, 6, 1, false, true, GL_TEXTURE_CUBE_MAP, 1},
    };
    for (const Case& c : cases)
    {
        RecordingGl rec;
        GlesTexture texture;
        texture.setWidth(c.width);
        texture.setHeight(c.height);
        texture.setMips(c.mipField);
        if (c.cube)
            texture.prepareAsCubemap();
        if (c.threeD)
            texture.prepareAsTexture3d();
        // Set after the prepare calls because prepareAsCubemap() writes the layer count itself.
        texture.setDepthOrArraySize(c.layers);
        ASSERT_TRUE(texture.load());
        EXPECT_EQ(texture.getGlTarget(), c.target);
        EXPECT_EQ(texture.getLevelCount(), c.levels);
        EXPECT_TRUE(rec.called(RecordingGl::text("glTexParameteri", c.target, GL_TEXTURE_MAX_LEVEL, c.levels - 1)));
        // One glTexImage3D call allocates a level for all layers, so the number of calls equals
        // the levels and not levels times layers.
        if (c.target == GL_TEXTURE_2D_ARRAY)
        {
            EXPECT_EQ(rec.callsOf("glTexImage3D").size(), c.levels);
        }
        if (c.cube)
        {
            // A cube map has no single image call for a level: each of the six faces is allocated
            // through its own target, counted up from positive X.
            for (GLenum face = 0; face < 6; ++face)
                EXPECT_TRUE(
                    rec.called(RecordingGl::text("glTexImage2D", GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0,
                                                 GL_SRGB8_ALPHA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr)));
        }
    }
}

TEST(GlesTextures, CubemapPreparationSquaresTheTexture)
{
    // Cube faces must be square, so 128x64 shrinks to the smaller side, 64. The depth-stencil bind
    // bit is dropped as well. Going back to a 2D texture resets the layer count and the cube flag.
    GlesTexture texture;
    texture.setWidth(128);
    texture.setHeight(64);
    texture.setBindFlags(static_cast<BUFFER_BIND_FLAG>(BIND_SHADER_RESOURCE | BIND_DEPTH_STENCIL));
    texture.prepareAsCubemap();
    EXPECT_EQ(texture.getWidth(), 64u);
    EXPECT_EQ(texture.getDepthOrArraySize(), 6u);
    EXPECT_EQ(texture.getBindFlags(), BIND_SHADER_RESOURCE);
    EXPECT_EQ(texture.getMiscFlags() & RESOURCE_MISC_TEXTURECUBE, RESOURCE_MISC_TEXTURECUBE);
    texture.prepareAsTexture2d();
    EXPECT_EQ(texture.getDepthOrArraySize(), 1u);
    EXPECT_EQ(texture.getMiscFlags() & RESOURCE_MISC_TEXTURECUBE, 0u);
}

TEST(GlesTextures, GammaCorrectionPicksTheSrgbFormatOrWarns)
{
    // The internal field is the format glTexImage2D must receive, and warns tells whether the log
    // must hold the message about missing sRGB support. The float format has no sRGB form, so it
    // keeps GL_RGBA32F and warns; the depth format ignores the flag silently.
    struct Case
    {
        FORMAT format;
        TEX_RENDER_FLAG flag;
        bool gammaCorrected;
        GLenum internal;
        bool warns;
    };
    // The flag, not the form the format names, says how texels are read.
    const Case cases[] = {
        {R8G8B8A8_UNORM, NO_RENDER, true, GL_SRGB8_ALPHA8, false},
        {R8G8B8A8_UNORM_SRGB, NO_RENDER, true, GL_SRGB8_ALPHA8, false},
        {R8G8B8A8_UNORM, NO_RENDER, false, GL_RGBA8, false},
        {R8G8B8A8_UNORM_SRGB, NO_RENDER, false, GL_RGBA8, false},
        {R8G8B8A8_UNORM_SRGB, RENDER_TARGET, false, GL_RGBA8, false},
        {R32G32B32A32_FLOAT, NO_RENDER, true, GL_RGBA32F, true},
        {D32_FLOAT, DEPTH_RENDER_TARGET, true, GL_DEPTH_COMPONENT32F, false},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so the first glTexImage2D call and the logged lines belong to
        // this case alone.
        RecordingGl rec;
        qvTestSupport::GraphicsLogCapture log;
        GlesTexture texture;
        texture.setResourceName("tex");
        texture.setTextureFormat(c.format);
        texture.setRenderFlag(c.flag);
        texture.setGammaCorrected(c.gammaCorrected);
        // The bind flags are brought in line with the render flag before the load.
        if (c.flag == DEPTH_RENDER_TARGET)
            texture.setBindFlags(BIND_DEPTH_STENCIL);
        if (c.flag == RENDER_TARGET)
            texture.setBindFlags(BIND_RENDER_TARGET);
        texture.setMips(1);
        ASSERT_TRUE(texture.load()) << log.lastMessage();
        // Covers the call's text up to the internal format. The rfind from position 0 below is a
        // starts-with test, so sizes and transfer formats don't matter here.
        const std::string prefix =
            "glTexImage2D(" + std::to_string(GL_TEXTURE_2D) + ", 0, " + std::to_string(c.internal) + ", ";
        EXPECT_EQ(rec.callsOf("glTexImage2D").at(0).rfind(prefix, 0), 0u) << rec.callsOf("glTexImage2D").at(0);
        const std::string warning =
            "Texture format given doesn't support native sRGB format addressing. Gamma correction won't happen "
            "automatically. The flag will have no effect for tex (R32G32B32A32_FLOAT).";
        EXPECT_EQ(log.contains(warning, "GlesTexture"), c.warns);
    }
}

TEST(GlesTextures, CreationChecksAndTheirTexts)
{
    qvTestSupport::GraphicsLogCapture log;
    RecordingGl rec;
    {
        // BC1 stores blocks of 4x4 texels, and a height of 30 is not a whole number of blocks. The
        // same object loads once the height is 32, so a refused load leaves the texture usable.
        GlesTexture texture;
        texture.setResourceName("tex");
        texture.setTextureFormat(BC1_UNORM);
        texture.setWidth(64);
        texture.setHeight(30);
        EXPECT_FALSE(texture.load());
        EXPECT_EQ(texture.getLoadState(), UNLOADED);
        EXPECT_EQ(texture.getGlName(), 0u);
        EXPECT_EQ(log.lastMessage(),
                  "Texture is compressed (format BCx), and needs a width and height multiple of 4. However this is not "
                  "the case (64x30). [tex]");
        texture.setHeight(32);
        EXPECT_TRUE(texture.load());
        EXPECT_EQ(rec.callsOf("glCompressedTexImage2D").size(), texture.getLevelCount());
    }
    {
        GlesTexture texture;
        texture.setResourceName("tex");
        texture.setBindFlags(BIND_CONSTANT_BUFFER);
        EXPECT_FALSE(texture.load());
        // Only the start and the end of the message are compared; the part between them, which
        // describes the bind flags, is left open.
        EXPECT_EQ(log.lastMessage().rfind("Texture is said to be bound as ", 0), 0u);
        EXPECT_NE(log.lastMessage().find(
                      " but a texture can't be have following bind bits : VERTEX, INDEX, CONSTANT, STREAM. [tex]"),
                  std::string::npos);
        // With a shader resource bit beside it, the vertex buffer bit does not stop the load.
        texture.setBindFlags(static_cast<BUFFER_BIND_FLAG>(BIND_SHADER_RESOURCE | BIND_VERTEX_BUFFER));
        EXPECT_TRUE(texture.load());
    }
    {
        GlesTexture texture;
        texture.setResourceName("tex");
        // The mip setting is still 0, which means a full chain. For dynamic usage this is lowered
        // to one level with a warning, and the load goes on.
        texture.setTextureUsage(USAGE_DYNAMIC);
        texture.setCpuAccessFlags(CPU_ACCESS_WRITE);
        EXPECT_TRUE(texture.load()) << log.lastMessage();
        EXPECT_TRUE(log.contains(
            "Texture is told to have many mip levels (0). However if usage is DYNAMIC, only 1 mip level is "
            "possible. Creating resource while defaulting mip levels to 1. [tex]",
            "GlesTexture"));
        EXPECT_EQ(texture.getLevelCount(), 1u);
    }
}

TEST(GlesTextures, ImmutableTexturesKeepTheLevelsTheirDataGives)
{
    // The slices field counts the slices of all layers together, and levels is what remains per
    // layer: 3 / 1 = 3 for the plain texture and 6 / 6 = 1 for the cube map.
    struct Case
    {
        unsigned int layers;
        unsigned int slices;
        unsigned int levels;
    };
    // A one-mip cube map gives one slice per face: one level, not six.
    const Case cases[] = {{1, 3, 3}, {6, 6, 1}};
    for (const Case& c : cases)
    {
        RecordingGl rec;
        qvTestSupport::GraphicsLogCapture log;
        GlesTexture texture;
        texture.setResourceName("tex");
        texture.setWidth(256);
        texture.setHeight(256);
        if (c.layers == 6)
            texture.prepareAsCubemap();
        texture.setTextureUsage(USAGE_IMMUTABLE);
        std::vector<unsigned char> bytes;
        // Slices are added layer by layer, each layer with all its levels before the next one
        // begins.
        for (unsigned int layer = 0; layer < c.layers; ++layer)
            addSlices(texture, bytes, c.slices / c.layers);
        ASSERT_TRUE(texture.load()) << log.lastMessage();
        EXPECT_EQ(texture.getLevelCount(), c.levels);
        // One image call for each level of each layer: 3 x 1 for the plain texture, 1 x 6 for the
        // cube map.
        EXPECT_EQ(rec.callsOf("glTexImage2D").size(), static_cast<size_t>(c.levels) * c.layers);
        // A full chain for 256x256 has 9 levels (256 down to 1), hence the 3 / 9 in the text.
        if (c.layers == 1)
        {
            EXPECT_TRUE(log.contains(
                "Texture is providing 3 / 9 mip levels (256x256).  If usage is IMMUTABLE, all data must be provided "
                "at creation. Creating resource with a limited number of mips to fit provided data. [tex]",
                "GlesTexture"));
        }
        for (const std::string& call : rec.callsOf("glTexImage2D"))
            EXPECT_EQ(call.substr(call.size() - 4), "ptr)");
    }
}

TEST(GlesTextures, MapPitchesBlocksAndReadTargets)
{
    // A texture, a map request (access, layer, mip) and the expected result. The dataOffset field
    // is how far the returned pointer lies from the start of the block the GL wrote.
    struct Case
    {
        unsigned int width, height, layers;
        bool cube;
        FORMAT format;
        MapRequestDescriptor request;
        unsigned int rowPitch, depthPitch;
        size_t dataOffset;
        GLenum readTarget;
    };
    // Mip 5 of 32x32 is a single texel, so both pitches are 4. The 3x3 one-byte texture has rows
    // of 3 bytes without padding. An array is read back whole, so layer 2 starts at 2 x 256 = 512.
    // A cube map is read one face at a time, so the offset stays 0 and the face is chosen by the
    // target.
    const Case cases[] = {
        {32, 32, 1, false, R8G8B8A8_UNORM, {MAP_READ, 0, 5}, 4, 4, 0, GL_TEXTURE_2D},
        {3, 3, 1, false, R8_UNORM, {MAP_READ, 0, 0}, 3, 9, 0, GL_TEXTURE_2D},
        {8, 8, 4, false, R8G8B8A8_UNORM, {MAP_READ, 2, 0}, 32, 256, 512, GL_TEXTURE_2D_ARRAY},
        {64, 64, 6, true, R8G8B8A8_UNORM, {MAP_READ, 2, 0}, 256, 16384, 0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2},
        // Compressed textures read back as RGBA8: four bytes per texel.
        {8, 8, 1, false, BC1_UNORM, {MAP_READ, 0, 0}, 32, 256, 0, GL_TEXTURE_2D},
    };
    for (const Case& c : cases)
    {
        RecordingGl rec;
        GlesTexture texture;
        texture.setWidth(c.width);
        texture.setHeight(c.height);
        texture.setTextureFormat(c.format);
        if (c.cube)
            texture.prepareAsCubemap();
        texture.setDepthOrArraySize(c.layers);
        ASSERT_TRUE(texture.load());
        // Loading has already made glTexImage2D calls, which would spoil the check after unmap()
        // that nothing was uploaded.
        rec.calls.clear();
        // Every byte of the block is written, so a block smaller than the read-back shows under the sanitizers.
        rec.behaviour.glGetTexImage = [](GLenum, GLint, GLenum, GLenum, void* pixels) {
            readBlock = pixels;
            std::memset(pixels, 0xAB, RecordingGl::instance().readBackBytes);
        };
        // The size the simulated read-back writes: one face for a cube map, otherwise all layers,
        // such as 256 x 4 = 1024 bytes for the array case.
        rec.readBackBytes = static_cast<size_t>(c.depthPitch) * (c.cube ? 1 : c.layers);
        const MapResult result = texture.map(c.request);
        ASSERT_NE(result._data, nullptr);
        EXPECT_EQ(result._rowPitch, c.rowPitch);
        EXPECT_EQ(result._depthPitch, c.depthPitch);
        EXPECT_EQ(result._data[0], 0xAB);
        // Compares addresses because the fill byte is the same everywhere and can't show which
        // layer the pointer lands on.
        EXPECT_EQ(static_cast<size_t>(result._data - static_cast<unsigned char*>(readBlock)), c.dataOffset);
        const GLenum readFormat = c.format == BC1_UNORM ? GL_RGBA : GlesTexture::_getGlPixelFormat(c.format);
        EXPECT_TRUE(rec.called(
            RecordingGl::text("glGetTexImage", c.readTarget, c.request._mipIndex, readFormat, GL_UNSIGNED_BYTE, RECORDED_PTR)));
        // Packing at 1 keeps the driver from padding rows. With OpenGL's default of 4, the 3-byte
        // rows would take 4 bytes each and overrun a block sized for 9.
        EXPECT_TRUE(rec.called(RecordingGl::text("glPixelStorei", GL_PACK_ALIGNMENT, 1)));
        texture.unmap(UnmapRequestDescriptor());
        // A read-only mapping sends nothing back.
        EXPECT_TRUE(rec.callsOf("glTexImage2D").empty());
        EXPECT_TRUE(rec.callsOf("glTexSubImage3D").empty());
    }
}

TEST(GlesTextures, MapRefusalsLeaveTheFirstMappingValid)
{
    qvTestSupport::GraphicsLogCapture log;
    RecordingGl rec;
    GlesTexture texture;
    texture.setResourceName("tex");
    texture.setWidth(8);
    texture.setHeight(8);
    texture.setDepthOrArraySize(4);
    EXPECT_EQ(texture.map(MapRequestDescriptor(MAP_READ, 0))._data, nullptr);
    EXPECT_EQ(log.lastMessage(), "Cannot map an uninitialized texture. [tex]");
    ASSERT_TRUE(texture.load());

    // Indices start at 0, so 4 is the first one past the four layers.
    EXPECT_EQ(texture.map(MapRequestDescriptor(MAP_READ, 4))._data, nullptr);
    EXPECT_EQ(log.lastMessage(),
              "Requested map of texture 'tex' with an index in array being 4, while the texture only has 4entries in "
              "its array available. Aborting.");
    // The third argument is the mip. An 8x8 texture has the levels 8, 4, 2 and 1, so mip 4 is the
    // first one past the end.
    EXPECT_EQ(texture.map(MapRequestDescriptor(MAP_READ, 0, 4))._data, nullptr);
    EXPECT_EQ(log.lastMessage(), "Requested map of texture 'tex' with a mip index being 4, while the texture only has "
                                 "4mips available. Aborting.");

    const MapResult first = texture.map(MapRequestDescriptor(MAP_WRITE, 2));
    ASSERT_NE(first._data, nullptr);
    // Refused although it asks for another layer: a texture holds one mapping at a time.
    const MapResult second = texture.map(MapRequestDescriptor(MAP_READ, 0));
    EXPECT_EQ(second._data, nullptr);
    EXPECT_EQ(log.lastMessage(), "Cannot map a texture more than once. Please call unmap before mapping again. [tex]");
    // Writes through the first pointer after the refusal, which must not have released or moved
    // its block. One layer is 8 x 8 x 4 = 256 bytes.
    std::memset(first._data, 5, first._depthPitch);

    rec.calls.clear();
    texture.unmap(UnmapRequestDescriptor());
    // Only the written layer goes back, so the other layers keep their contents.
    EXPECT_EQ(rec.callsOf("glTexSubImage3D"),
              std::vector<std::string>{RecordingGl::text("glTexSubImage3D", GL_TEXTURE_2D_ARRAY, 0, 0, 0, 2, 8, 8, 1,
                                                         GL_RGBA, GL_UNSIGNED_BYTE, RECORDED_PTR)});
    // Mapping works again after unmap(), so the refusal above lasted just as long as the first
    // mapping.
    EXPECT_NE(texture.map(MapRequestDescriptor(MAP_READ, 0))._data, nullptr);
    texture.unmap(UnmapRequestDescriptor());
}

TEST(GlesTextures, MipGenerationNeedsALoadedTextureAndTheFlag)
{
    qvTestSupport::GraphicsLogCapture log;
    RecordingGl rec;
    GlesTexture texture;
    texture.setResourceName("tex");
    // The three requests meet the conditions one by one: not loaded, loaded without the flag, then
    // loaded with it. Only the last may reach the driver.
    texture.generateMips(0);
    EXPECT_EQ(log.lastMessage(), "Requesting a mip generation on texture 'tex' which is not loaded. Aborting.");
    texture.load();
    texture.generateMips(0);
    EXPECT_NE(log.lastMessage().find("Please call setMightManuallyGenerateMip(true)"), std::string::npos);
    EXPECT_TRUE(rec.callsOf("glGenerateMipmap").empty());
    // Setting the flag after the load is enough; the texture need not be loaded again.
    texture.setMightManuallyGenerateMip(true);
    texture.generateMips(0);
    EXPECT_EQ(rec.callsOf("glGenerateMipmap"),
              std::vector<std::string>{RecordingGl::text("glGenerateMipmap", GL_TEXTURE_2D)});
}

TEST(GlesTextureFormats, UncompressedFormatsTransferTheirByteSize)
{
    // Gives the bytes per texel that OpenGL transfers for a format and type pair. Plain types
    // multiply by the channel count, so GL_RG with GL_HALF_FLOAT is 2 x 2 = 4. Packed types hold
    // the whole texel in one value, so the channel count is ignored for them.
    auto transferBytes = [](GLenum format, GLenum type) -> unsigned int {
        unsigned int channels = 0;
        switch (format)
        {
        case GL_RED:
        case GL_RED_INTEGER:
        case GL_DEPTH_COMPONENT:
            channels = 1;
            break;
        case GL_RG:
        case GL_RG_INTEGER:
            channels = 2;
            break;
        case GL_RGB:
        case GL_RGB_INTEGER:
            channels = 3;
            break;
        default:
            channels = 4;
            break;
        }
        switch (type)
        {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return channels;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
        case GL_HALF_FLOAT:
            return channels * 2;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT:
            return channels * 4;
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_1_5_5_5_REV:
            return 2;
        case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
            return 8;
        default:
            return 4;
        }
    };
    // A transfer size that differs from the format's byte size would make the driver read or write
    // past the rows the texture code lays out. Formats whose uncompressed equivalent is another
    // format are skipped, as are three values excluded by number.
    for (unsigned int value = 1; value <= 88; ++value)
    {
        const FORMAT format = static_cast<FORMAT>(value);
        if (TextureUtils::getFormatUncompressedEquivalent(format) != format || value == 66 || value == 68 ||
            value == 69)
            continue;
        EXPECT_EQ(transferBytes(GlesTexture::_getGlPixelFormat(format), GlesTexture::_getGlPixelType(format)),
                  TextureUtils::getFormatByteSize(format))
            << value;
    }
    // Checks what the byte count can't tell: a packed 10-bit texel is as large as an RGBA8 one,
    // and an integer format needs the integer transfer form at the same size. A value with no
    // known format falls back to GL_RGB.
    EXPECT_EQ(GlesTexture::_getGlPixelType(R10G10B10A2_UNORM), GL_UNSIGNED_INT_2_10_10_10_REV);
    EXPECT_EQ(GlesTexture::_getGlPixelFormat(R32_UINT), GL_RED_INTEGER);
    EXPECT_EQ(GlesTexture::_getGlInternalFormat(static_cast<FORMAT>(200)), GL_RGB);
}

TEST(GlesTextures, CompressedArraysAllocateEachLevelOnceAndFillEveryLayer)
{
    RecordingGl rec;
    GlesTexture texture;
    texture.setWidth(8);
    texture.setHeight(8);
    texture.setDepthOrArraySize(2);
    texture.setMips(1);
    texture.setTextureFormat(BC1_UNORM);
    texture.setGammaCorrected(false);
    // BC1 takes 8 bytes for a 4x4 block, so an 8x8 layer is 4 blocks or 32 bytes, with a row of
    // two blocks taking 16.
    std::vector<unsigned char> blocks(32 * 2, 1);
    for (unsigned int layer = 0; layer < 2; ++layer)
        texture.addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(blocks.data() + layer * 32, 32), 0, 16, 32);
    ASSERT_TRUE(texture.load());
    // The level is allocated once for both layers, 64 bytes without data. Repeating this call for
    // each layer would define the level anew and lose the layer filled before.
    EXPECT_EQ(rec.callsOf("glCompressedTexImage3D"),
              std::vector<std::string>{RecordingGl::text("glCompressedTexImage3D", GL_TEXTURE_2D_ARRAY, 0,
                                                         GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, 8, 2, 0, 64, nullptr)});
    // Each layer then fills its own part: the depth offset goes from 0 to 1, with a depth of 1 and
    // 32 bytes each time.
    const std::vector<std::string> expected = {
        RecordingGl::text("glCompressedTexSubImage3D", GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 8, 8, 1,
                          GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 32, RECORDED_PTR),
        RecordingGl::text("glCompressedTexSubImage3D", GL_TEXTURE_2D_ARRAY, 0, 0, 0, 1, 8, 8, 1,
                          GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 32, RECORDED_PTR),
    };
    EXPECT_EQ(rec.callsOf("glCompressedTexSubImage3D"), expected);
}

TEST(GlesTextures, AMissingSourceFileFailsTheLoad)
{
    qvTestSupport::GraphicsLogCapture log;
    RecordingGl rec;
    GlesTexture texture;
    texture.setResourcePath("no/such/texture.png");
    EXPECT_FALSE(texture.load());
    EXPECT_TRUE(log.contains("Texture loading from file failed : no/such/texture.png", "GlesTexture"));
    EXPECT_EQ(texture.getLoadState(), UNLOADED);
    // The load fails before a texture name is generated, so there is none to release.
    EXPECT_TRUE(rec.callsOf("glGenTextures").empty());
}

TEST(GlesTextures, SidesBeyondTheDriversLimitOrZeroNeverReachTheDriver)
{
    qvTestSupport::GraphicsLogCapture log;
    RecordingGl rec;
    // Cube maps have a limit of their own, set lower here so that a cube map checked against the
    // wrong limit would show.
    rec.integers[GL_MAX_TEXTURE_SIZE] = 16384;
    rec.integers[GL_MAX_CUBE_MAP_TEXTURE_SIZE] = 4096;
    struct Case
    {
        unsigned int width, height;
        bool cube;
        unsigned int limit;
    };
    // The height 0xFFFFFFE0 would turn into -32 as a signed GLsizei, so it must be checked while
    // still unsigned. The 8192 cube map fits the 2D limit of 16384 but not the cube limit of 4096.
    const Case cases[] = {{100000, 100000, false, 16384}, {64, 0xFFFFFFE0u, false, 16384}, {0, 32, false, 16384}, {8192, 8192, true, 4096}};
    for (const Case& c : cases)
    {
        rec.calls.clear();
        expectTargetRefused(c.width, c.height, c.cube, c.limit, log);
        EXPECT_TRUE(rec.callsOf("glGenTextures").empty());
        EXPECT_TRUE(rec.callsOf("glTexImage2D").empty());
    }
    // The limit itself is allowed: a side of exactly 16384 loads.
    GlesTexture largest;
    largest.setWidth(16384);
    largest.setHeight(16);
    largest.setMips(1);
    EXPECT_TRUE(largest.load()) << log.lastMessage();
}
