/*
 * Checks D3D11 textures made through the engine's texture manager: a test obtains a texture by
 * name, sets it up, loads it, and compares what the device holds with what was asked. The
 * fixture's helpers read descriptions from the D3D11 objects themselves, so a wrong wrapper getter
 * cannot hide a wrong resource. Pixels come back either through the engine's own map and unmap or
 * through a device read back that bypasses them. Settings and CPU data have to be in place before
 * load, and refused requests are recognised by a null or false result together with the logged
 * text.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    class Dx11TextureTest : public qvTestSupport::Dx11Test
    {
    protected:
        // The name is the texture's identity in the manager. Tests that use one name for several
        // rounds erase it after each round, so that the next one starts from default settings.
        Dx11Texture* makeTexture(const char* name)
        {
            // The cast is unchecked and holds as long as the manager in use builds D3D11 textures.
            return static_cast<Dx11Texture*>(TextureManager::getInstanceRef().createOrRetrieve(name));
        }

        static D3D11_TEXTURE2D_DESC created(const Dx11Texture* texture)
        {
            // Stays zeroed when there is no resource or it is not a 2D texture, so a check on
            // width or mip count fails with a plain mismatch instead of a crash.
            D3D11_TEXTURE2D_DESC description = {};
            ComPtr<ID3D11Texture2D> resource;
            // QueryInterface adds a reference, which the ComPtr gives back on return. For a volume
            // the query fails and leaves the pointer null.
            if (texture->getTextureResource() != nullptr)
                texture->getTextureResource()->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(resource.GetAddressOf()));
            if (resource)
                resource->GetDesc(&description);
            return description;
        }

        static D3D11_SHADER_RESOURCE_VIEW_DESC shaderViewOf(const Dx11Texture* texture, unsigned int entry)
        {
            // A missing view leaves the zeroed description, whose format is DXGI_FORMAT_UNKNOWN
            // and so differs from the formats the tests expect.
            D3D11_SHADER_RESOURCE_VIEW_DESC description = {};
            if (ID3D11ShaderResourceView* view = texture->getViews().getShaderResourceView(entry))
                view->GetDesc(&description);
            return description;
        }

        // 4 bytes per texel, distinct per texel and per seed.
        static std::vector<unsigned char> texels(unsigned int width, unsigned int height, unsigned char seed)
        {
            // Widened before multiplying, so the product is formed in size_t and not in unsigned
            // int.
            std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
            // Seed 1 gives texel 0 the bytes 1, 4, 7, 10 and texel 1 the bytes 13, 16, 19, 22; the
            // cast wraps at 256. As 3 and 256 share no factor, the 256 bytes of an 8 x 8 image
            // hold each byte value once, so a shifted row or column shows.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<unsigned char>(seed + i * 3);
            return bytes;
        }

        // Hands over one tightly packed level with its row pitch and slice pitch: 16 and 64 bytes
        // for 4 x 4. Levels must be added in subresource order, the whole chain of entry 0 before
        // entry 1. The callers keep the vector alive until after load.
        static void addLevel(Dx11Texture* texture, std::vector<unsigned char>& bytes, unsigned int width, unsigned int height)
        {
            texture->addCpuDataSlice(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()), 0, width * 4, width * height * 4);
        }

        // The engine's own map of one subresource, rows packed.
        static std::vector<unsigned char> mapped(Dx11Texture* texture, unsigned int arrayIndex, unsigned int mip, unsigned int width,
                                                 unsigned int height)
        {
            const MapResult result = texture->map(MapRequestDescriptor(MAP_READ, arrayIndex, mip));
            // A refused map leaves nothing to unmap. The empty vector then differs from the
            // expected bytes, so the caller's comparison reports the failure.
            if (result._data == nullptr)
                return {};
            std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
            // Copied row by row because the mapped row pitch may be larger than width * 4; one
            // single copy would take padding for texels.
            for (unsigned int row = 0; row < height; ++row)
                std::memcpy(bytes.data() + row * width * 4, result._data + row * result._rowPitch, width * 4);
            // A texture accepts one map at a time, so leaving it open would make the next call on
            // the same texture fail.
            texture->unmap(UnmapRequestDescriptor());
            return bytes;
        }
    };

    TEST_F(Dx11TextureTest, DefaultTextureIsATypelessFullChainWithPlainAndSrgbViews)
    {
        // Nothing is configured, so the values below are the defaults a new texture starts with.
        Dx11Texture* texture = makeTexture("plain");
        ASSERT_TRUE(texture->load());
        const D3D11_TEXTURE2D_DESC description = created(texture);
        EXPECT_EQ(description.Width, 32u);
        EXPECT_EQ(description.Height, 32u);
        // 32, 16, 8, 4, 2, 1: six levels down to a single texel.
        EXPECT_EQ(description.MipLevels, 6u);
        // Typeless storage is what lets the same memory carry both a UNORM view and an sRGB view;
        // a typed format would fix the interpretation.
        EXPECT_EQ(description.Format, DXGI_FORMAT_R8G8B8A8_TYPELESS);
        EXPECT_EQ(shaderViewOf(texture, 0).Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(shaderViewOf(texture, 1).Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        EXPECT_EQ(shaderViewOf(texture, 1).ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2D);
        // Gamma correction is on by default, so the getter picks entry 1, the sRGB view.
        EXPECT_EQ(texture->getShaderResourceView(), texture->getViews().getShaderResourceView(1));
        // Switching gamma on a loaded texture changes which of the two existing views is returned;
        // no reload takes place.
        texture->setGammaCorrected(false);
        EXPECT_EQ(texture->getShaderResourceView(), texture->getViews().getShaderResourceView(0));
        texture->unload();
        // After unload the getters must return null and not pointers to released objects.
        EXPECT_EQ(texture->getShaderResourceView(), nullptr);
        EXPECT_EQ(texture->getTextureResource(), nullptr);
    }

    TEST_F(Dx11TextureTest, RenderTargetArrayGetsOneViewPerSliceAndMipSliceMajor)
    {
        Dx11Texture* texture = makeTexture("targets");
        // Six entries alone make a plain array. Without the cubemap preparation the shader view
        // stays a 2D array, as checked at the end.
        texture->setDepthOrArraySize(6);
        texture->setMips(3);
        texture->setRenderFlag(RENDER_TARGET);
        ASSERT_TRUE(texture->load());
        // 6 slices times 3 mips give 18 views.
        EXPECT_EQ(texture->getViews().getRenderTargetViews().size(), 18u);
        EXPECT_EQ(texture->getViews().getMipsPerArraySlice(), 3u);
        D3D11_RENDER_TARGET_VIEW_DESC view;
        texture->getViews().getRenderTargetView(4, 2)->GetDesc(&view);
        // Views are stored slice by slice, with the mips of a slice side by side: slice 4, mip 2
        // is at 4 * 3 + 2 = 14.
        EXPECT_EQ(texture->getViews().getRenderTargetView(4, 2), texture->getViews().getRenderTargetViews()[14]->getView());
        EXPECT_EQ(view.ViewDimension, D3D11_RTV_DIMENSION_TEXTURE2DARRAY);
        EXPECT_EQ(view.Texture2DArray.FirstArraySlice, 4u);
        EXPECT_EQ(view.Texture2DArray.MipSlice, 2u);
        // A view covers a single slice, so drawing through it leaves the neighbouring slices
        // alone.
        EXPECT_EQ(view.Texture2DArray.ArraySize, 1u);
        // The storage is typeless and gamma correction is at its default, so the target view
        // encodes to sRGB on write.
        EXPECT_EQ(view.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
        EXPECT_EQ(shaderViewOf(texture, 0).ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2DARRAY);
        EXPECT_NE(created(texture).BindFlags & D3D11_BIND_RENDER_TARGET, 0u);
    }

    TEST_F(Dx11TextureTest, DepthTargetIsTypelessWithADepthViewAndReadableShaderViews)
    {
        Dx11Texture* texture = makeTexture("depth");
        texture->setTextureFormat(D24_UNORM_S8_UINT);
        texture->setMips(1);
        texture->setRenderFlag(DEPTH_RENDER_TARGET);
        ASSERT_TRUE(texture->load());
        // A resource typed as D24_UNORM_S8_UINT could not also be given a shader view, hence the
        // typeless parent with a format of its own for each view.
        EXPECT_EQ(created(texture).Format, DXGI_FORMAT_R24G8_TYPELESS);
        EXPECT_NE(created(texture).BindFlags & D3D11_BIND_DEPTH_STENCIL, 0u);
        ID3D11DepthStencilView* depthView = texture->getViews().getDepthStencilView();
        // Asserted and not merely expected, because the pointer is used right below.
        ASSERT_NE(depthView, nullptr);
        D3D11_DEPTH_STENCIL_VIEW_DESC description;
        depthView->GetDesc(&description);
        EXPECT_EQ(description.Format, DXGI_FORMAT_D24_UNORM_S8_UINT);
        // The shader sees the 24 depth bits as a normalised value; the 8 stencil bits are not
        // readable through this format.
        EXPECT_EQ(shaderViewOf(texture, 0).Format, DXGI_FORMAT_R24_UNORM_X8_TYPELESS);
        EXPECT_TRUE(texture->getViews().getRenderTargetViews().empty());
    }

    TEST_F(Dx11TextureTest, WithoutShaderResourceBindingNoViewIsMade)
    {
        // RENDER_TARGET is tried as well to show that asking for rendering does not bring views
        // back once the binding is BIND_NONE.
        for (TEX_RENDER_FLAG flag : {NO_RENDER, RENDER_TARGET})
        {
            Dx11Texture* texture = makeTexture("viewless");
            texture->setBindFlags(BIND_NONE);
            texture->setRenderFlag(flag);
            ASSERT_TRUE(texture->load());
            // Having no views is a valid outcome: the texture still counts as loaded.
            EXPECT_EQ(texture->getLoadState(), LOADED);
            EXPECT_TRUE(texture->getViews().getShaderResourceViews().empty());
            EXPECT_TRUE(texture->getViews().getRenderTargetViews().empty());
            // Frees the name, so the second round creates a new texture and does not meet the
            // loaded one.
            TextureManager::getInstanceRef().erase("viewless");
        }
    }

    TEST_F(Dx11TextureTest, SettingsWarningsAdjustTheCreationAndRefusalsLogTheirTexts)
    {
        // Mips are left at the default 0, which asks for a full chain. D3D11 allows dynamic
        // textures one level, so the load succeeds with a warning and a reduced count.
        Dx11Texture* dynamic = makeTexture("dynamic");
        dynamic->setTextureUsage(USAGE_DYNAMIC);
        dynamic->setCpuAccessFlags(CPU_ACCESS_WRITE);
        ASSERT_TRUE(dynamic->load());
        EXPECT_TRUE(logged("Texture is told to have many mip levels (0). However if usage is DYNAMIC, only 1 mip level is possible. "
                           "Creating resource while defaulting mip levels to 1. [dynamic]",
                           "Dx11Texture"));
        EXPECT_EQ(created(dynamic).MipLevels, 1u);

        // A 256 x 256 texture has 9 levels, 256 down to 1, and one is supplied here. Immutable
        // contents cannot be filled in later, so the chain is cut to the single level that has
        // data.
        std::vector<unsigned char> level = texels(256, 256, 1);
        Dx11Texture* immutable = makeTexture("immutable");
        immutable->setWidth(256);
        immutable->setHeight(256);
        immutable->setTextureUsage(USAGE_IMMUTABLE);
        addLevel(immutable, level, 256, 256);
        ASSERT_TRUE(immutable->load());
        EXPECT_TRUE(logged("Texture is providing 1 / 9 mip levels (256x256).  If usage is IMMUTABLE, all data must be provided at "
                           "creation. Creating resource with a limited number of mips to fit provided data. [immutable]",
                           "Dx11Texture"));
        EXPECT_EQ(created(immutable).MipLevels, 1u);
        // Immutable textures have no CPU access in D3D11, yet the engine's map can still read
        // them.
        EXPECT_EQ(mapped(immutable, 0, 0, 256, 256), level);

        // Block compression works on 4 x 4 texel blocks: 30 leaves a remainder of 2, while 32 is
        // exactly 8 blocks.
        const struct
        {
            unsigned int width;
            bool accepted;
        } compressed[] = {{30, false}, {32, true}};
        for (const auto& entry : compressed)
        {
            // The refused round comes first and logs the 30x32 text. Without clearing, the
            // accepted round would find that old entry and fail.
            log.entries.clear();
            Dx11Texture* texture = makeTexture("compressed");
            texture->setTextureFormat(BC1_UNORM);
            texture->setWidth(entry.width);
            texture->setHeight(32);
            texture->setMips(1);
            EXPECT_EQ(texture->load(), entry.accepted) << entry.width;
            EXPECT_EQ(logged("Texture is compressed (format BCx), and needs a width and height multiple of 4. However this is not the "
                             "case (30x32). [compressed]",
                             "Dx11Texture"),
                      !entry.accepted);
            TextureManager::getInstanceRef().erase("compressed");
        }

        Dx11Texture* bound = makeTexture("vertexBound");
        bound->setBindFlags(BIND_VERTEX_BUFFER);
        // Unlike the warnings above, a binding that textures cannot have is refused: load returns
        // false.
        EXPECT_FALSE(bound->load());
        EXPECT_TRUE(logged("Texture is said to be bound as BIND_VERTEX_BUFFER but a texture can't be have following bind bits : VERTEX, "
                           "INDEX, CONSTANT, STREAM. [vertexBound]",
                           "Dx11Texture"));
    }

    TEST_F(Dx11TextureTest, ImmutableArraysCountTheirMipChainPerArrayEntry)
    {
        // Two entries of 4 x 4 with three levels each: the whole chain is given, nothing is cut.
        std::vector<std::vector<unsigned char>> levels;
        // Seeds are entry * 50 + size, so 4, 2, 1 and then 54, 52, 51. Different seeds keep the
        // two entries apart, so a level uploaded to the wrong place is noticed.
        for (unsigned char entry = 0; entry < 2; ++entry)
            for (unsigned int size : {4u, 2u, 1u})
                levels.push_back(texels(size, size, static_cast<unsigned char>(entry * 50 + size)));
        Dx11Texture* texture = makeTexture("immutableArray");
        texture->setWidth(4);
        texture->setHeight(4);
        texture->setDepthOrArraySize(2);
        texture->setTextureUsage(USAGE_IMMUTABLE);
        size_t index = 0;
        // Same nesting as above, entries outside and mips inside, which is the subresource order
        // D3D11 expects for initial data.
        for (unsigned char entry = 0; entry < 2; ++entry)
            for (unsigned int size : {4u, 2u, 1u})
                addLevel(texture, levels[index++], size, size);
        ASSERT_TRUE(texture->load());
        // Six slices for two entries make three levels each, a full chain for 4 x 4, so the
        // warning about missing levels must not appear.
        for (const auto& entry : log.entries)
            EXPECT_EQ(entry.message.find("Texture is providing"), std::string::npos) << entry.message;
        EXPECT_EQ(created(texture).MipLevels, 3u);
        // Entry 1, mip 1 is slice 1 * 3 + 1 = 4, the 2 x 2 level made with seed 52.
        EXPECT_EQ(mapped(texture, 1, 1, 2, 2), levels[4]);
        EXPECT_EQ(mapped(texture, 1, 2, 1, 1), levels[5]);
        EXPECT_EQ(mapped(texture, 0, 0, 4, 4), levels[0]);
    }

    TEST_F(Dx11TextureTest, MapRefusalsNameTheirLimitsAndSubresourcesCountMipsPerEntry)
    {
        Dx11Texture* cube = makeTexture("cube");
        cube->setWidth(16);
        cube->setHeight(16);
        // Gives the texture six array entries, one per face, so the valid indices are 0 to 5.
        cube->prepareAsCubemap();
        ASSERT_TRUE(cube->load());
        // 6 is the first index past the end, which pins the bound check to the exact limit.
        EXPECT_EQ(cube->map(MapRequestDescriptor(MAP_READ, 6, 0))._data, nullptr);
        EXPECT_TRUE(logged("Requested map of texture 'cube' with an index in array being 6, while the texture only has 6entries in its "
                           "array available. Aborting.",
                           "Dx11Texture"));

        Dx11Texture* large = makeTexture("large");
        large->setWidth(256);
        large->setHeight(256);
        ASSERT_TRUE(large->load());
        // A 256 x 256 chain has mips 0 to 8, so 9 is again the first value refused.
        EXPECT_EQ(large->map(MapRequestDescriptor(MAP_READ, 0, 9))._data, nullptr);
        EXPECT_TRUE(logged("Requested map of texture 'large' with a mip index being 9, while the texture only has 9mips available. "
                           "Aborting.",
                           "Dx11Texture"));
        // Entry 2, mip 1 with 9 mips per entry: 2 * 9 + 1 = 19. This is plain arithmetic; the
        // texture itself has one entry.
        EXPECT_EQ(large->getSubresourceIndex(2, 1), 19u);

        // Never loaded, so there is no resource to map yet.
        Dx11Texture* unloaded = makeTexture("unloaded");
        EXPECT_EQ(unloaded->map(MapRequestDescriptor(MAP_READ, 0, 0))._data, nullptr);
        EXPECT_TRUE(logged("Cannot map an uninitialized texture. [unloaded]", "Dx11Texture"));

        // Mip 8 is the 1 x 1 end of the chain, the last index accepted. The map is left open on
        // purpose for the next check.
        const MapResult first = large->map(MapRequestDescriptor(MAP_READ, 0, 8));
        ASSERT_NE(first._data, nullptr);
        EXPECT_EQ(first._format, R8G8B8A8_UNORM);
        EXPECT_EQ(large->map(MapRequestDescriptor(MAP_READ, 0, 8))._data, nullptr);
        EXPECT_TRUE(logged("Requested map of texture 'large', but another map is already ongoing. This is not supported. Aborting.",
                           "Dx11Texture"));
        // Closes the first map; the refused second one needs no unmap.
        large->unmap(UnmapRequestDescriptor());
    }

    TEST_F(Dx11TextureTest, ReadMapsWriteNothingBackAndWriteMapsDo)
    {
        std::vector<unsigned char> level = texels(8, 8, 7);
        Dx11Texture* texture = makeTexture("mapped");
        texture->setWidth(8);
        texture->setHeight(8);
        texture->setMips(1);
        addLevel(texture, level, 8, 8);
        ASSERT_TRUE(texture->load());

        MapResult result = texture->map(MapRequestDescriptor(MAP_READ, 0, 0));
        ASSERT_NE(result._data, nullptr);
        // Overwrites the first texel, 7, 10, 13, 16 from seed 7, in the mapped memory. If
        // unmapping a read copied anything back, the comparison below would find zeros there.
        std::memset(result._data, 0, 4);
        texture->unmap(UnmapRequestDescriptor());
        EXPECT_EQ(mapped(texture, 0, 0, 8, 8), level);

        result = texture->map(MapRequestDescriptor(MAP_WRITE, 0, 0));
        ASSERT_NE(result._data, nullptr);
        // Steps by the row pitch and fills just the 32 bytes of texels in a row, leaving padding
        // alone. The whole image is overwritten, so the result does not depend on what the mapped
        // memory held before.
        for (unsigned int row = 0; row < 8; ++row)
            std::memset(result._data + row * result._rowPitch, 0x5A, 8 * 4);
        texture->unmap(UnmapRequestDescriptor());
        // Read straight from the device resource, so that the engine's map does not vouch for
        // itself.
        EXPECT_EQ(qvTestSupport::readBack(device, context, texture->getTextureResource()), std::vector<unsigned char>(8 * 8 * 4, 0x5A));
    }

    TEST_F(Dx11TextureTest, PartialCopiesAreCheckedAgainstTheFullSizeOfBothTextures)
    {
        std::vector<unsigned char> level = texels(8, 8, 21);
        Dx11Texture* source = makeTexture("source");
        source->setWidth(8);
        source->setHeight(8);
        source->setMips(1);
        addLevel(source, level, 8, 8);
        ASSERT_TRUE(source->load());
        Dx11Texture* target = makeTexture("target");
        target->setWidth(4);
        target->setHeight(4);
        target->setMips(1);
        ASSERT_TRUE(target->load());

        // Right, bottom and back are exclusive. Fields not set keep their defaults, which the
        // logged extents show to be 0 for the front and the destination.
        ResourceGpuCopyDescriptor region;
        region._partialCopy = true;
        region._srcLeft = 2;
        region._srcTop = 2;
        // 12 lies beyond the source width of 8 while the rows 2 to 4 are valid, so the X check
        // alone can refuse the copy.
        region._srcRight = 12;
        region._srcBottom = 4;
        region._srcBack = 1;
        target->copyFrom(source, region);
        EXPECT_TRUE(logged("Resource 'target' requesting a partial GPU copy from 'source'. However, X coordinates are incorrect for source. "
                           "Source dimensions at requested subresource are 8x8x1 while request's extent is (2x2x0, 12x4x1). Aborting.",
                           "Dx11Texture"));
        // The source box 2 to 6 now fits and is 4 wide. Placed at column 1 it would end at 1 + 4 =
        // 5, past the target width of 4.
        region._srcRight = 6;
        region._dstX = 1;
        target->copyFrom(source, region);
        EXPECT_TRUE(logged("Resource 'target' requesting a partial GPU copy from 'source'. However, X coordinates are incorrect for "
                           "destination. Destination dimensions at requested subresource are 4x4x1 while request's extent is (1x0x0, 5x2x1). "
                           "Aborting.",
                           "Dx11Texture"));
        // Neither refused request may have copied a part of its region: the target is still zero
        // throughout.
        EXPECT_EQ(qvTestSupport::readBack(device, context, target->getTextureResource()), std::vector<unsigned char>(4 * 4 * 4, 0));

        // Texels 2..5 of rows 2..3 land at column 0 of rows 1..2.
        region._dstX = 0;
        // Two rows placed at row 1 end at 3, within the height of 4, so the copy is accepted.
        region._dstY = 1;
        target->copyFrom(source, region);
        const std::vector<unsigned char> copied = qvTestSupport::readBack(device, context, target->getTextureResource());
        ASSERT_EQ(copied.size(), 64u);
        // Target row 1 starts at byte 16. Its source is row 2, column 2, at (2 * 8 + 2) * 4 = 72,
        // and 16 bytes are the 4 copied texels.
        for (unsigned int row = 0; row < 2; ++row)
            EXPECT_EQ(std::memcmp(copied.data() + (row + 1) * 16, level.data() + ((row + 2) * 8 + 2) * 4, 16), 0) << row;
        // Row 0 lies above the destination and must be untouched.
        EXPECT_EQ(std::vector<unsigned char>(copied.begin(), copied.begin() + 16), std::vector<unsigned char>(16, 0));
    }

    TEST_F(Dx11TextureTest, ImageFilesLoadWithAGpuGeneratedChainEndingInTheirMean)
    {
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        // The working path belongs to the shared resource manager, so the old value is kept and
        // put back at the end for whatever runs next.
        const qvMemory::String previous(files.getWorkingPathAbsolute());
        files.setWorkingPathAbsolute(QV_TEST_SOURCE_DIR "/fixtures/");
        for (const char* file : {"gradient_8x8.bmp", "gradient_8x8.dds"})
        {
            std::ifstream stream(std::string(QV_TEST_SOURCE_DIR "/fixtures/") + file, std::ios::binary);
            std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            // The file is decoded here a second time, apart from the texture, to get reference
            // texels. A row alignment of 1 keeps rows packed, so the image is exactly 256 bytes.
            const qvImages::Image image = qvImages::CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()),
                                                                             qvImages::AlignmentDescriptor{1, 1, 2, true, true});
            ASSERT_EQ(image.getDataByteSize(), 8u * 8 * 4) << file;
            // Per channel mean over the 64 texels, kept in floating point so that the reference
            // carries no 8-bit rounding.
            double mean[4] = {};
            for (size_t i = 0; i < 64; ++i)
                for (int channel = 0; channel < 4; ++channel)
                    mean[channel] += image.getDataPtr()[i * 4 + channel] / 64.0;

            Dx11Texture* texture = makeTexture(file);
            // A bare file name, resolved against the working path set above.
            texture->setResourcePath(file);
            texture->setGenerateMips(true);
            // Averaged as stored: the sRGB view would average in linear light.
            texture->setGammaCorrected(false);
            ASSERT_TRUE(texture->load()) << file;
            // The decoded image is not kept on the CPU side once it has been uploaded.
            EXPECT_EQ(texture->getCpuData(), nullptr);
            const D3D11_TEXTURE2D_DESC description = created(texture);
            EXPECT_EQ(description.Width, 8u);
            // 8, 4, 2, 1: four levels, so mip 3 is the single texel compared with the mean below.
            EXPECT_EQ(description.MipLevels, 4u);
            EXPECT_EQ(mapped(texture, 0, 0, 8, 8), std::vector<unsigned char>(image.getDataPtr(), image.getDataPtr() + 256)) << file;
            const std::vector<unsigned char> smallest = mapped(texture, 0, 3, 1, 1);
            ASSERT_EQ(smallest.size(), 4u);
            // Three successive reductions each store 8-bit results, so rounding can add up; a
            // difference of 2 is allowed.
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(smallest[channel], mean[channel], 2.0) << file << " channel " << channel;
        }
        files.setWorkingPathAbsolute(previous);
    }

    TEST_F(Dx11TextureTest, ImageHandedOverDecodedIsUploadedWithoutReadingItsFile)
    {
        std::ifstream stream(QV_TEST_SOURCE_DIR "/fixtures/gradient_8x8.bmp", std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        // Rows padded as the asynchronous loads decode them.
        qvImages::Image image = qvImages::CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()),
                                                                   qvImages::AlignmentDescriptor{256, 1, 2, true, true});
        // A row has 32 bytes of texels followed by 224 of padding. This makes sure that the upload
        // really has to honour a padded pitch.
        ASSERT_EQ(image.getRowByteSize(0), 256u);
        // Packed copy of the texels, in the layout that the mapping helper returns. It must be
        // taken before the image is moved away.
        std::vector<unsigned char> rows;
        for (unsigned int row = 0; row < 8; ++row)
            rows.insert(rows.end(), image.getDataPtr() + row * 256, image.getDataPtr() + row * 256 + 32);

        Dx11Texture* texture = makeTexture("handedOver");
        // No file exists at this path, so a successful load proves that the image handed over was
        // used.
        texture->setResourcePath("nowhere/gradient.bmp");
        texture->setFromImageForward(std::move(image));
        ASSERT_TRUE(texture->load());
        EXPECT_EQ(created(texture).Width, 8u);
        EXPECT_EQ(mapped(texture, 0, 0, 8, 8), rows);
        // The image was for the upload only; a reload reads the file, which is not there.
        EXPECT_EQ(texture->getCpuData(), nullptr);
        EXPECT_FALSE(texture->load());
    }

    TEST_F(Dx11TextureTest, ThreeDimensionalTexturesUploadTheirData)
    {
        // Two 4 x 4 layers stacked as one 4 x 8 image, 128 bytes in all.
        std::vector<unsigned char> volume = texels(4, 4 * 2, 60);
        Dx11Texture* texture = makeTexture("volume");
        texture->prepareAsTexture3d();
        texture->setWidth(4);
        texture->setHeight(4);
        texture->setDepthOrArraySize(2);
        texture->setMips(1);
        // The whole volume is one subresource: a row pitch of 16 and a slice pitch of 64 tell
        // where the second layer begins.
        texture->addCpuDataSlice(qvMemory::BufferView<unsigned char>(volume.data(), volume.size()), 0, 16, 64);
        ASSERT_TRUE(texture->load());
        const MapResult result = texture->map(MapRequestDescriptor(MAP_READ, 0, 0));
        ASSERT_NE(result._data, nullptr);
        // The mapping helper reads a single layer, so the volume is compared here with both
        // pitches. Layer 1, row 2 starts at 1 * 64 + 2 * 16 = 96 in the packed data.
        for (unsigned int layer = 0; layer < 2; ++layer)
            for (unsigned int row = 0; row < 4; ++row)
                EXPECT_EQ(std::memcmp(result._data + layer * result._depthPitch + row * result._rowPitch, volume.data() + layer * 64 + row * 16, 16), 0)
                    << layer << " " << row;
        texture->unmap(UnmapRequestDescriptor());
    }

    TEST_F(Dx11TextureTest, PreparingACubeMapFromAVolumeKeepsTheHeightAsItsSide)
    {
        Dx11Texture* texture = makeTexture("reshaped");
        texture->prepareAsTexture3d();
        texture->setWidth(64);
        texture->setHeight(32);
        texture->setDepthOrArraySize(4);
        // Switches the description from 3D to 2D. Faces must be square, so 64 x 32 x 4 becomes 32
        // x 32 with 6 entries: the height wins and the old depth is dropped.
        texture->prepareAsCubemap();
        ASSERT_NE(texture->getDescription2d(), nullptr);
        // One of the two descriptions is present at a time; the other getter returns null.
        EXPECT_EQ(texture->getDescription3d(), nullptr);
        EXPECT_EQ(texture->getWidth(), 32u);
        EXPECT_EQ(texture->getHeight(), 32u);
        EXPECT_EQ(texture->getDepthOrArraySize(), 6u);
        EXPECT_NE(texture->getMiscFlags() & RESOURCE_MISC_TEXTURECUBE, 0u);
        ASSERT_TRUE(texture->load());
        // The cube flag has to reach the shader view too, otherwise it would be a 2D array.
        EXPECT_EQ(shaderViewOf(texture, 0).ViewDimension, D3D11_SRV_DIMENSION_TEXTURECUBE);
    }
}
