/*
 * Checks the start, the reported device properties, the object factory and the shutdown of the
 * Dx12 renderer, mostly by comparing getters and captured log lines with what the device itself
 * answers. The start test builds its own log capture and renderer, while the TEST_F cases take
 * renderer, device, queue and log from a shared fixture. The fence manager, the pools and the
 * memory manager are singletons that end with the renderer's shutdown, so the shutdown test fills
 * them first and then counts the references left. The last two tests need no renderer and look up
 * platform entry points by library and name.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/core/Profiling.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>
#include <QuenvarGraphics/dx12/portable/Dx12ProfilingHelper.h>
#include <QuenvarGraphics/dx12/portable/Dx12Viewport.h>

#include <memory>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    // Gives an empty string for a null adapter or a failed GetDesc1, so the caller can build its
    // expected text without a check of its own.
    std::string descriptionOfAdapter(IDXGIAdapter4* adapter)
    {
        DXGI_ADAPTER_DESC1 description;
        if (adapter == nullptr || FAILED(adapter->GetDesc1(&description)))
            return std::string();
        // A description holds at most 128 UTF-16 units, and one unit takes at most 3 bytes in
        // UTF-8, so 384 bytes are enough and 512 leave room.
        char text[512] = {};
        // The length of -1 converts up to and including the terminating zero, so the result can be
        // returned as a C string.
        WideCharToMultiByte(CP_UTF8, 0, description.Description, -1, text, sizeof(text), nullptr, nullptr);
        return text;
    }

    TEST(Dx12RendererStartTest, InitializeLogsTheAdapterChoiceAndTheDeviceInOrder)
    {
        // The capture has to exist before the renderer, or the lines written during the start
        // would be lost to the comparison below.
        qvTestSupport::GraphicsLogCapture log;
        Dx12Renderer renderer;
        // Construction alone makes the renderer the current one: both getters are asked before
        // initialize has run.
        EXPECT_EQ(Dx12Renderer::getCurrent(), &renderer);
        EXPECT_EQ(renderer.getRenderApi(), D3D12);
        ASSERT_TRUE(renderer.initialize(qvTestSupport::dx12Configuration()));
        ASSERT_NE(renderer.getActiveAdapter(), nullptr);
        const std::string adapter = descriptionOfAdapter(renderer.getActiveAdapter());
        DXGI_ADAPTER_DESC1 description;
        ASSERT_EQ(renderer.getActiveAdapter()->GetDesc1(&description), S_OK);
        // Shifting right by 20 turns bytes into MiB: 4294967296 bytes give 4096. The result is
        // only noted, since it differs from machine to machine.
        qvTestSupport::probeNote(std::string("adapter: ") + ((description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) ? "software" : "hardware") +
                                 ", " + std::to_string(description.DedicatedVideoMemory >> 20) + " MiB dedicated");

        // One hardware adapter with one output, as this platform has it; the interfaces line lists what
        // the device answers for.
        std::string interfaces = "Device interfaces supported : ID3D12Device";
        // The expected line is built from the interfaces the renderer kept, so the test holds on
        // devices of different age. With only device1 and device2 set, the line ends in ",
        // ID3D12Device1, ID3D12Device2".
        const Dx12DeviceState& state = dx12DeviceState();
        // The order here is the order of the names in the log line, and index 0 stands for
        // ID3D12Device1, hence the index + 1 below.
        const void* later[] = {state.device1.Get(), state.device2.Get(), state.device3.Get(), state.device4.Get(), state.device5.Get(),
                               state.device6.Get()};
        for (int index = 0; index < 6; ++index)
            if (later[index] != nullptr)
                interfaces += ", ID3D12Device" + std::to_string(index + 1);
        // The whole list is compared, so a missing, additional or reordered line of this log
        // source fails the test. Only the last entry has two forms, chosen by how the device's
        // constant buffers are bound.
        const std::vector<std::string> expected = {"Looking for Dx12 compatible adapters :",
                                                   "  - " + adapter + " (1 outputs found)",
                                                   "Trying device creation on adapter '" + adapter + "'... Success.",
                                                   interfaces,
                                                   "Chosen adapter : " + adapter,
                                                   "Dx12 Device created with a max feature level of 11_0.",
                                                   Dx12RootSignatureManager::getDeviceConstantBufferBinding() == Dx12ConstantBufferBinding::ROOT_VIEW
                                                       ? std::string("The device reads zeros through descriptor tables: constant "
                                                                     "buffers are bound as root constant-buffer views.")
                                                       : std::string("The device reads constant buffers through descriptor tables.")};
        EXPECT_EQ(log.messagesFrom("Dx12Renderer"), expected);
        qvTestSupport::probeNote(interfaces);
        EXPECT_TRUE(renderer.shutdown());
    }

    using Dx12RendererTest = qvTestSupport::Dx12Test;

    // Descriptor increments belong to the device and driver, so they are compared with the
    // device's own answers and not with fixed numbers.
    TEST_F(Dx12RendererTest, DescriptorSizesAreTheDevicesAndTheBufferedFramesThree)
    {
        EXPECT_EQ(renderer->getCbvSrvUavDescriptorSize(), device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV));
        EXPECT_EQ(renderer->getSamplerDescriptorSize(), device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER));
        EXPECT_EQ(renderer->getRtvDescriptorSize(), device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV));
        EXPECT_EQ(renderer->getDsvDescriptorSize(), device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_DSV));
        // The comparisons above would also hold if both sides were zero, and a zero increment
        // would make all handles computed from it point at the first descriptor.
        EXPECT_NE(renderer->getCbvSrvUavDescriptorSize(), 0u);
        EXPECT_NE(renderer->getRtvDescriptorSize(), 0u);
        qvTestSupport::probeNote("descriptor increments: CBV/SRV/UAV " + std::to_string(renderer->getCbvSrvUavDescriptorSize()) + ", sampler " +
                                 std::to_string(renderer->getSamplerDescriptorSize()) + ", RTV " + std::to_string(renderer->getRtvDescriptorSize()) +
                                 ", DSV " + std::to_string(renderer->getDsvDescriptorSize()) + "; tearing " +
                                 (renderer->getTearingSupport() ? "supported" : "not supported"));
        // The fixture has started the renderer but finished no frame, so the counter still stands
        // at its first value.
        EXPECT_EQ(renderer->getBufferedFrameNumber(), 3u);
        EXPECT_EQ(renderer->getCurrentFrameCounter(), 0u);
    }

    TEST_F(Dx12RendererTest, SupportInfoSaysWhatTheDeviceSaysOfRaytracing)
    {
        // The structure starts zeroed, which equals the tier for no raytracing, and the call has
        // to succeed before its content counts as the device's answer.
        D3D12_FEATURE_DATA_D3D12_OPTIONS5 options = {};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options, sizeof(options)), S_OK);
        EXPECT_EQ(renderer->getRendererSupportInfo().raytracingSupported, options.RaytracingTier != D3D12_RAYTRACING_TIER_NOT_SUPPORTED);
        // This platform has no raytracing.
        EXPECT_FALSE(renderer->getRendererSupportInfo().raytracingSupported);
    }

    // Takes one reference of its own to each object, shuts the renderer down and then lets go: a
    // count of zero proves that nothing else still held the object.
    TEST_F(Dx12RendererTest, ShutdownReleasesTheLastReferenceOfTheDeviceQueueAndAdapter)
    {
        // Fences and upload pages hold the device too: some are made first, so that shutdown must release them.
        ASSERT_NE(Dx12FenceManager::getInstanceRef().getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT), nullptr);
        ASSERT_NE(Dx12ConstantBufferPool::getInstanceRef().getCurrentPager()->allocate(256).cpuAddress, nullptr);
        Dx12ConstantBufferPool::getInstanceRef().nextFrame(0, 1);
        // So do the engine's queue, the pools' objects and the memory manager's heaps.
        Dx12ResourceEngine::getInstanceRef().flushRequests();
        ASSERT_NE(Dx12ShaderSrvHeapPool::getInstanceRef().acquire(4), nullptr);
        // This heap is acquired and handed straight back for a deferred release, so shutdown meets
        // a heap waiting in the pool as well as the one above that is still in use.
        Dx12ShaderSamplerHeapPool::getInstanceRef().releaseDeferred(Dx12ShaderSamplerHeapPool::getInstanceRef().acquire(2));
        ASSERT_NE(Dx12CommandListPool::getInstanceRef().acquire(), nullptr);
        ASSERT_NE(Dx12MemoryManager::getInstanceRef().allocateDefaultHeapMemory(ALLOCATION_BUFFER, 256, 65536).heap, nullptr);
        // These references keep the three objects alive past the shutdown. The count can reach
        // zero only if the fixture's device and queue hold no reference themselves.
        ComPtr<ID3D12Device> keptDevice = device;
        ComPtr<ID3D12CommandQueue> keptQueue = queue;
        ComPtr<IDXGIAdapter4> keptAdapter = renderer->getActiveAdapter();
        // Drops the lines of the start and of the preparations, so that the exact list below
        // covers the shutdown alone.
        log.entries.clear();
        EXPECT_TRUE(renderer->shutdown());
        // Pins the order of destruction: the heap, buffer and command pools go first, then the
        // memory manager, the resource engine and the fence manager, with the layout manager last.
        EXPECT_EQ(log.messagesFrom("Dx12Renderer"),
                  (std::vector<std::string>{"Destroying Dx12RtvHeapPool...", "Destroying Dx12ShaderSrvHeapPool...",
                                            "Destroying Dx12SrvHeapPool...", "Destroying Dx12ShaderSamplerHeapPool...",
                                            "Destroying Dx12SamplerHeapPool...", "Destroying Dx12ConstantBufferPool...",
                                            "Destroying Dx12InstanceBufferPool...", "Destroying Dx12AllocatorPool...",
                                            "Destroying Dx12CommandListPool...", "Destroying Dx12MemoryManager...",
                                            "Destroying Dx12ResourceEngine...", "Destroying Dx12FenceManager...",
                                            "Destroying Dx12LayoutManager..."}));
        // getInstanceIfExisting is used for these checks because getInstanceRef would create a
        // missing instance and hide the answer.
        EXPECT_EQ(Dx12FenceManager::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(Dx12ConstantBufferPool::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(Dx12ResourceEngine::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(Dx12MemoryManager::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(Dx12CommandAllocatorPool::getInstanceIfExisting(), nullptr);
        EXPECT_EQ(currentDx12Device(), nullptr);
        EXPECT_EQ(currentDirectQueue(), nullptr);
        EXPECT_EQ(renderer->getActiveAdapter(), nullptr);
        // Reset returns the count left after the release. The queue goes before the device because
        // a queue holds a reference to its device; the other way round the device's count would
        // not be zero.
        EXPECT_EQ(keptQueue.Reset(), 0u);
        EXPECT_EQ(keptDevice.Reset(), 0u);
        EXPECT_EQ(keptAdapter.Reset(), 0u);
        // The current pointer is cleared by the renderer's destruction, which is why it is checked
        // only after this reset.
        renderer.reset();
        EXPECT_EQ(Dx12Renderer::getCurrent(), nullptr);
    }

    TEST_F(Dx12RendererTest, StreamOutputIsRefusedAndSaysWhy)
    {
        // Null pointers are enough here: the refusal must come before any argument is used.
        EXPECT_FALSE(renderer->launchGeometryShaderStream(nullptr, nullptr, nullptr, nullptr, false, false));
        EXPECT_TRUE(log.contains("The Dx12 back-end has no stream output: the geometry shader stream is not launched.", "Dx12Renderer"));
    }

    TEST_F(Dx12RendererTest, FactoryMakesTheViewportAndTheInertProfilingHelper)
    {
        // The factory returns a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr. The casts below prove that the concrete type is the Dx12 one.
        std::unique_ptr<Viewport> viewport(renderer->getDataAllocator()->createViewport());
        auto* dx12Viewport = dynamic_cast<Dx12Viewport*>(viewport.get());
        ASSERT_NE(dx12Viewport, nullptr);
        EXPECT_EQ(dx12Viewport->getWidth(), 1024.f);
        EXPECT_EQ(dx12Viewport->getMaxDepth(), 1.f);
        // A new viewport has its default size and depth range but does not count as changed.
        EXPECT_FALSE(dx12Viewport->getDirtyViewport());
        std::unique_ptr<ProfilingHelper> helper(renderer->getDataAllocator()->createProfilingHelper());
        EXPECT_NE(dynamic_cast<Dx12ProfilingHelper*>(helper.get()), nullptr);
    }

    TEST_F(Dx12RendererTest, FactoryMakesUnloadedBuffersAndDefaultSamplersThatPointAtTheDefaultRecord)
    {
        std::unique_ptr<Buffer> buffer(renderer->getDataAllocator()->createBuffer());
        auto* dx12Buffer = dynamic_cast<Dx12Buffer*>(buffer.get());
        ASSERT_NE(dx12Buffer, nullptr);
        // Creating a buffer allocates nothing on the device: it has no resource until it is
        // loaded.
        EXPECT_EQ(dx12Buffer->getLoadState(), UNLOADED);
        EXPECT_EQ(dx12Buffer->getResource(), nullptr);

        std::unique_ptr<Sampler> before(renderer->getDataAllocator()->createSampler());
        auto* dx12Before = dynamic_cast<Dx12Sampler*>(before.get());
        ASSERT_NE(dx12Before, nullptr);
        // The filter is compared as a number, so a renumbering of the values shows up here too.
        EXPECT_EQ(static_cast<unsigned int>(dx12Before->getFilter()), 21u);
        EXPECT_EQ(dx12Before->getMaxAnisotropy(), 4u);
        EXPECT_EQ(dx12Before->getHeapRecord(), nullptr);

        const Dx12SamplerHeapRecord defaults;
        // The default record is static state shared by samplers, and the pointer refers to a local
        // of this test.
        Dx12Sampler::setDefaultHeapRecord(&defaults);
        std::unique_ptr<Sampler> after(renderer->getDataAllocator()->createSampler());
        // Cleared before the local record goes out of scope. It also shows that a sampler takes
        // the pointer when it is made: the one above still has the record although the default is
        // null again.
        Dx12Sampler::setDefaultHeapRecord(nullptr);
        EXPECT_EQ(dynamic_cast<Dx12Sampler*>(after.get())->getHeapRecord(), &defaults);
    }

    TEST(Dx12PlatformBindingTest, AMissingLibraryOrEntryPointIsNullWithOneLineNamingIt)
    {
        qvTestSupport::GraphicsLogCapture log;
        // The library is missing here, while in the next call it loads but lacks the entry. Each
        // case has its own wording in the log.
        EXPECT_EQ(bindPlatformEntry("qvNoSuchLibrary.dll", "AnyEntry"), nullptr);
        EXPECT_EQ(bindPlatformEntry("d3d12.dll", "qvNoSuchEntry"), nullptr);
        // The successful lookup must add no line, which the exact list below checks as well.
        EXPECT_NE(bindPlatformEntry("d3d12.dll", "D3D12CreateDevice"), nullptr);
        const std::vector<std::string> expected = {"Could not load qvNoSuchLibrary.dll: AnyEntry is unavailable.",
                                                   "Could not find qvNoSuchEntry in d3d12.dll."};
        EXPECT_EQ(log.messagesFrom("Dx12Api"), expected);
    }

    TEST(Dx12PlatformBindingTest, TheShaderCompilerOfRaytracingLibrariesAnswersNoInterfaceWhereItIsMissing)
    {
        const HMODULE present = LoadLibraryA("dxcompiler.dll");
        qvTestSupport::probeNote(std::string("dxcompiler.dll ") + (present != nullptr ? "present" : "absent"));
        // The expected answer holds only where the library cannot be loaded, so the test is
        // skipped on machines that have it.
        if (present != nullptr)
            GTEST_SKIP() << "dxcompiler.dll exists here";
        void* instance = nullptr;
        // Which class is asked for makes no difference: without the library none can be created.
        const GUID anyClass = {0x73e22d93, 0xe6ce, 0x47f3, {0xb5, 0xbf, 0xf0, 0x66, 0x4f, 0x39, 0xc1, 0xb0}};
        EXPECT_EQ(createDxcInstance(anyClass, __uuidof(IUnknown), &instance), E_NOINTERFACE);
        // The output pointer must still be null after the failure, so a caller that tests only the
        // pointer sees no object.
        EXPECT_EQ(instance, nullptr);
    }
}
