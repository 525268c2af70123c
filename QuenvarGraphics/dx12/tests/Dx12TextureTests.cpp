/*
 * Takes Direct3D 12 textures through loading, uploading, mapping, copying and mip generation on a
 * real device, and compares what is read back with what was put in. A test makes a texture through
 * the fixture, hands it CPU slices or a file path, calls load, then flushes the engine: load
 * leaves a texture with pixels to upload in LOADING, and the flush brings it to LOADED. A texture
 * loaded without pixels is LOADED as soon as load returns, so those tests need no flush before
 * mapping. Texels come back through the texture's own map, except where a buffer or a single plane
 * is the subject. Refusals are checked by their log text, and the engine's queue count shows
 * whether work was really queued.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12BufferMapper.h>
#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/Dx12TextureMapper.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // Distinct bytes for every (slice, mip, byte), so a subresource landing in the wrong place shows.
    std::vector<unsigned char> pattern(size_t size, unsigned int seed)
    {
        // The sum wraps to a byte. Since index * 7 alone repeats every 256 bytes, index / 251 is
        // added to break the cycle: with seed 1, byte 0 is 37 and byte 256 is 38, so rows shifted
        // by a whole 256-byte pitch still compare unequal. Seeds less than 256 apart start on
        // different bytes because 37 is odd.
        std::vector<unsigned char> bytes(size);
        for (size_t index = 0; index < size; ++index)
            bytes[index] = static_cast<unsigned char>(seed * 37 + index * 7 + index / 251);
        return bytes;
    }

    // Owns the textures of a test on top of the fresh engine, and offers the read-back and log
    // counting that the tests share.
    class Dx12TextureTest : public Dx12FreshEngineTest
    {
    protected:
        // The textures are destroyed before the base fixture takes its part down. Destroying one
        // whose upload is still queued cancels that upload and logs it, so the engine and the log
        // must still be there.
        void TearDown() override
        {
            textures.clear();
            Dx12FreshEngineTest::TearDown();
        }

        // The pointer returned is borrowed: the fixture's list owns the texture, and because it
        // holds unique_ptrs, the pointer survives the list growing and ends only when its entry is
        // removed. Whatever is not set here, such as mips, array size and usage, keeps the default
        // of a new texture, which several tests rely on.
        Dx12Texture* make(const std::string& name, unsigned int width, unsigned int height, FORMAT format = R8G8B8A8_UNORM)
        {
            textures.push_back(std::make_unique<Dx12Texture>());
            Dx12Texture* texture = textures.back().get();
            texture->setResourceName(qvMemory::StringView(name.data(), name.size()));
            texture->setWidth(width);
            texture->setHeight(height);
            texture->setTextureFormat(format);
            return texture;
        }

        // The rows of one subresource, packed at rowBytes each, read through the engine's map.
        std::vector<unsigned char> mapped(Dx12Texture& texture, unsigned int slice, unsigned int mip, unsigned int rowBytes)
        {
            // A refused map gives an empty vector, so the caller's comparison fails with a
            // readable difference and no null pointer is followed.
            const MapResult result = texture.map(MapRequestDescriptor(MAP_READ, slice, mip));
            if (result._data == nullptr)
                return {};
            // The height is halved per mip and held at 1, so the last mips of a chain still have a
            // row to read. This counts texel rows, which fits the uncompressed formats used here.
            const unsigned int rows = std::max(1u, texture.getHeight() >> mip);
            std::vector<unsigned char> bytes;
            // Rows are stepped by the pitch the map reports, but only rowBytes of each are kept,
            // which drops the padding: for a 30-texel row that is 120 bytes out of 256.
            for (unsigned int row = 0; row < rows; ++row)
                bytes.insert(bytes.end(), result._data + row * result._rowPitch, result._data + row * result._rowPitch + rowBytes);
            // The map must be closed before the next one, as callers read one subresource after
            // another from the same texture.
            texture.unmap(UnmapRequestDescriptor());
            return bytes;
        }

        // Counts entries whose whole text equals the message. The cancellation test needs the
        // number, since a plain search could not tell a second cancellation from the first.
        size_t countOf(const std::string& message) const
        {
            size_t count = 0;
            for (const auto& entry : log.entries)
                count += entry.message == message ? 1 : 0;
            return count;
        }

        // In order of creation, so that pop_back destroys the texture made last.
        std::vector<std::unique_ptr<Dx12Texture>> textures;
    };

    // One texture layout to upload and read back. The size is the side of a square top mip, and a
    // cube map counts its six faces as slices.
    struct ShapeCase
    {
        const char* name;
        TEX_TYPE type;
        unsigned int size;
        unsigned int slices;
        unsigned int mips;
    };

    // Covers the order in which slices are consumed: the mips of slice 0 first, then those of
    // slice 1, and so on. A wrong order shows as another subresource's pattern.
    TEST_F(Dx12TextureTest, TexturesMadeFromCpuSlicesReadBackByteEqualSliceBySliceAndMipByMip)
    {
        const ShapeCase shapes[] = {{"flat", TEX_2D, 32, 1, 3}, {"cube", TEX_CUBEMAP, 16, 6, 2}, {"array", TEX_2D, 8, 3, 4}};
        for (const ShapeCase& shape : shapes)
        {
            Dx12Texture* texture = make(shape.name, shape.size, shape.size);
            if (shape.type == TEX_CUBEMAP)
                texture->prepareAsCubemap();
            texture->setDepthOrArraySize(shape.slices);
            texture->setMips(shape.mips);
            std::vector<std::vector<unsigned char>> expected;
            for (unsigned int slice = 0; slice < shape.slices; ++slice)
                for (unsigned int mip = 0; mip < shape.mips; ++mip)
                {
                    // Side of this mip: 32, 16 and 8 for the flat shape.
                    const unsigned int side = std::max(1u, shape.size >> mip);
                    // Multiplying the slice by 16 leaves room for the mip, so no two subresources
                    // share a seed while there are fewer than 16 mips: slice 2, mip 1 gives 33.
                    expected.push_back(pattern(side * side * 4, slice * 16 + mip));
                    // The last two values are the bytes per row and per slice, at four bytes per
                    // texel: 128 and 4096 for the 32-texel mip.
                    texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(expected.back().data(), expected.back().size()), 0,
                                                 side * 4, side * side * 4);
                }
            ASSERT_TRUE(texture->load()) << shape.name;
            EXPECT_EQ(texture->getLoadState(), LOADING) << shape.name;
            // The texture's own CPU data may go at once: the upload carries its bytes.
            texture->freeCpuData();
            // Runs the queued upload and finishes the load; until then the state stays LOADING.
            engine->flushRequests();
            ASSERT_EQ(texture->getLoadState(), LOADED) << shape.name;
            EXPECT_NE(texture->getViews().resource, nullptr);
            EXPECT_NE(texture->getViews().shaderResourceViewHeap, nullptr);
            EXPECT_EQ(texture->getViews().resourceState, 0xC0u);
            const D3D12_RESOURCE_DESC created = descriptionOf(texture->getHolder().getResource());
            // The resource is created typeless although the texture asks for R8G8B8A8_UNORM; a
            // typeless resource leaves the concrete format to its views.
            EXPECT_EQ(created.Format, DXGI_FORMAT_R8G8B8A8_TYPELESS) << shape.name;
            EXPECT_EQ(created.DepthOrArraySize, shape.slices);
            EXPECT_EQ(created.MipLevels, shape.mips);
            for (unsigned int slice = 0; slice < shape.slices; ++slice)
                for (unsigned int mip = 0; mip < shape.mips; ++mip)
                {
                    const unsigned int side = std::max(1u, shape.size >> mip);
                    // The expected data were pushed slice by slice with the mips inside, hence the
                    // index: slice 2, mip 1 of the cube is entry 2 * 2 + 1 = 5.
                    EXPECT_EQ(mapped(*texture, slice, mip, side * 4), expected[slice * shape.mips + mip])
                        << shape.name << " slice " << slice << " mip " << mip;
                }
            // The unmaps inside mapped must have left no staging target behind in the holder.
            EXPECT_EQ(texture->getHolder().getMapState().target, nullptr);
        }
    }

    TEST_F(Dx12TextureTest, ShortRowsAreCopiedRowByRowAndASliceWithoutDataUploadsAsZeros)
    {
        // 30 texels of four bytes: 120-byte rows against the device's 256-byte pitch.
        Dx12Texture* texture = make("short", 30, 4);
        // Two slices are declared but data is added for the first only, so the second has to come
        // out as zeros and not as leftover upload memory.
        texture->setDepthOrArraySize(2);
        texture->setMips(1);
        std::vector<unsigned char> rows = pattern(120 * 4, 3);
        texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(rows.data(), rows.size()), 0, 120, 480);
        ASSERT_TRUE(texture->load());
        engine->flushRequests();
        ASSERT_EQ(texture->getLoadState(), LOADED);
        const MapResult result = texture->map(MapRequestDescriptor(MAP_READ, 0, 0));
        ASSERT_NE(result._data, nullptr);
        // Mapped by hand here, because mapped hides the pitch: the 120 bytes of a row are padded
        // to 256.
        EXPECT_EQ(result._rowPitch, 256u);
        EXPECT_EQ(result._format, R8G8B8A8_UNORM);
        texture->unmap(UnmapRequestDescriptor());
        EXPECT_EQ(mapped(*texture, 0, 0, 120), rows);
        // 480 bytes are the four packed rows of 120.
        EXPECT_EQ(mapped(*texture, 1, 0, 120), std::vector<unsigned char>(480, 0));
    }

    TEST_F(Dx12TextureTest, ImageFilesLoadAndReadBackTheirTexelsAndMissingOrUndecodableFilesAreLogged)
    {
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        // The resource manager is shared by the whole process, so its working path is kept here
        // and put back at the end for the tests that follow.
        const qvMemory::String previous(files.getWorkingPathAbsolute());
        files.setWorkingPathAbsolute(QV_TEXTURE_FIXTURES_DIR "/");
        for (const char* file : {"gradient_8x8.bmp", "gradient_8x8.dds"})
        {
            std::ifstream stream(std::string(QV_TEXTURE_FIXTURES_DIR "/") + file, std::ios::binary);
            std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            // The same file is decoded directly to get the reference pixels. Its size check shows
            // the rows are packed, 8 * 4 = 32 bytes each, so they can be compared with the packed
            // rows from mapped.
            const qvImages::Image image = qvImages::CompositeEncoder::decode(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()),
                                                                             qvImages::AlignmentDescriptor{1, 1, 2, true, true});
            ASSERT_EQ(image.getDataByteSize(), 8u * 8 * 4) << file;
            // Made as 1 x 1 on purpose: the 8 x 8 checked after the load can then only have come
            // from the file.
            Dx12Texture* texture = make(file, 1, 1);
            texture->setResourcePath(file);
            ASSERT_TRUE(texture->load()) << file;
            engine->flushRequests();
            ASSERT_EQ(texture->getLoadState(), LOADED) << file;
            EXPECT_EQ(texture->getWidth(), 8u);
            EXPECT_EQ(texture->getHeight(), 8u);
            EXPECT_EQ(texture->getCpuData(), nullptr) << "a file's pixels are for the upload only";
            EXPECT_EQ(mapped(*texture, 0, 0, 32), std::vector<unsigned char>(image.getDataPtr(), image.getDataPtr() + 256)) << file;
        }

        Dx12Texture* missing = make("missing", 8, 8);
        missing->setResourcePath("nowhere.bmp");
        EXPECT_FALSE(missing->load());
        // The log names the absolute path, so the expected text is built through the same resource
        // manager that resolved the relative one.
        const qvMemory::String missingText = files.getAbsoluteFromWorkingDir("nowhere.bmp");
        const std::string missingPath(missingText.getData(), missingText.getSize());
        EXPECT_TRUE(log.contains("Texture loading from file failed : " + missingPath, "Dx12Texture")) << log.lastMessage();

        // A fresh build tree has no artifacts folder yet.
        std::filesystem::create_directories(QV_ARTIFACTS_DIR);
        const std::string garbage = std::string(QV_ARTIFACTS_DIR) + "/dx12_undecodable.bmp";
        {
            // The block closes the stream, and so writes the text out to disk, before the texture
            // opens the file.
            std::ofstream out(garbage, std::ios::binary);
            out << "this is no image at all";
        }
        files.setWorkingPathAbsolute(QV_ARTIFACTS_DIR "/");
        Dx12Texture* undecodable = make("undecodable", 8, 8);
        undecodable->setResourcePath("dx12_undecodable.bmp");
        EXPECT_FALSE(undecodable->load());
        const qvMemory::String garbageText = files.getAbsoluteFromWorkingDir("dx12_undecodable.bmp");
        const std::string garbagePath(garbageText.getData(), garbageText.getSize());
        EXPECT_TRUE(log.contains("Texture parsing from file failed, format might be not supported : " + garbagePath, "Dx12Texture"))
            << log.lastMessage();
        // A failed decode must not leave the texture in LOADING, where it would wait for an upload
        // that was never queued.
        EXPECT_EQ(undecodable->getLoadState(), UNLOADED);
        files.setWorkingPathAbsolute(previous);
    }

    // A load asked for during an upload is remembered and carried out when that upload finishes;
    // several steps below tell this apart from an immediate or a repeated reload.
    TEST_F(Dx12TextureTest, LoadWhileLoadingReloadsOnceAfterTheFirstUpload)
    {
        Dx12Texture* texture = make("twice", 8, 8);
        texture->setMips(1);
        std::vector<unsigned char> first = pattern(256, 1);
        // Unlike the Copy variant used elsewhere, this slice keeps pointing at the vector, so the
        // vector must outlive the reload, and bytes changed in it later are what the reload
        // uploads.
        texture->addCpuDataSlice(qvMemory::BufferView<unsigned char>(first.data(), first.size()), 0, 32, 256);
        ASSERT_TRUE(texture->load());
        ID3D12Resource* firstResource = texture->getHolder().getResource();
        // The extra reference keeps the first resource alive after the texture drops it. Otherwise
        // the allocator could hand its address to the new resource, and the pointer comparison
        // below could fail for no reason.
        firstResource->AddRef();
        ASSERT_TRUE(texture->load());
        EXPECT_TRUE(texture->isReloadPending());
        EXPECT_EQ(texture->getHolder().getResource(), firstResource) << "the second load only waits";
        // The reload takes the data as it is then.
        const std::vector<unsigned char> later = pattern(256, 9);
        // Overwrites the bytes in place, as the texture still refers to this storage; assigning a
        // new vector could move it.
        std::copy(later.begin(), later.end(), first.begin());
        engine->flushRequests();
        // One flush covers both uploads, the first and the one the pending reload queues behind
        // it.
        ASSERT_EQ(texture->getLoadState(), LOADED);
        EXPECT_FALSE(texture->isReloadPending());
        EXPECT_NE(texture->getHolder().getResource(), firstResource);
        ID3D12Resource* reloaded = texture->getHolder().getResource();
        // A second flush would replace the resource again if finishing the reload had started
        // another one.
        engine->flushRequests();
        EXPECT_EQ(texture->getHolder().getResource(), reloaded) << "one reload, not a loop";
        EXPECT_EQ(mapped(*texture, 0, 0, 32), first);
        // Gives back the reference taken above, once no comparison needs the old address.
        firstResource->Release();
    }

    // Three ways to give up a load whose upload is still queued. Each must end the upload's claim
    // on the texture exactly once, which the number of cancellation messages shows.
    TEST_F(Dx12TextureTest, ATextureUnloadedReloadedOrDestroyedWhileItsUploadIsQueuedIsNotTouchedByIt)
    {
        const std::string cancelled = "Upload finished for a texture load that was given up since. Nothing is touched.";
        std::vector<unsigned char> bytes = pattern(256, 4);
        // Leaves a texture in LOADING with its upload in the queue. It must not flush, or there
        // would be nothing left to cancel.
        const auto queued = [&](const char* name) {
            Dx12Texture* texture = make(name, 8, 8);
            texture->setMips(1);
            texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()), 0, 32, 256);
            EXPECT_TRUE(texture->load());
            EXPECT_EQ(texture->getLoadState(), LOADING);
            return texture;
        };

        Dx12Texture* unloaded = queued("unloaded");
        unloaded->unload();
        // Counted before the flush: the cancellation is reported by unload itself and does not
        // wait for the queue to run.
        EXPECT_EQ(countOf(cancelled), 1u);
        engine->flushRequests();
        EXPECT_EQ(unloaded->getLoadState(), UNLOADED);
        EXPECT_EQ(unloaded->getViews().resource, nullptr);

        // Unloaded and loaded again before any flush, so the given-up upload and the new one
        // overlap. The old one must neither finish the new load nor leave its own bytes in the
        // texture.
        Dx12Texture* reloaded = queued("reloaded");
        reloaded->unload();
        std::vector<unsigned char> second = pattern(256, 5);
        reloaded->freeCpuData();
        reloaded->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(second.data(), second.size()), 0, 32, 256);
        ASSERT_TRUE(reloaded->load());
        engine->flushRequests();
        // Only the first of the two uploads was cancelled, which adds one message to the earlier
        // one.
        EXPECT_EQ(countOf(cancelled), 2u);
        ASSERT_EQ(reloaded->getLoadState(), LOADED);
        EXPECT_EQ(mapped(*reloaded, 0, 0, 32), second);

        queued("destroyed");
        // Removes the entry that queued has just added, which destroys the texture while its
        // upload waits.
        textures.pop_back();
        EXPECT_EQ(countOf(cancelled), 3u);
        engine->flushRequests();
        // An unchanged count after the flush shows that the queue holds no further callback for
        // the destroyed texture.
        EXPECT_EQ(countOf(cancelled), 3u);
    }

    // Asks for the first index past each end: slice 1 of one slice and mip 2 of two mips.
    TEST_F(Dx12TextureTest, TheMapperRefusesSlicesAndMipsPastTheTexture)
    {
        Dx12Texture* texture = make("single", 16, 16);
        texture->setMips(2);
        ASSERT_TRUE(texture->load());
        ASSERT_EQ(texture->getLoadState(), LOADED);
        EXPECT_EQ(texture->map(MapRequestDescriptor(MAP_READ, 1, 0))._data, nullptr);
        EXPECT_TRUE(log.contains("Requested map of texture 'single' with an index in array being 1, while the texture only has "
                                 "1entries in its array available. Aborting.",
                                 "Dx12TextureMapper"))
            << log.lastMessage();
        EXPECT_EQ(texture->map(MapRequestDescriptor(MAP_READ, 0, 2))._data, nullptr);
        EXPECT_TRUE(log.contains("Requested map of texture 'single' with a mip index being 2, while the texture only has "
                                 "2mips available. Aborting.",
                                 "Dx12TextureMapper"))
            << log.lastMessage();
        // A refusal has to come before anything is stored in the map state, or the next map would
        // find the texture already mapped.
        EXPECT_EQ(texture->getHolder().getMapState().target, nullptr);
    }

    // Depth and stencil lie in separate planes on the GPU, while the map shows them interleaved,
    // four bytes per texel. The test reads a cleared mip, checks that a discard map changes
    // nothing, then writes and reads back.
    TEST_F(Dx12TextureTest, ADepthStencilMipReadsAsThreeDepthBytesAndTheStencilAndWritesBackBothPlanes)
    {
        Dx12Texture* texture = make("depth", 256, 128, D24_UNORM_S8_UINT);
        texture->setRenderFlag(DEPTH_RENDER_TARGET);
        texture->setBindFlags(BIND_DEPTH_STENCIL);
        ASSERT_TRUE(texture->load());
        ASSERT_EQ(texture->getLoadState(), LOADED);
        EXPECT_NE(texture->getViews().depthStencilViewHeap, nullptr);
        EXPECT_EQ(texture->getViews().resourceState, static_cast<uint32_t>(D3D12_RESOURCE_STATE_DEPTH_WRITE));
        // Mip 2 cleared by the test through a view of its own.
        ComPtr<ID3D12DescriptorHeap> heap = descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1);
        D3D12_DEPTH_STENCIL_VIEW_DESC view = {};
        // Mip 2 of the 256 x 128 texture is 64 x 32 texels, the size behind all the loops and
        // pitches below.
        view.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        view.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
        view.Texture2D.MipSlice = 2;
        device->CreateDepthStencilView(texture->getHolder().getResource(), &view, cpuHeapStart(heap.Get()));
        Recording recording(device);
        ASSERT_TRUE(recording.valid());
        // No barrier is needed, since the texture rests in the DEPTH_WRITE state checked above. No
        // rectangles are passed, so the whole mip is cleared.
        recording.list()->ClearDepthStencilView(cpuHeapStart(heap.Get()), D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL, 0.5f, 0x5A, 0,
                                                nullptr);
        recording.submit(*renderer);

        // Whether the platform copies the stencil plane out at all: Wine's copies only the depth aspect.
        bool stencilCopied = false;
        {
            // Maps the stencil plane alone by its subresource index. Planes follow one another
            // after all the mips, and this texture has the full chain of 9 (256 down to 1), so mip
            // 2 of plane 1 is 9 + 2 = 11.
            const MapResult plane = Dx12BufferMapper::map(texture->getHolder(), MapRequestDescriptor(MAP_READ, 9 + 2, 0));
            ASSERT_NE(plane._data, nullptr);
            stencilCopied = plane._data[0] == 0x5A;
            Dx12BufferMapper::unmap(texture->getHolder(), UnmapRequestDescriptor());
            probeNote(std::string("stencil plane copied out of the texture: ") + (stencilCopied ? "yes" : "no"));
        }
        const MapResult read = texture->map(MapRequestDescriptor(MAP_READ, 0, 2));
        ASSERT_NE(read._data, nullptr);
        // 64 texels of four bytes fill the 256-byte pitch exactly, and 32 such rows make 8192
        // bytes. With no padding, texel * 4 is a valid offset across rows.
        EXPECT_EQ(read._rowPitch, 256u);
        EXPECT_EQ(read._depthPitch, 8192u);
        EXPECT_EQ(read._format, D24_UNORM_S8_UINT);
        // The depth is the low 24 bits, lowest byte first.
        const uint32_t half = static_cast<uint32_t>(read._data[0]) | (read._data[1] << 8) | (read._data[2] << 16);
        // Half of 0xFFFFFF is 8388607.5, which no integer can hold, so a small tolerance allows
        // either rounding.
        EXPECT_NEAR(static_cast<double>(half), 0.5 * 0xFFFFFF, 2.0);
        for (size_t texel = 0; texel < 64 * 32; ++texel)
        {
            // The stencil bytes are asserted only where the platform was seen to copy that plane;
            // the depth bytes are checked in any case.
            if (stencilCopied)
            {
                ASSERT_EQ(read._data[texel * 4 + 3], 0x5A) << texel;
            }
            // The clear was uniform, so comparing with the first texel is enough to catch a row or
            // texel put in the wrong place.
            ASSERT_EQ(std::memcmp(read._data + texel * 4, read._data, 3), 0) << texel;
        }
        // A write-discard map reads nothing and writes nothing back.
        texture->unmap(UnmapRequestDescriptor());
        const MapResult discard = texture->map(MapRequestDescriptor(MAP_WRITE_DISCARD, 0, 2));
        ASSERT_NE(discard._data, nullptr);
        EXPECT_EQ(discard._data[3], 0) << "nothing was read from the GPU";
        // Fills the memory with a value unlike the clear, so that a write-back by mistake would
        // show in the read that follows.
        std::memset(discard._data, 0x11, discard._depthPitch);
        texture->unmap(UnmapRequestDescriptor());
        const MapResult unchanged = texture->map(MapRequestDescriptor(MAP_READ, 0, 2));
        ASSERT_NE(unchanged._data, nullptr);
        if (stencilCopied)
        {
            EXPECT_EQ(unchanged._data[3], 0x5A);
        }
        const uint32_t kept = static_cast<uint32_t>(unchanged._data[0]) | (unchanged._data[1] << 8) | (unchanged._data[2] << 16);
        // Compared exactly, as the same stored value is read twice.
        EXPECT_EQ(kept, half);
        texture->unmap(UnmapRequestDescriptor());

        // A write map puts both planes back.
        const MapResult write = texture->map(MapRequestDescriptor(MAP_WRITE, 0, 2));
        ASSERT_NE(write._data, nullptr);
        for (size_t texel = 0; texel < 64 * 32; ++texel)
        {
            // The three depth bytes make 0x400000, about a quarter of the range and well away from
            // the cleared half.
            write._data[texel * 4 + 0] = 0x00;
            write._data[texel * 4 + 1] = 0x00;
            write._data[texel * 4 + 2] = 0x40;
            // The stencil varies from texel to texel and fits a byte. As 200 is no multiple of the
            // 64-texel row, neighbouring rows differ too: row 4 starts at 256 % 200 = 56.
            write._data[texel * 4 + 3] = static_cast<unsigned char>(texel % 200);
        }
        texture->unmap(UnmapRequestDescriptor());
        const MapResult again = texture->map(MapRequestDescriptor(MAP_READ, 0, 2));
        ASSERT_NE(again._data, nullptr);
        for (size_t texel = 0; texel < 64 * 32; ++texel)
        {
            ASSERT_EQ(again._data[texel * 4 + 0], 0x00) << texel;
            ASSERT_EQ(again._data[texel * 4 + 2], 0x40) << texel;
            if (stencilCopied)
            {
                ASSERT_EQ(again._data[texel * 4 + 3], texel % 200) << texel;
            }
        }
        texture->unmap(UnmapRequestDescriptor());
    }

    // Checks the limits of a mip request, then the descriptor heaps it sets up for a cube map.
    TEST_F(Dx12TextureTest, MipRequestsNeedMipsToGenerateAndQueueOneRequestAfterTheCopies)
    {
        Dx12Texture* cube = make("cube", 256, 256);
        cube->prepareAsCubemap();
        // Nine mips are the full chain of a 256-texel face, so 8 is the last valid first mip to
        // generate.
        cube->setMips(9);
        ASSERT_TRUE(cube->load());
        ASSERT_EQ(cube->getLoadState(), LOADED);
        engine->flushRequests();
        const size_t before = engine->getQueuedCount();
        // Mip 0 has no larger mip to be made from, and mip 9 lies past the end. Both are refused
        // without queueing anything.
        EXPECT_FALSE(Dx12TextureMipGenerator::requestMipGeneration(*cube, 0));
        EXPECT_FALSE(Dx12TextureMipGenerator::requestMipGeneration(*cube, 9));
        EXPECT_EQ(engine->getQueuedCount(), before);
        Dx12TextureMipsRequest* request = nullptr;
        // The request is handed out so that its heaps can be examined before the flush runs it.
        // Starting at mip 1 gives 8 mips on 6 faces, hence 48 views in each heap.
        EXPECT_TRUE(Dx12TextureMipGenerator::requestMipGeneration(*cube, 1, &request));
        EXPECT_EQ(engine->getQueuedCount(), before + 1);
        ASSERT_NE(request, nullptr);
        // One source view per generated mip and face (mips 0 to 7), one target view each (mips 1 to 8).
        EXPECT_EQ(descriptionOf(request->getShaderResourceViewHeap()).NumDescriptors, 48u);
        EXPECT_EQ(descriptionOf(request->getShaderResourceViewHeap()).Type, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        EXPECT_EQ(descriptionOf(request->getRenderTargetViewHeap()).NumDescriptors, 48u);
        EXPECT_EQ(descriptionOf(request->getRenderTargetViewHeap()).Type, D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
        EXPECT_EQ(request->getGeneratedMips(), 8u);
        EXPECT_EQ(request->getFirstSourceMip(), 0u);
        engine->flushRequests();
        EXPECT_EQ(engine->getQueuedCount(), 0u);
        EXPECT_EQ(cube->getLoadState(), LOADED) << "a generation on a loaded texture only refreshes its mips";
    }

    TEST_F(Dx12TextureTest, ATextureToBufferCopyLaysTheTexelsAtTheStartWithTheSourceFootprint)
    {
        Dx12Texture* texture = make("source", 30, 4);
        texture->setMips(1);
        std::vector<unsigned char> rows = pattern(120 * 4, 8);
        texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(rows.data(), rows.size()), 0, 120, 480);
        ASSERT_TRUE(texture->load());
        engine->flushRequests();
        ASSERT_EQ(texture->getLoadState(), LOADED);

        Dx12Buffer buffer;
        buffer.setResourceName("texels");
        buffer.setUsage(USAGE_DEFAULT);
        buffer.setBindFlags(BIND_SHADER_RESOURCE);
        // Four elements of 256 bytes hold four rows at the texture's copy pitch, padding included.
        buffer.setElementByteSize(256);
        buffer.setElementCount(4);
        ASSERT_TRUE(buffer.load());
        ResourceGpuCopyDescriptor descriptor;
        descriptor._partialCopy = true;
        buffer.copyFrom(&texture->getHolder(), descriptor);
        // Runs the recorded copy to its end before the buffer is read by a separate copy of the
        // test's own.
        renderer->flushSystem();
        std::vector<unsigned char> bytes = defaultBufferBytes(device, *renderer, buffer.getResource(), 1024);
        // Row n starts at n * 256 in the buffer but at n * 120 in the source. Only the 120 texel
        // bytes are compared, as the padding has no defined content.
        for (unsigned int row = 0; row < 4; ++row)
            EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + row * 256, bytes.begin() + row * 256 + 120),
                      std::vector<unsigned char>(rows.begin() + row * 120, rows.begin() + row * 120 + 120))
                << row;
    }

    // A box with its columns given and its rows left open has to take its height from the mip
    // being copied.
    TEST_F(Dx12TextureTest, APartialTextureCopyWithAnOpenAxisStaysInsideTheSourceMip)
    {
        Dx12Texture* source = make("boxSource", 16, 16);
        source->setMips(2);
        std::vector<unsigned char> top = pattern(16 * 16 * 4, 1);
        std::vector<unsigned char> second = pattern(8 * 8 * 4, 2);
        source->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(top.data(), top.size()), 0, 64, 1024);
        source->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(second.data(), second.size()), 0, 32, 256);
        Dx12Texture* target = make("boxTarget", 16, 16);
        target->setMips(1);
        // A zeroed target makes rows written beyond the eight expected ones visible.
        std::vector<unsigned char> zeros(1024, 0);
        target->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(zeros.data(), zeros.size()), 0, 64, 1024);
        ASSERT_TRUE(source->load());
        ASSERT_TRUE(target->load());
        engine->flushRequests();
        ASSERT_EQ(source->getLoadState(), LOADED);
        // Columns 2..6 of mip 1, its rows left open: all 8 of them, not the top mip's 16.
        ResourceGpuCopyDescriptor descriptor;
        // Subresource 1 is mip 1 of the only slice, 8 x 8 texels. The right edge is exclusive, so
        // columns 2 to 5 are copied, and they land in target columns 1 to 4.
        descriptor._partialCopy = true;
        descriptor._srcSubresource = 1;
        descriptor._srcLeft = 2;
        descriptor._srcRight = 6;
        descriptor._dstX = 1;
        target->copyFrom(source, descriptor);
        EXPECT_TRUE(log.entries.empty() || log.lastMessage().find("Aborting") == std::string::npos) << log.lastMessage();
        const std::vector<unsigned char> copied = mapped(*target, 0, 0, 64);
        ASSERT_EQ(copied.size(), 16u * 64);
        for (unsigned int row = 0; row < 16; ++row)
        {
            // Four texels are 16 bytes: bytes 4 to 19 of a 64-byte target row against bytes 8 to
            // 23 of a 32-byte source row. Target rows 8 to 15 must stay zero.
            const std::vector<unsigned char> got(copied.begin() + row * 64 + 4, copied.begin() + row * 64 + 20);
            const std::vector<unsigned char> want =
                row < 8 ? std::vector<unsigned char>(second.begin() + row * 32 + 8, second.begin() + row * 32 + 24)
                        : std::vector<unsigned char>(16, 0);
            EXPECT_EQ(got, want) << row;
        }
    }

    TEST_F(Dx12TextureTest, UploadsLeavingMipsToGenerateFinishTheLoadThroughTheMipRequest)
    {
        Dx12Texture* texture = make("generated", 16, 16);
        // Two mips are supplied and the count is left at its default, the full chain of five (16,
        // 8, 4, 2, 1), so three remain to be generated.
        texture->setGenerateMips(true);
        std::vector<unsigned char> top = pattern(16 * 16 * 4, 6);
        std::vector<unsigned char> second = pattern(8 * 8 * 4, 7);
        texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(top.data(), top.size()), 0, 64, 1024);
        texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(second.data(), second.size()), 0, 32, 256);
        ASSERT_TRUE(texture->load());
        EXPECT_EQ(texture->getLoadState(), LOADING);
        const D3D12_RESOURCE_DESC created = descriptionOf(texture->getHolder().getResource());
        EXPECT_NE(created.Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, 0) << "its mips are rendered";
        EXPECT_EQ(created.MipLevels, 5u);
        engine->flushRequests();
        ASSERT_EQ(texture->getLoadState(), LOADED);
        // The mip request ends the load, and leaves the texture in the state its mips were
        // rendered in.
        EXPECT_EQ(texture->getViews().resourceState, static_cast<uint32_t>(D3D12_RESOURCE_STATE_RENDER_TARGET));
        EXPECT_EQ(mapped(*texture, 0, 0, 64), top);
        // The second mip must keep the supplied bytes: generation starts at the first mip without
        // data, not at mip 1.
        EXPECT_EQ(mapped(*texture, 0, 1, 32), second);
    }

    TEST_F(Dx12TextureTest, TheEngineMapsATexturesHolderThroughTheTextureAndWritesTheBytesBack)
    {
        Dx12Texture* texture = make("dynamic", 8, 4);
        texture->setTextureUsage(USAGE_DYNAMIC);
        texture->setCpuAccessFlags(CPU_ACCESS_WRITE);
        texture->setMips(1);
        ASSERT_TRUE(texture->load());
        ASSERT_EQ(texture->getLoadState(), LOADED);
        // Goes through the engine with only the holder, which has to find its way to the texture's
        // mapper: the texel format in the result shows that it did, since a plain buffer map would
        // not know it.
        const MapResult written = engine->mapResource(texture->getHolder());
        ASSERT_NE(written._data, nullptr);
        EXPECT_EQ(written._format, R8G8B8A8_UNORM);
        const std::vector<unsigned char> rows = pattern(32 * 4, 11);
        // The packed 32-byte rows are spread out at the pitch of the mapped memory, the reverse of
        // what mapped does.
        for (unsigned int row = 0; row < 4; ++row)
            std::memcpy(written._data + row * written._rowPitch, rows.data() + row * 32, 32);
        engine->unmapResource(texture->getHolder());
        EXPECT_EQ(texture->getHolder().getMapState().target, nullptr);
        // Read access is added only after the write, for the MAP_READ that follows. The texture is
        // not loaded again in between, so the bytes can only come from the unmap.
        texture->setCpuAccessFlags(CPU_ACCESS_READ_WRITE);
        EXPECT_EQ(mapped(*texture, 0, 0, 32), rows);
    }

    // The two refusals come in order, not loaded and then flag missing, and neither may add to the
    // queue.
    TEST_F(Dx12TextureTest, ManualMipGenerationNeedsALoadedTextureAndItsFlag)
    {
        Dx12Texture* texture = make("manual", 16, 16);
        const size_t before = engine->getQueuedCount();
        texture->generateMips(0);
        EXPECT_TRUE(log.contains("Requesting a mip generation on texture 'manual' which is not loaded. Aborting.", "Dx12Texture"));
        ASSERT_TRUE(texture->load());
        engine->flushRequests();
        texture->generateMips(0);
        EXPECT_TRUE(log.contains("Requesting a mip generation on texture 'manual' but the necessary flag has not been turned on. "
                                 "Please call setMightManuallyGenerateMip(true) if manual mip generation is required. Aborting.",
                                 "Dx12Texture"));
        EXPECT_EQ(engine->getQueuedCount(), before);
        // The flag has to be followed by a new load, because a resource gets its render-target
        // permission when it is created and cannot gain it later.
        texture->setMightManuallyGenerateMip(true);
        ASSERT_TRUE(texture->load());
        EXPECT_NE(descriptionOf(texture->getHolder().getResource()).Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, 0)
            << "manual mips are rendered too";
        engine->flushRequests();
        // Mip 0 is accepted here, unlike in a direct mip request: the texture moves the start to
        // mip 1 itself.
        texture->generateMips(0);
        EXPECT_EQ(engine->getQueuedCount(), 1u) << "from mip 1 on";
        engine->flushRequests();
        EXPECT_EQ(texture->getLoadState(), LOADED);
    }

    // Pins down the defaults that the other tests build on.
    TEST_F(Dx12TextureTest, TheFactoryMakesUnloadedTexturesOfTheNewTextureDescription)
    {
        Dx12DataAllocator factory;
        // The factory hands over ownership, so this texture is not in the fixture's list and is
        // destroyed at the end of the test body, before TearDown.
        std::unique_ptr<Texture> texture(factory.createTexture());
        ASSERT_NE(dynamic_cast<Dx12Texture*>(texture.get()), nullptr);
        EXPECT_EQ(texture->getLoadState(), UNLOADED);
        EXPECT_EQ(texture->getWidth(), 32u);
        EXPECT_EQ(texture->getHeight(), 32u);
        EXPECT_EQ(texture->getTextureFormat(), R8G8B8A8_UNORM);
        // A 32-texel side gives six mips: 32, 16, 8, 4, 2 and 1.
        EXPECT_EQ(static_cast<Dx12Texture*>(texture.get())->getEffectiveMipCount(), 6u);
        EXPECT_EQ(texture->getBindFlags(), BIND_SHADER_RESOURCE);
        ASSERT_TRUE(texture->load());
        EXPECT_EQ(descriptionOf(static_cast<Dx12Texture*>(texture.get())->getHolder().getResource()).MipLevels, 6u);
    }
}
