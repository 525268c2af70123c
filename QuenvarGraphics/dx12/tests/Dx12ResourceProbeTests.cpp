// What this platform's Direct3D 12 does with memory, queues and copies, as the back-end relies on it: every
// probe checks the values read back from the device.
#include "Dx12TestSupport.h"

#include <cstring>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    constexpr uint64_t MiB = 1ull << 20;
    constexpr uint64_t heapSize = 64 * MiB;
    // A 64 MiB heap divides into sixteen slots of this size. D3D12 heaps align to 64 KiB or to 4
    // MiB, and 4 MiB is the one that also admits multisampled textures. The tests reuse the value
    // as a placement offset.
    constexpr uint64_t heapAlignment = 4 * MiB;

    // Returns null when creation fails, so callers assert on the result. The flags limit a heap to
    // one kind of resource, which devices of resource heap tier 1 require: buffers and targets
    // cannot share a heap there.
    ComPtr<ID3D12Heap> makeHeap(ID3D12Device* device, D3D12_HEAP_TYPE type, D3D12_HEAP_FLAGS flags)
    {
        D3D12_HEAP_DESC description = {};
        description.SizeInBytes = heapSize;
        description.Properties = heapOfType(type);
        description.Alignment = heapAlignment;
        description.Flags = flags;
        ComPtr<ID3D12Heap> heap;
        if (FAILED(device->CreateHeap(&description, IID_PPV_ARGS(heap.GetAddressOf()))))
            heap.Reset();
        return heap;
    }

    // The offset must be a multiple of the resource's own placement alignment, and the description
    // must suit the heap's flags. Failure gives null. The clear value stays null for buffers,
    // which may not have one; for targets, null only means no preferred clear colour.
    ComPtr<ID3D12Resource> placed(ID3D12Device* device, ID3D12Heap* heap, uint64_t offset, const D3D12_RESOURCE_DESC& description,
                                  D3D12_RESOURCE_STATES state, const D3D12_CLEAR_VALUE* clear = nullptr)
    {
        ComPtr<ID3D12Resource> resource;
        if (FAILED(device->CreatePlacedResource(heap, offset, &description, state, clear, IID_PPV_ARGS(resource.GetAddressOf()))))
            resource.Reset();
        return resource;
    }

    using Dx12ResourceProbeTest = Dx12SharedDeviceTest;

    TEST_F(Dx12ResourceProbeTest, HeapsOf64MiBAt4MiBAlignmentHoldPlacedBuffersThatKeepTheirBytes)
    {
        struct HeapKind
        {
            const char* what;
            D3D12_HEAP_TYPE type;
            D3D12_HEAP_FLAGS flags;
        };
        const HeapKind kinds[] = {
            {"default buffers", D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS},
            {"render and depth targets", D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES},
            {"readback", D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS},
        };
        // Each heap lives for one turn of the loop. Its description is read back from the heap
        // object, so a size or alignment changed by the runtime would show.
        for (const HeapKind& kind : kinds)
        {
            SCOPED_TRACE(kind.what);
            ComPtr<ID3D12Heap> heap = makeHeap(device, kind.type, kind.flags);
            ASSERT_NE(heap, nullptr);
            const D3D12_HEAP_DESC description = descriptionOf(heap.Get());
            EXPECT_EQ(description.SizeInBytes, heapSize);
            EXPECT_EQ(description.Alignment, heapAlignment);
            EXPECT_EQ(description.Properties.Type, kind.type);
        }

        // Upload → placed default buffer at 4 MiB → placed readback buffer at 8 MiB: the bytes come back.
        ComPtr<ID3D12Heap> buffers = makeHeap(device, D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS);
        ComPtr<ID3D12Heap> readbacks = makeHeap(device, D3D12_HEAP_TYPE_READBACK, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS);
        constexpr size_t size = 4096;
        // Non-zero offsets prove that placement inside the heap works, not just at its start. Both
        // buffers begin as copy destinations, and a readback buffer has to stay in that state.
        ComPtr<ID3D12Resource> middle = placed(device, buffers.Get(), 4 * MiB, bufferDescriptionOf(size), D3D12_RESOURCE_STATE_COPY_DEST);
        ComPtr<ID3D12Resource> readback = placed(device, readbacks.Get(), 8 * MiB, bufferDescriptionOf(size), D3D12_RESOURCE_STATE_COPY_DEST);
        ComPtr<ID3D12Resource> upload = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, size);
        ASSERT_NE(middle, nullptr);
        ASSERT_NE(readback, nullptr);
        std::vector<unsigned char> bytes(size);
        // The multiplier is odd, so all 256 byte values occur before the pattern repeats: index 0
        // gives 3, 1 gives 10, 36 gives 255, and 37 gives 262, stored as 6. Shifted or missing
        // bytes therefore show up.
        for (size_t index = 0; index < size; ++index)
            bytes[index] = static_cast<unsigned char>(index * 7 + 3);
        ASSERT_TRUE(writeBytes(upload.Get(), bytes.data(), size));
        Recording recording(device);
        ASSERT_TRUE(recording.valid());
        recording.list()->CopyBufferRegion(middle.Get(), 0, upload.Get(), 0, size);
        // Makes the first copy finish before the second reads its result. The upload and readback
        // buffers need no barrier, as their heap types fix their states.
        transition(recording.list(), middle.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
        recording.list()->CopyBufferRegion(readback.Get(), 0, middle.Get(), 0, size);
        // The mapped read below relies on the copies being complete once this returns.
        recording.submit(*renderer);
        EXPECT_EQ(mappedBytes(readback.Get(), size), bytes);
    }

    TEST_F(Dx12ResourceProbeTest, APlacedTargetClearedBetweenSplitBarriersAfterADiscardReadsBackItsColour)
    {
        ComPtr<ID3D12Heap> targets = makeHeap(device, D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_ALLOW_ONLY_RT_DS_TEXTURES);
        ASSERT_NE(targets, nullptr);
        const D3D12_RESOURCE_DESC colourDescription =
            textureDescription(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
        // Colour sits at offset 0 and depth at 4 MiB, so colour must need no more than 4 MiB or
        // the two would overlap.
        EXPECT_LE(allocationInfoOf(device, colourDescription).SizeInBytes, heapAlignment);
        ComPtr<ID3D12Resource> colour = placed(device, targets.Get(), 0, colourDescription, D3D12_RESOURCE_STATE_RENDER_TARGET);
        const D3D12_RESOURCE_DESC depthDescription =
            textureDescription(16, 16, DXGI_FORMAT_D32_FLOAT, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
        ComPtr<ID3D12Resource> depth = placed(device, targets.Get(), heapAlignment, depthDescription, D3D12_RESOURCE_STATE_DEPTH_WRITE);
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(depth, nullptr);

        ComPtr<ID3D12DescriptorHeap> rtv = descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1);
        ComPtr<ID3D12DescriptorHeap> dsv = descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1);
        // With a null description the view takes its format and dimensions from the resource,
        // which works because both formats are fully typed.
        device->CreateRenderTargetView(colour.Get(), nullptr, cpuHeapStart(rtv.Get()));
        device->CreateDepthStencilView(depth.Get(), nullptr, cpuHeapStart(dsv.Get()));

        Recording recording(device);
        ID3D12GraphicsCommandList* list = recording.list();
        // Placed targets have undefined contents, and D3D12 wants them initialised by a discard,
        // clear or copy before other use. A discard needs the render target or depth write state,
        // which is the state each was created in, so no barrier precedes these. The null region
        // means the whole resource.
        list->DiscardResource(colour.Get(), nullptr);
        list->DiscardResource(depth.Get(), nullptr);
        const float clear[4] = {0.25f, 0.5f, 0.75f, 1.f};
        list->ClearRenderTargetView(cpuHeapStart(rtv.Get()), clear, 0, nullptr);
        list->ClearDepthStencilView(cpuHeapStart(dsv.Get()), D3D12_CLEAR_FLAG_DEPTH, 0.5f, 0, 0, nullptr);
        // First half of a split barrier: the transition may start here and must be complete at the
        // matching end. Colour must not be used in between, so only the depth transition is
        // recorded there.
        transition(list, colour.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE,
                   D3D12_RESOURCE_BARRIER_FLAG_BEGIN_ONLY);
        transition(list, depth.Get(), D3D12_RESOURCE_STATE_DEPTH_WRITE, D3D12_RESOURCE_STATE_COPY_SOURCE);
        // The end half must repeat the same before and after states as the begin half. Only after
        // it may colour be copied from.
        transition(list, colour.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE,
                   D3D12_RESOURCE_BARRIER_FLAG_END_ONLY);

        const std::vector<unsigned char> pixels = readTexture(device, recording, *renderer, colour.Get(), 4, "dx12_placed_clear");
        // 1024 bytes means tightly packed rows. D3D12 aligns buffer rows to 256 bytes in texture
        // copies, so each 64-byte row is padded on the way and the padding must be gone here. The
        // loop below also depends on this size.
        ASSERT_EQ(pixels.size(), 16u * 16u * 4u);
        // The clear colour scaled by 255 and rounded: 63.75 becomes 64, 127.5 becomes 128, 191.25
        // becomes 191, and 1 becomes 255.
        const unsigned char expected[4] = {64, 128, 191, 255};
        // Stops at the first wrong pixel instead of reporting up to 256 of them. The message turns
        // a byte offset into a pixel number: offset 20 is pixel 5.
        for (size_t at = 0; at < pixels.size(); at += 4)
            ASSERT_EQ(std::vector<unsigned char>(pixels.begin() + at, pixels.begin() + at + 4), std::vector<unsigned char>(expected, expected + 4))
                << "pixel " << at / 4;

        const std::vector<unsigned char> depths = readTexture(device, recording, *renderer, depth.Get(), 4);
        ASSERT_EQ(depths.size(), 16u * 16u * 4u);
        float first = 0.f;
        // Copying the bytes avoids reading a float through a byte pointer. Exact comparison is
        // fine because 0.5 has an exact float representation; only the first texel is compared.
        std::memcpy(&first, depths.data(), sizeof(first));
        EXPECT_EQ(first, 0.5f);
    }

    TEST_F(Dx12ResourceProbeTest, ASecondDirectQueueRunsItsOwnCopiesWaitedForWithAFenceAndEvent)
    {
        // All zeros describes a direct queue of normal priority.
        const D3D12_COMMAND_QUEUE_DESC description = {};
        ComPtr<ID3D12CommandQueue> second;
        ASSERT_EQ(device->CreateCommandQueue(&description, IID_PPV_ARGS(second.GetAddressOf())), S_OK);
        EXPECT_NE(second.Get(), queue);
        ComPtr<ID3D12Fence> fence;
        ASSERT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(fence.GetAddressOf())), S_OK);
        // Auto-reset and initially unsignalled, so a wait on it can only be released by a signal
        // that comes later. The fence likewise starts at 0, below the 7 awaited.
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(event, nullptr);

        constexpr size_t size = 256;
        ComPtr<ID3D12Resource> upload = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, size);
        ComPtr<ID3D12Resource> readback = committedBuffer(device, D3D12_HEAP_TYPE_READBACK, size);
        std::vector<unsigned char> bytes(size);
        // Runs from 255 down to 0 without repeating a value, as the size is exactly 256.
        for (size_t index = 0; index < size; ++index)
            bytes[index] = static_cast<unsigned char>(255 - index);
        ASSERT_TRUE(writeBytes(upload.Get(), bytes.data(), size));
        Recording recording(device);
        recording.list()->CopyBufferRegion(readback.Get(), 0, upload.Get(), 0, size);
        recording.submit(second.Get(), fence.Get(), 7, event);
        EXPECT_EQ(fence->GetCompletedValue(), 7u);
        EXPECT_EQ(mappedBytes(readback.Get(), size), bytes);
        CloseHandle(event);
    }

    // A plain window of its own class, destroyed with the holder.
    class ProbeWindow
    {
    public:
        // The window is created without the visible style, so it does not appear on screen. If
        // creation fails the handle is null, which the test asserts on.
        ProbeWindow()
        {
            WNDCLASSW windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"QvDx12ProbeWindow";
            RegisterClassW(&windowClass);
            handle = CreateWindowExW(0, L"QvDx12ProbeWindow", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                     windowClass.hInstance, nullptr);
        }
        // The window has to go first: a class cannot be unregistered while a window of it exists.
        ~ProbeWindow()
        {
            if (handle != nullptr)
                DestroyWindow(handle);
            UnregisterClassW(L"QvDx12ProbeWindow", GetModuleHandleW(nullptr));
        }
        HWND handle = nullptr;
    };

    TEST_F(Dx12ResourceProbeTest, AFlipDiscardSwapChainOfThreeBuffersHasAnImmediateLatencyWaitResizesAndHoldsItsClear)
    {
        // Declared before the swap chain so that it is destroyed after it.
        ProbeWindow window;
        ASSERT_NE(window.handle, nullptr);
        ComPtr<IDXGIFactory4> factory;
        ASSERT_EQ(createDxgiFactory(0, IID_PPV_ARGS(factory.GetAddressOf())), S_OK);
        DXGI_SWAP_CHAIN_DESC1 description = {};
        description.Width = 32;
        description.Height = 32;
        description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        description.SampleDesc.Count = 1;
        description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        // The flip model needs at least two buffers and does not accept multisampled ones, hence
        // the sample count of 1.
        description.BufferCount = 3;
        description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        description.Flags = DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT;
        ComPtr<IDXGISwapChain1> chain1;
        // For Direct3D 12 the first argument is the command queue, not the device.
        ASSERT_EQ(factory->CreateSwapChainForHwnd(queue, window.handle, &description, nullptr, nullptr, chain1.GetAddressOf()), S_OK);
        ComPtr<IDXGISwapChain3> chain;
        ASSERT_EQ(chain1.As(&chain), S_OK);
        HANDLE latency = chain->GetFrameLatencyWaitableObject();
        ASSERT_NE(latency, nullptr);
        // Nothing has been presented yet, so the wait should end at once. The 500 ms limit is
        // generous against the coarse tick count, and the unsigned subtraction stays right if the
        // counter wraps.
        const DWORD start = GetTickCount();
        EXPECT_EQ(WaitForSingleObjectEx(latency, 1000, TRUE), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_LT(GetTickCount() - start, 500u);

        ComPtr<ID3D12DescriptorHeap> rtv = descriptorHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1);
        Recording recording(device);
        {
            // This scope releases the buffer references before ResizeBuffers, which fails while
            // any are held.
            ComPtr<ID3D12Resource> buffers[3];
            for (UINT index = 0; index < 3; ++index)
                ASSERT_EQ(chain->GetBuffer(index, IID_PPV_ARGS(buffers[index].GetAddressOf())), S_OK) << index;
            ID3D12Resource* back = buffers[chain->GetCurrentBackBufferIndex()].Get();
            device->CreateRenderTargetView(back, nullptr, cpuHeapStart(rtv.Get()));
            transition(recording.list(), back, D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
            const float clear[4] = {1.f, 0.f, 0.5f, 1.f};
            recording.list()->ClearRenderTargetView(cpuHeapStart(rtv.Get()), clear, 0, nullptr);
            transition(recording.list(), back, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
            const std::vector<unsigned char> pixels = readTexture(device, recording, *renderer, back, 4, "dx12_swap_chain_clear");
            ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
            // The extra parentheses keep the commas in the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(std::vector<unsigned char>(pixels.begin(), pixels.begin() + 4), (std::vector<unsigned char>{255, 0, 128, 255}));
            // A buffer must be back in the present state, with that barrier submitted, before
            // Present is called.
            transition(recording.list(), back, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PRESENT);
            recording.submit(*renderer);
            EXPECT_EQ(chain->Present(0, 0), S_OK);
            renderer->flushSystem();
        }
        // The unknown format keeps the current one. The waitable flag must be passed again, since
        // a resize may not add or remove it. Unequal sides would reveal swapped dimensions.
        ASSERT_EQ(chain->ResizeBuffers(3, 48, 40, DXGI_FORMAT_UNKNOWN, DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT), S_OK);
        DXGI_SWAP_CHAIN_DESC1 resized = {};
        ASSERT_EQ(chain->GetDesc1(&resized), S_OK);
        EXPECT_EQ(resized.Width, 48u);
        EXPECT_EQ(resized.Height, 40u);
        EXPECT_EQ(resized.BufferCount, 3u);
        ComPtr<ID3D12Resource> after;
        ASSERT_EQ(chain->GetBuffer(0, IID_PPV_ARGS(after.GetAddressOf())), S_OK);
        EXPECT_EQ(descriptionOf(after.Get()).Width, 48u);
        // The application owns the waitable handle and must close it.
        CloseHandle(latency);
    }
}
