// The renderer started and stopped through the graphics main system by name, as an application does: its
// hidden defaults, its frame routines and compute dispatch, and the order it tears its services down in.

#include "Dx12TestSupport.h"

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceSeams.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngineRequests.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12Mesh.h>
#include <QuenvarGraphics/dx12/Dx12MipGenerator.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12Pso.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>
#include <QuenvarGraphics/dx12/portable/Dx12LayoutManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/RecordingUiBackEnd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    // The system's own factory and libraries: "d3d12" must make this back-end's renderer by itself.
    bool startDx12System(qvTestSupport::GraphicsLogCapture& log, RENDERING_API api = D3D12)
    {
        // The recording windowing system has to be in place before initialize builds the user
        // interface back-end.
        qvWinUi::MainSystem::setBackEndFactory(qvTestSupport::RecordingWindowingSystem::create);
        MainSystem& system = MainSystem::getInstanceRef();
        // Set before initialize so that the messages of a failed start are captured. The log must
        // outlive the system, as shutting down writes to it too.
        LogManager::getInstanceRef().setReceiver(&log);
        Configuration configuration;
        configuration.setWantedApi(api);
        return system.initialize(configuration);
    }

    template <class Manager>
    void expectHiddenIn(Manager& manager, const char* name)
    {
        // Hidden objects can still be found by their exact name, which is how the flag can be read
        // here.
        auto* object = manager.get(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->getHidden()) << name;
    }

    // A compute program whose load has not finished.
    class StillLoadingComputeProgram : public Dx12Program
    {
    public:
        StillLoadingComputeProgram()
        {
            ProgramSourcesHolder sources;
            sources.setComputeMemory("[numthreads(1, 1, 1)]\nvoid main ()\n{\n}\n");
            setFromMemory(sources);
            // Forced by hand after the source is set, so the program counts as a compute program
            // but stays in this state: no load was started that could finish it.
            _loadState = LOADING;
        }
    };

    class Dx12StartupTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const bool started = startDx12System(log);
            // Taken right after the start so that a failure prints what the system logged.
            const std::string said = log.transcript();
            ASSERT_TRUE(started) << said;
            renderer = Dx12Renderer::getCurrent();
            ASSERT_NE(renderer, nullptr);
        }

        // Google Test calls this even when SetUp failed, so a half-started system is shut down as
        // well. The log is a member and is destroyed only after it, while the renderer pointer
        // must not be used any more.
        void TearDown() override { MainSystem::kill(); }

        qvTestSupport::GraphicsLogCapture log;
        Dx12Renderer* renderer = nullptr;
    };

    TEST_F(Dx12StartupTest, StartingByNameMakesEveryHiddenDefaultAndTheBuiltInPrograms)
    {
        EXPECT_EQ(MainSystem::getInstanceRef().getRenderer()->getRenderApi(), D3D12);
        ProgramManager& programs = ProgramManager::getInstanceRef();
        ShaderManager& shaders = ShaderManager::getInstanceRef();
        for (const char* name : {"DX12_QUENVAR_DEFAULT_PROGRAM", "DX12_QUENVAR_COMPUTE_PROGRAM", "DX12_MIP_GENERATION_GRAPHICS"})
        {
            expectHiddenIn(programs, name);
            // The defaults have to be usable as soon as initialize returns, because nothing here
            // updates or flushes the engine first.
            EXPECT_EQ(programs.get(name)->getLoadState(), LOADED) << name;
        }
        for (const char* name : {"DX12_QUENVAR_DEFAULT_SHADER", "DX12_QUENVAR_COMPUTE_SHADER", "DX12_MIP_GENERATION_GRAPHICS"})
            expectHiddenIn(shaders, name);
        for (const char* name : {"DX12_QUENVAR_DEFAULT_CUBE_TEX", "DX12_QUENVAR_DEFAULT_2D_TEX"})
        {
            expectHiddenIn(TextureManager::getInstanceRef(), name);
            EXPECT_EQ(TextureManager::getInstanceRef().get(name)->getLoadState(), LOADED) << name;
        }
        expectHiddenIn(SamplerManager::getInstanceRef(), "DX12_QUENVAR_DEFAULT_SAMPLER");
        expectHiddenIn(BlendStateManager::getInstanceRef(), "DX12_DEFAULT_BLEND_STATE");
        expectHiddenIn(DepthStencilStateManager::getInstanceRef(), "DX12_DEFAULT_DEPTH_STENCIL_STATE");
        expectHiddenIn(RasterStateManager::getInstanceRef(), "DX12_DEFAULT_RASTER_STATE");
        expectHiddenIn(BufferManager::getInstanceRef(), "DX12_DEFAULT_SRV_BUFFER");
        expectHiddenIn(BufferManager::getInstanceRef(), "DX12_DEFAULT_UAV_BUFFER");
        // This device does not raytrace: no raytracing defaults.
        ASSERT_FALSE(renderer->getRendererSupportInfo().raytracingSupported);
        EXPECT_EQ(programs.get("DX12_QUENVAR_RAYGEN_MISS_PROGRAM"), nullptr);
        EXPECT_EQ(programs.get("QUENVAR_HIT_PROGRAM"), nullptr);
        EXPECT_EQ(shaders.get("QUENVAR_HIT_SHADER"), nullptr);

        // The mip generator's sampler clamps and filters linearly.
        auto* mipSampler = static_cast<Dx12Sampler*>(SamplerManager::getInstanceRef().get("DX12_MIP_GENERATION_SAMPLER"));
        ASSERT_NE(mipSampler, nullptr);
        EXPECT_TRUE(mipSampler->getHidden());
        const D3D12_SAMPLER_DESC& sampling = mipSampler->getDescription();
        // In Direct3D 12, 21 is D3D12_FILTER_MIN_MAG_MIP_LINEAR, and the address value 3 is
        // D3D12_TEXTURE_ADDRESS_MODE_CLAMP.
        EXPECT_EQ(sampling.Filter, 21);
        EXPECT_EQ(sampling.AddressU, 3);
        EXPECT_EQ(sampling.AddressV, 3);
        EXPECT_EQ(sampling.AddressW, 3);
        EXPECT_EQ(sampling.BorderColor[0] + sampling.BorderColor[1] + sampling.BorderColor[2] + sampling.BorderColor[3], 0.f);

        // The three default meshes: 36 zero bytes, one three-float position, in their topologies.
        const struct
        {
            const char* name;
            PRIMITIVE_TOPOLOGY topology;
        } meshes[] = {{"DX12_QUENVAR_DEFAULT_POINT_MESH", PRIMITIVE_TOPOLOGY_POINTLIST},
                      {"DX12_QUENVAR_DEFAULT_LINE_MESH", PRIMITIVE_TOPOLOGY_LINELIST},
                      {"DX12_QUENVAR_DEFAULT_TRI_MESH", PRIMITIVE_TOPOLOGY_TRIANGLELIST}};
        for (const auto& row : meshes)
        {
            expectHiddenIn(MeshManager::getInstanceRef(), row.name);
            Mesh* mesh = MeshManager::getInstanceRef().get(row.name);
            EXPECT_EQ(mesh->getTopology(), row.topology) << row.name;
            EXPECT_EQ(mesh->getLoadState(), LOADED) << row.name;
            ASSERT_EQ(mesh->getVertexBufferCount(), 1u) << row.name;
            const qvMemory::BufferView<unsigned char> bytes = mesh->getVertexBuffer(0);
            // Three vertices of one R32G32B32_FLOAT position: 3 * 12 = 36 bytes. That is enough
            // for one triangle, and the line and point meshes use the same data.
            ASSERT_EQ(bytes.getSize(), 36u) << row.name;
            EXPECT_TRUE(std::all_of(bytes.getData(), bytes.getData() + 36, [](unsigned char byte) { return byte == 0; })) << row.name;
            ASSERT_EQ(mesh->getInputLayout().getAttributeCount(), 1u);
            const MeshInputLayoutAttribute* position = mesh->getInputLayout().getAttribute(0);
            // The name comes with its own length, so the string is built from both and does not
            // count on a terminating zero.
            EXPECT_EQ(std::string(position->_name.getData(), position->_name.getSize()), "POSITION");
            EXPECT_EQ(position->_format, R32G32B32_FLOAT);
        }

        // The compute compositor: one node, one target operations, one compute pass with the compute shader.
        Compositor* compute = CompositorManager::getInstanceRef().get("DX12_QUENVAR_COMPUTE_COMPOSITOR");
        ASSERT_NE(compute, nullptr);
        EXPECT_TRUE(compute->getHidden());
        // The asserts go down the tree one level at a time, because each level is indexed with 0
        // right after its count is checked.
        ASSERT_EQ(compute->getNodeCount(), 1u);
        ASSERT_EQ(compute->getNode(0)->getOperationsCount(), 1u);
        TargetOperations* operations = compute->getNode(0)->getOperations(0);
        ASSERT_EQ(operations->getPassCount(), 1u);
        ASSERT_EQ(operations->getPass(0)->getType(), PASS_COMPUTE);
        // The cast relies on the type check just above. The pass must use the very shader object
        // registered under this name, not a copy.
        EXPECT_EQ(static_cast<ComputePass*>(operations->getPass(0))->getShader(), shaders.get("DX12_QUENVAR_COMPUTE_SHADER"));

        // The four default pipelines were built.
        for (DX12_DEFAULT_PSO slot : {DEFAULT_POINT_PSO, DEFAULT_LINE_PSO, DEFAULT_TRIANGLE_PSO, DEFAULT_COMPUTE_PSO})
            EXPECT_NE(Dx12PsoManager::getInstanceRef().getDefault(slot), nullptr) << slot;

        // Programs fill unbound slots from the defaults' own views.
        auto* flat = static_cast<Dx12Texture*>(TextureManager::getInstanceRef().get("DX12_QUENVAR_DEFAULT_2D_TEX"));
        auto* cube = static_cast<Dx12Texture*>(TextureManager::getInstanceRef().get("DX12_QUENVAR_DEFAULT_CUBE_TEX"));
        const Dx12ProgramDefaultViews& views = Dx12Program::defaultViews();
        // Each texture has its view at the start of its own CPU heap, so equal handles mean that
        // programs share the default texture's descriptor.
        EXPECT_EQ(views.texture2d.ptr, cpuHeapStart(flat->getViews().shaderResourceViewHeap).ptr);
        EXPECT_EQ(views.textureCube.ptr, cpuHeapStart(cube->getViews().shaderResourceViewHeap).ptr);
        // For the remaining kinds the test asks only that a descriptor was set. A zero handle
        // would be one that was never filled in.
        EXPECT_NE(views.constantBuffer.ptr, 0u);
        EXPECT_NE(views.sampler.ptr, 0u);
        EXPECT_NE(views.shaderResourceBuffer.ptr, 0u);
        EXPECT_NE(views.unorderedAccessBuffer.ptr, 0u);

        // New objects start from the defaults: a line strip from the line record, textures from the views of
        // their kind, a sampler from the default record.
        auto* strip = static_cast<Dx12Mesh*>(MeshManager::getInstanceRef().createOrRetrieve("strip"));
        strip->setTopology(PRIMITIVE_TOPOLOGY_LINESTRIP);
        // The topology is set before unload, so the mesh falls back on the default for its present
        // kind. A strip has no default of its own and takes the line list's.
        strip->unload();
        const auto* line = static_cast<Dx12Mesh*>(MeshManager::getInstanceRef().get("DX12_QUENVAR_DEFAULT_LINE_MESH"));
        ASSERT_EQ(strip->getVertexBufferViewCount(), 1u);
        // Equal GPU addresses show that the default vertex buffer is shared and not duplicated for
        // each mesh.
        EXPECT_EQ(strip->getVertexBufferViews()[0].BufferLocation, line->getVertexBufferViews()[0].BufferLocation);
        auto* unloaded = static_cast<Dx12Texture*>(TextureManager::getInstanceRef().createOrRetrieve("unloaded"));
        // This texture was never loaded or told its kind, so it stands on the flat default from
        // its creation.
        EXPECT_EQ(unloaded->getViews().resource, flat->getViews().resource);
        auto* unloadedCube = static_cast<Dx12Texture*>(TextureManager::getInstanceRef().createOrRetrieve("unloaded cube"));
        // The kind has to change before unload, which then picks the cube default instead of the
        // flat one.
        unloadedCube->prepareAsCubemap();
        unloadedCube->unload();
        EXPECT_EQ(unloadedCube->getViews().resource, cube->getViews().resource);
        auto* sampler = static_cast<Dx12Sampler*>(SamplerManager::getInstanceRef().createOrRetrieve("fresh"));
        // A new sampler points at the default's heap record itself, so creating one takes no new
        // descriptor.
        EXPECT_EQ(sampler->getHeapRecord(),
                  static_cast<Dx12Sampler*>(SamplerManager::getInstanceRef().get("DX12_QUENVAR_DEFAULT_SAMPLER"))->getHeapRecord());

        for (const char* name : {"QUENVAR_EMPTY_PROGRAM", "QUENVAR_POSITION_PROGRAM", "QUENVAR_NORMAL_PROGRAM", "QUENVAR_UV_PROGRAM",
                                 "QUENVAR_UV_NORMAL_PROGRAM"})
        {
            ASSERT_NE(programs.get(name), nullptr) << name;
            EXPECT_EQ(programs.get(name)->getLoadState(), LOADED) << name;
        }
    }

    TEST_F(Dx12StartupTest, AnOffscreenFrameRecyclesStepsAndSignalsAndAComputeLaunchRunsOnlyALoadedComputeProgram)
    {
        // A frame needs an active context. This one is 16 by 16 and is made by the test itself,
        // without an application window.
        RenderContextManager::getInstanceRef().activateContext(
            RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(16, 16, true, false)));
        Dx12CommandAllocatorPool& allocators = Dx12CommandAllocatorPool::getInstanceRef();
        // Starting up may have left allocators pending, so the next check counts from this number
        // instead of from zero.
        const size_t pending = allocators.getPendingCount();
        // Taken and given back at once without recording, to leave a pending entry that the frame
        // below has to release.
        allocators.releaseDeferred(allocators.acquire());
        ASSERT_EQ(allocators.getPendingCount(), pending + 1);
        // Handed back before the flush: released by the next frame's end.
        renderer->flushSystem();
        // Both counters are read after the flush, because the flush issues a signal of its own.
        // The frame is then measured as exactly one step of each.
        const uint64_t frames = renderer->getCurrentFrameCounter();
        const uint64_t signal = renderer->getCurrentFenceValue();
        Dx12ConstantBufferPool& constants = Dx12ConstantBufferPool::getInstanceRef();
        Dx12UploadPager<Dx12ConstantBufferKind>* pager = constants.getCurrentPager();
        MainSystem::getInstanceRef().frame(RenderContextManager::getInstanceRef().getActiveRenderContext());
        // Only the allocator the frame's own list gave back is still held, tagged after the flush.
        EXPECT_LE(allocators.getPendingCount(), 1u);
        // The first pending value can be looked at only if something is pending. It must be no
        // lower than the value read after the flush, or an older entry was kept.
        if (allocators.getPendingCount() != 0)
            EXPECT_GE(allocators.getFirstPendingValue(), signal);
        EXPECT_EQ(renderer->getCurrentFrameCounter(), frames + 1);
        EXPECT_EQ(renderer->getCurrentFenceValue(), signal + 1);
        // The frame's constant page is parked with the frame's value, another one taken.
        EXPECT_NE(constants.getCurrentPager(), pager);

        // Shaders a dispatch cannot run: nothing is recorded, signalled or taken.
        ShaderManager& shaders = ShaderManager::getInstanceRef();
        Shader* withoutProgram = shaders.createOrRetrieve("no program");
        // A local object, while the shader that is pointed at it belongs to the manager and lives
        // on. It is detached again further down, before this object is destroyed.
        StillLoadingComputeProgram loading;
        Shader* onLoading = shaders.createOrRetrieve("on loading");
        onLoading->setProgram(&loading);
        // A loaded shader with a graphics program, which tells a refusal by kind from a refusal by
        // load state.
        Shader* pipeline = shaders.get(ShaderManager::DEFAULT_POSITION_SHADER);
        ASSERT_NE(pipeline, nullptr);
        // An allocator taken or a signal issued for a refused launch would show up against these
        // two numbers.
        const size_t taken = allocators.getInUseCount();
        const uint64_t before = renderer->getCurrentFenceValue();
        // The null needs its cast so that the braced list has one element type.
        for (Shader* shader : {static_cast<Shader*>(nullptr), withoutProgram, onLoading, pipeline})
            EXPECT_FALSE(renderer->launchComputeShader(shader, 1, 1, 1));
        EXPECT_EQ(renderer->getCurrentFenceValue(), before);
        EXPECT_EQ(allocators.getInUseCount(), taken);
        // Removes the manager-owned shader's pointer to the local program before that goes out of
        // scope.
        onLoading->setProgram(nullptr);

        Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
        EXPECT_TRUE(renderer->launchComputeShader(shaders.get("DX12_QUENVAR_COMPUTE_SHADER"), 2, 1, 1));
        // Waited for: the signal after the dispatch is complete on return.
        EXPECT_GE(fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT)->GetCompletedValue(), renderer->getCurrentFenceValue() - 1);
        EXPECT_FALSE(log.contains("Could not create Compute PSO. Aborting.", "Dx12Pso"));
    }

    // Shut-down lines of the renderer, in order.
    std::vector<std::string> destroyingLines(const qvTestSupport::GraphicsLogCapture& log)
    {
        std::vector<std::string> lines;
        // Comparing rfind at position 0 with 0 is a test for the prefix. Other messages of the
        // renderer are dropped, so logging something else while stopping does not break the order
        // check.
        for (const std::string& line : log.messagesFrom("Dx12Renderer"))
            if (line.rfind("Destroying ", 0) == 0 || line == "Flushing system...")
                lines.push_back(line);
        return lines;
    }

    // Uses no fixture because it starts and stops the system itself, twice.
    TEST(Dx12ShutdownTest, TheServicesGoInTheirOrderTheDeviceLastAndASecondStartWorks)
    {
        // The flush stands first so that the queue has finished before the objects its commands
        // use are destroyed. The fence manager comes after the pools, the memory manager and the
        // resource engine. A service added to the shut-down has to be added here at its place.
        const std::vector<std::string> expected = {
            "Flushing system...", "Destroying Dx12RootSignatureManager...", "Destroying Dx12PsoManager...",
            "Destroying Dx12MipGenerator...", "Destroying Dx12RtvHeapPool...", "Destroying Dx12ShaderSrvHeapPool...",
            "Destroying Dx12SrvHeapPool...", "Destroying Dx12ShaderSamplerHeapPool...", "Destroying Dx12SamplerHeapPool...",
            "Destroying Dx12ConstantBufferPool...", "Destroying Dx12InstanceBufferPool...", "Destroying Dx12AllocatorPool...",
            "Destroying Dx12CommandListPool...", "Destroying Dx12MemoryManager...", "Destroying Dx12ResourceEngine...",
            "Destroying Dx12FenceManager...", "Destroying Dx12LayoutManager..."};
        // The second round shows that nothing left by the first, such as a kept singleton, stops a
        // new start or changes the order.
        for (int start = 0; start < 2; ++start)
        {
            qvTestSupport::GraphicsLogCapture log;
            ASSERT_TRUE(startDx12System(log)) << start;
            ID3D12Device* device = currentDx12Device();
            ASSERT_NE(device, nullptr);
            // Keeps the device alive past the shut-down so that its reference count can be read.
            // When the test then lets go, Release must return 0; a higher number means that some
            // object still holds the device.
            device->AddRef();
            // Drops the messages from the start, so that only the shut-down is compared.
            log.entries.clear();
            MainSystem::kill();
            EXPECT_EQ(destroyingLines(log), expected) << start;
            EXPECT_EQ(Dx12Renderer::getCurrent(), nullptr);
            // Asked through getInstanceIfExisting because getInstanceRef would make a new service
            // and hide that the old one was gone.
            EXPECT_EQ(Dx12ResourceEngine::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(Dx12MipGenerator::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(Dx12PsoManager::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(Dx12RootSignatureManager::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(Dx12CommandAllocatorPool::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(Dx12RtvHeapPool::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(Dx12ConstantBufferPool::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(Dx12FenceManager::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(Dx12LayoutManager::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(currentDx12Device(), nullptr);
            // The test's own reference is the last one.
            EXPECT_EQ(device->Release(), 0u) << start;
        }
    }

    TEST(Dx12AutomaticChoiceTest, ADeviceThatReadsZerosThroughTablesIsPassedOverForDirect3d11)
    {
        qvTestSupport::GraphicsLogCapture log;
        ASSERT_TRUE(startDx12System(log, AUTOMATIC));
        // The choice and the message are read before kill, since the renderer no longer exists
        // after it.
        const RENDERING_API chosen = MainSystem::getInstanceRef().getRenderer()->getRenderApi();
        const bool refused = log.contains("Dx12 shaders read zeros through descriptor tables on this device, so no texture could be "
                                          "sampled: the automatic choice passes over Dx12.",
                                          "GraphicSystem");
        MainSystem::kill();
        // The device under test decides the expected result. Where it binds constants as root
        // views, the automatic choice must log the refusal and take Direct3D 11; elsewhere it must
        // keep Direct3D 12 and log nothing of the kind.
        if (Dx12RootSignatureManager::getDeviceConstantBufferBinding() == Dx12ConstantBufferBinding::ROOT_VIEW)
        {
            EXPECT_TRUE(refused);
            EXPECT_EQ(chosen, D3D11);
        }
        else
        {
            EXPECT_FALSE(refused);
            EXPECT_EQ(chosen, D3D12);
        }
        // Nothing of the refused device stays.
        EXPECT_EQ(currentDx12Device(), nullptr);
        // Trying a device creates services before it is turned down, so both outcomes have to end
        // with none left.
        EXPECT_EQ(Dx12FenceManager::getInstanceIfExisting(), nullptr);
    }
}

namespace
{
    // A texture whose lower mips are generated from its uploaded top level, every texel of it the byte given.
    Dx12Texture* mippedTexture(const char* name, unsigned int size, unsigned int mips, bool cube, bool gamma, FORMAT format = R8G8B8A8_UNORM,
                               unsigned char value = 0x40)
    {
        // A name used twice in one test would return the texture made earlier, so the callers give
        // each its own.
        auto* texture = static_cast<Dx12Texture*>(TextureManager::getInstanceRef().createOrRetrieve(name));
        if (cube)
            texture->prepareAsCubemap();
        texture->setTextureFormat(format);
        texture->setGammaCorrected(gamma);
        texture->setWidth(size);
        texture->setHeight(size);
        texture->setMips(mips);
        texture->setGenerateMips(true);
        texture->setMightManuallyGenerateMip(true);
        // Four channels of 16 bits take 8 bytes. Any other format is counted as 4, so a caller
        // passing one of another size has to extend this.
        const unsigned int texelBytes = format == R16G16B16A16_FLOAT ? 8 : 4;
        std::vector<unsigned char> bytes(static_cast<size_t>(size) * size * texelBytes, value);
        // The bytes are gone when this function returns, while the load goes on until the engine
        // is flushed. The slice therefore has to be handed over as a copy.
        texture->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(bytes.data(), bytes.size()), 0, 0, 0);
        // Faces 1 to 5 are described relative to the slice just added, so one face of bytes serves
        // the whole cube.
        if (cube)
            for (int face = 1; face < 6; ++face)
                texture->addCpuDataSliceRelativeToLast(0, 0, 0);
        // Only starts the load. The upload and the mips are done when the caller drives the
        // resource engine, so the state has to be checked after that.
        texture->load();
        return texture;
    }

    TEST_F(Dx12StartupTest, TheMipGeneratorDrawsEachSliceDownTheChainThroughOnePipelinePerFormat)
    {
        Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
        Dx12MipGenerator& mips = Dx12MipGenerator::getInstanceRef();

        // Nothing queued: nothing recorded, nothing taken.
        const size_t allocatorsTaken = Dx12CommandAllocatorPool::getInstanceRef().getInUseCount();
        mips.processNextRequest();
        EXPECT_EQ(Dx12CommandAllocatorPool::getInstanceRef().getInUseCount(), allocatorsTaken);
        EXPECT_TRUE(mips.getLastRecording().draws.empty());

        // Nine levels run from 256 down to 1. The top is uploaded and the other eight are drawn,
        // with viewports from 128 to 1.
        Dx12Texture* flat = mippedTexture("flat", 256, 9, false, false);
        engine.flushRequests();
        EXPECT_EQ(flat->getLoadState(), LOADED);
        // A reference to the generator's own record, which each later generation overwrites. The
        // checks further down read new contents through the same name.
        const Dx12MipRecording& recording = mips.getLastRecording();
        ASSERT_EQ(recording.draws.size(), 8u);
        EXPECT_EQ(recording.heapPairs, 8u);
        EXPECT_EQ(recording.renderTargetFormat, static_cast<uint32_t>(R8G8B8A8_UNORM));
        EXPECT_EQ(recording.draws[0].viewportWidth, 128u);
        EXPECT_EQ(recording.draws[7].viewportWidth, 1u);
        // The level drawn from keeps its uploaded bytes.
        const MapResult top = flat->map(MapRequestDescriptor(MAP_READ, 0, 0));
        ASSERT_NE(top._data, nullptr);
        EXPECT_EQ(top._data[0], 0x40);
        // The last byte of the last texel in the first row: 255 texels of 4 bytes, plus 3.
        EXPECT_EQ(top._data[4 * 255 + 3], 0x40);
        flat->unmap(UnmapRequestDescriptor());

        // Six slices of four generated mips: 24 draws in one list, each giving its two heaps back.
        Dx12Texture* cube = mippedTexture("cube", 16, 5, true, false);
        engine.flushRequests();
        ASSERT_EQ(cube->getLoadState(), LOADED);
        // Read after the load, which has generated the mips once already. The explicit request
        // below must then add exactly 24 of each kind.
        const size_t views = Dx12ShaderSrvHeapPool::getInstanceRef().getPendingCount();
        const size_t samplers = Dx12ShaderSamplerHeapPool::getInstanceRef().getPendingCount();
        cube->generateMips(0);
        engine.flushRequests();
        EXPECT_EQ(recording.draws.size(), 24u);
        EXPECT_EQ(recording.heapPairs, 24u);
        EXPECT_EQ(Dx12ShaderSrvHeapPool::getInstanceRef().getPendingCount(), views + 24);
        EXPECT_EQ(Dx12ShaderSamplerHeapPool::getInstanceRef().getPendingCount(), samplers + 24);
        // The flat texture and the cube have the same format, so the second found the first one's
        // pipeline in the cache.
        EXPECT_EQ(mips.getCachedPsoCount(), 1u);

        // A cube map of six faces of CPU data asks for its mips at its load, as a flat texture does.
        auto* faces = static_cast<Dx12Texture*>(TextureManager::getInstanceRef().createOrRetrieve("sixFaces"));
        faces->prepareAsCubemap();
        faces->setTextureFormat(R8G8B8A8_UNORM);
        faces->setGammaCorrected(false);
        faces->setWidth(16);
        faces->setHeight(16);
        faces->setGenerateMips(true);
        // One full face at 4 bytes per texel. Unlike the helper's cubes, all six slices bring
        // their own data, and no mip count is set.
        std::vector<unsigned char> face(16 * 16 * 4, 0x40);
        for (int f = 0; f < 6; ++f)
            faces->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(face.data(), face.size()), 0, 0, 0);
        faces->load();
        engine.flushRequests();
        ASSERT_EQ(faces->getLoadState(), LOADED);
        // Four mips below 16 (8, 4, 2 and 1) for each of the six faces, without a call to
        // generateMips.
        EXPECT_EQ(recording.draws.size(), 24u);

        // Gamma-corrected: drawn through the sRGB format, a second cached pipeline.
        Dx12Texture* gamma = mippedTexture("gamma", 8, 4, false, true);
        engine.flushRequests();
        EXPECT_EQ(gamma->getLoadState(), LOADED);
        EXPECT_EQ(recording.renderTargetFormat, static_cast<uint32_t>(R8G8B8A8_UNORM_SRGB));
        EXPECT_EQ(mips.getCachedPsoCount(), 2u);
        // Asking twice must return the cached pipeline and not build another.
        EXPECT_EQ(mips.getPso(R8G8B8A8_UNORM_SRGB), mips.getPso(R8G8B8A8_UNORM_SRGB));

        // Again from mip 2 of the 256 texture: mip 3 is drawn at 32 and mip 4 at 16.
        flat->generateMips(2);
        engine.flushRequests();
        // Only the first two draws are looked at: mip 2 is 64 wide, so mip 3 is 32 and mip 4 is
        // 16.
        ASSERT_GE(recording.draws.size(), 2u);
        EXPECT_EQ(recording.draws[0].targetMip, 3u);
        EXPECT_EQ(recording.draws[0].viewportWidth, 32u);
        EXPECT_EQ(recording.draws[1].viewportHeight, 16u);
        EXPECT_FALSE(log.contains("Could not create PSO for mip map generation, beware.", "Dx12MipGenerator"));

        // Two textures whose uploads end together are generated one per call.
        Dx12Texture* first = mippedTexture("first", 8, 4, false, false);
        Dx12Texture* second = mippedTexture("second", 8, 4, false, false);
        // Moves the uploads on step by step, for up to about a second. A flush would also draw the
        // mips, and the queue could not be seen holding both requests.
        for (int pass = 0; pass < 200 && mips.getQueuedCount() < 2; ++pass)
        {
            engine.updateRequests();
            Sleep(5);
        }
        ASSERT_EQ(mips.getQueuedCount(), 2u);
        // One call handles one request, which the count falling from 2 to 1 and then to 0 shows.
        mips.processNextRequest();
        EXPECT_EQ(mips.getQueuedCount(), 1u);
        mips.processNextRequest();
        EXPECT_EQ(mips.getQueuedCount(), 0u);
        // The mips are recorded at this point, but the textures count as loaded only after the
        // engine has followed the work to its end.
        engine.flushRequests();
        EXPECT_EQ(first->getLoadState(), LOADED);
        EXPECT_EQ(second->getLoadState(), LOADED);
    }

    TEST_F(Dx12StartupTest, AMipRequestWaitsForTheGeneratorAndOneWithoutPipelineStillEndsItsTextureLoad)
    {
        Dx12ResourceEngine& engine = Dx12ResourceEngine::getInstanceRef();
        // A generator not initialised yet keeps the request.
        Dx12MipGenerator::kill();
        Dx12MipGenerator& waiting = Dx12MipGenerator::getInstanceRef();
        Dx12Texture* early = mippedTexture("early", 8, 4, false, false);
        // The flush has to return although the request cannot be served. Waiting for it here would
        // never end.
        engine.flushRequests();
        EXPECT_EQ(early->getLoadState(), LOADING);
        EXPECT_EQ(waiting.getQueuedCount(), 1u);
        waiting.initialize();
        engine.flushRequests();
        EXPECT_EQ(early->getLoadState(), LOADED);
        // A texture of 8 has three levels below the top: 4, 2 and 1.
        EXPECT_EQ(waiting.getLastRecording().draws.size(), 3u);

        // A format whose pipeline the device refuses: not drawn, logged, and the texture loaded all the same.
        dx12DeviceSeams().createGraphicsPipelineState = [](const D3D12_GRAPHICS_PIPELINE_STATE_DESC&, ComPtr<ID3D12PipelineState>&) {
            return E_FAIL;
        };
        // A format the new generator has not met, so it must try to create a pipeline. The
        // four-channel 8-bit one is cached by now and would not reach the hook.
        Dx12Texture* refused = mippedTexture("refused", 8, 4, false, false, R16G16B16A16_FLOAT);
        // Has to run while the hook is still set, because the pipeline is asked for when the
        // request is processed and not when the texture is made.
        engine.flushRequests();
        dx12DeviceSeams().createGraphicsPipelineState = nullptr;
        EXPECT_EQ(refused->getLoadState(), LOADED);
        EXPECT_TRUE(log.contains("Could not create PSO for mip map generation, beware.", "Dx12MipGenerator"));
        EXPECT_TRUE(log.contains("The mips of texture 'refused' are not generated: no pipeline could be made for its format. It keeps the "
                                 "mips it has.",
                                 "Dx12MipGenerator"));
        // The failed request leaves the queue. Kept there, it would be tried again and hold the
        // texture's load open.
        EXPECT_EQ(waiting.getQueuedCount(), 0u);
    }
}

namespace
{
    // A request that is not ready until told, and one that counts its calls.
    struct Dx12HeldRequest : Dx12ResourceEngineRequest
    {
        // Points at a flag of the test, which can then let the request through after it was
        // queued. The flag has to outlive the request.
        bool* ready;
        explicit Dx12HeldRequest(bool* flag) : ready(flag) {}
        REQUEST_RESULT afterDirectFence() override { return *ready ? REQUEST_DONE : REQUEST_NOT_READY; }
    };
    struct Dx12CountedRequest : Dx12ResourceEngineRequest
    {
        int* calls;
        explicit Dx12CountedRequest(int* counter) : calls(counter) {}
        REQUEST_RESULT afterDirectFence() override
        {
            // Counts through the test's pointer, so the number can still be read once the request
            // itself has been used up.
            ++*calls;
            return REQUEST_DONE;
        }
    };

    using Dx12ShutdownDrainTest = qvTestSupport::Dx12FreshEngineTest;

    TEST_F(Dx12ShutdownDrainTest, TheDrainStopsAtTheFirstRequestNotReadyAndADirectQueueReleaseKeepsNoReference)
    {
        bool ready = false;
        int calls = 0;
        // No signal in this test comes near this value, so the requests can run only because the
        // drain ignores whether their fence value was reached.
        engine->queueAfterDirectFence(UINT64_MAX, new Dx12HeldRequest(&ready));
        engine->queueAfterDirectFence(UINT64_MAX, new Dx12CountedRequest(&calls));
        engine->drainAfterDirectFence();
        // The counted request is ready, but it stands behind the held one. Running it first would
        // break the order in which the requests were queued.
        EXPECT_EQ(calls, 0);
        ready = true;
        // The held request was kept by the first drain, so this one starts with it again and then
        // reaches the counted one.
        engine->drainAfterDirectFence();
        EXPECT_EQ(calls, 1);

        // A plain pointer instead of a ComPtr, so that the test controls each reference itself.
        ID3D12Fence* fence = nullptr;
        ASSERT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);
        // The fence now has two references: one that the request takes over and one that stays
        // with the test.
        fence->AddRef();
        engine->queueOnDirect(new Dx12FreeDxResourceRequest(fence));
        engine->flushRequests();
        // Zero shows that the request let go of its reference during the flush and that no queue
        // or list kept another. This call also destroys the fence.
        EXPECT_EQ(fence->Release(), 0u);
    }
}
