/*
 * Gives D3D12 tests a fresh set of engine singletons per test, a small command recorder, and
 * helpers that create resources, move bytes to and from the GPU and compile shaders. A typical
 * path records work into a Recording, submits it, blocks until the GPU is done, then maps a
 * readback buffer and compares plain byte vectors. The resource creators and read helpers report
 * failure with a null pointer or an empty vector, so callers check results before use. The
 * singletons are process-wide state, which is why the fixture destroys them both before and after
 * a test.
 */
#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>

#include <testSupport/ArtifactImages.h>

#include <cstdio>
#include <cstring>

using qvGraphics::dx12::ComPtr;

namespace qvTestSupport
{
    qvGraphics::dx12::Dx12Renderer* Dx12SharedDeviceTest::s_renderer = nullptr;

    void Dx12FreshEngineTest::killEngineAndItsParts()
    {
        using namespace qvGraphics::dx12;
        // The engine goes first and the fence manager last. Both callers flush the renderer
        // beforehand, so submitted GPU work is finished when these objects go away.
        Dx12ResourceEngine::kill();
        Dx12CommandListPool::kill();
        Dx12CommandAllocatorPool::kill();
        Dx12MemoryManager::kill();
        Dx12FenceManager::kill();
    }

    void Dx12FreshEngineTest::SetUp()
    {
        using namespace qvGraphics::dx12;
        Dx12SharedDeviceTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would run on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        renderer->flushSystem();
        killEngineAndItsParts();
        // Fetched only after the kill: an engine reference or fence pointer taken earlier would
        // belong to the destroyed instances.
        engine = &Dx12ResourceEngine::getInstanceRef();
        Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
        copyFence = fences.getFence(Dx12FenceManager::COPY_QUEUE_SLOT);
        directFence = fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
        ASSERT_NE(copyFence, nullptr);
        ASSERT_NE(directFence, nullptr);
    }

    void Dx12FreshEngineTest::TearDown()
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the renderer may never
        // have been set.
        if (renderer == nullptr)
            return;
        // Pending engine requests are flushed before the renderer, and both before the kill, while
        // the objects they use still exist.
        qvGraphics::dx12::Dx12ResourceEngine::getInstanceRef().flushRequests();
        renderer->flushSystem();
        killEngineAndItsParts();
    }

    Recording::Recording(ID3D12Device* device)
    {
        // A new command list is already open, so recording can start at once. If either creation
        // fails, _list ends up empty; the || also skips creating a list without an allocator.
        if (FAILED(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(_allocator.GetAddressOf()))) ||
            FAILED(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, _allocator.Get(), nullptr, IID_PPV_ARGS(_list.GetAddressOf()))))
            _list.Reset();
    }

    // Runs what was recorded, blocks through the renderer's flush, then reopens the list so the
    // same Recording can be used again.
    void Recording::submit(qvGraphics::dx12::Dx12Renderer& renderer)
    {
        _list->Close();
        ID3D12CommandList* lists[] = {_list.Get()};
        qvGraphics::dx12::currentDirectQueue()->ExecuteCommandLists(1, lists);
        renderer.flushSystem();
        // An allocator may only be reset once the GPU has finished the commands stored in it, so
        // this has to follow the flush.
        _allocator->Reset();
        _list->Reset(_allocator.Get(), nullptr);
    }

    // Variant for a caller's own queue and fence. The value must be above what the fence has
    // already reached: with the fence at 3, pass 4, because passing 3 would skip the wait and
    // reset the allocator too early.
    void Recording::submit(ID3D12CommandQueue* queue, ID3D12Fence* fence, uint64_t value, HANDLE event)
    {
        _list->Close();
        ID3D12CommandList* lists[] = {_list.Get()};
        queue->ExecuteCommandLists(1, lists);
        queue->Signal(fence, value);
        if (fence->GetCompletedValue() < value)
        {
            fence->SetEventOnCompletion(value, event);
            WaitForSingleObject(event, 5000);
        }
        _allocator->Reset();
        _list->Reset(_allocator.Get(), nullptr);
    }

    // The flags go through unchanged, so a split barrier takes two calls, begin-only then
    // end-only, with the same before and after states.
    void transition(ID3D12GraphicsCommandList* list, ID3D12Resource* resource, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after,
                    D3D12_RESOURCE_BARRIER_FLAGS flags)
    {
        D3D12_RESOURCE_BARRIER barrier = {};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Flags = flags;
        barrier.Transition.pResource = resource;
        barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
        barrier.Transition.StateBefore = before;
        barrier.Transition.StateAfter = after;
        list->ResourceBarrier(1, &barrier);
    }

    // The zeroed fields mean unknown page property and memory pool, which D3D12 demands for the
    // upload, default and readback types. A custom heap would need them filled in.
    D3D12_HEAP_PROPERTIES heapOfType(D3D12_HEAP_TYPE type)
    {
        D3D12_HEAP_PROPERTIES properties = {};
        properties.Type = type;
        return properties;
    }

    // One mip, one slice, one sample. The zeroed layout leaves the texel arrangement to the
    // driver, so contents must be read through a copy, as readTexture does.
    D3D12_RESOURCE_DESC textureDescription(unsigned int width, unsigned int height, DXGI_FORMAT format, D3D12_RESOURCE_FLAGS flags)
    {
        D3D12_RESOURCE_DESC description = {};
        description.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        description.Width = width;
        description.Height = height;
        description.DepthOrArraySize = 1;
        description.MipLevels = 1;
        description.Format = format;
        description.SampleDesc.Count = 1;
        description.Flags = flags;
        return description;
    }

    ComPtr<ID3D12Resource> committedBuffer(ID3D12Device* device, D3D12_HEAP_TYPE type, uint64_t size)
    {
        const D3D12_HEAP_PROPERTIES heap = heapOfType(type);
        const D3D12_RESOURCE_DESC description = qvGraphics::dx12::bufferDescriptionOf(size);
        // D3D12 fixes the starting state for two heap types: generic read for upload and copy
        // destination for readback. Other types start in the common state, which
        // defaultBufferBytes expects.
        const D3D12_RESOURCE_STATES state = type == D3D12_HEAP_TYPE_UPLOAD     ? D3D12_RESOURCE_STATE_GENERIC_READ
                                            : type == D3D12_HEAP_TYPE_READBACK ? D3D12_RESOURCE_STATE_COPY_DEST
                                                                               : D3D12_RESOURCE_STATE_COMMON;
        ComPtr<ID3D12Resource> buffer;
        if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description, state, nullptr, IID_PPV_ARGS(buffer.GetAddressOf()))))
            buffer.Reset();
        return buffer;
    }

    // The target starts in the render target state, and its view overwrites the first descriptor
    // of rtvHeap. A caller must transition it before copying from it.
    ComPtr<ID3D12Resource> committedTarget(ID3D12Device* device, unsigned int width, unsigned int height, DXGI_FORMAT format,
                                           ID3D12DescriptorHeap* rtvHeap)
    {
        const D3D12_HEAP_PROPERTIES heap = heapOfType(D3D12_HEAP_TYPE_DEFAULT);
        const D3D12_RESOURCE_DESC description = textureDescription(width, height, format, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
        ComPtr<ID3D12Resource> target;
        if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description, D3D12_RESOURCE_STATE_RENDER_TARGET, nullptr,
                                                   IID_PPV_ARGS(target.GetAddressOf()))))
            return nullptr;
        device->CreateRenderTargetView(target.Get(), nullptr, qvGraphics::dx12::cpuHeapStart(rtvHeap));
        return target;
    }

    // Only CBV/SRV/UAV and sampler heaps can be shader visible; pass false for render target and
    // depth heaps.
    ComPtr<ID3D12DescriptorHeap> descriptorHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, unsigned int count, bool shaderVisible)
    {
        D3D12_DESCRIPTOR_HEAP_DESC description = {};
        description.Type = type;
        description.NumDescriptors = count;
        description.Flags = shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
        ComPtr<ID3D12DescriptorHeap> heap;
        if (FAILED(device->CreateDescriptorHeap(&description, IID_PPV_ARGS(heap.GetAddressOf()))))
            heap.Reset();
        return heap;
    }

    // Copying bytes puts no alignment demand on the address, but count * 4 bytes must be readable
    // there: a count of 3 reads 12 bytes.
    std::vector<float> floatsAt(const void* address, size_t count)
    {
        std::vector<float> values(count);
        std::memcpy(values.data(), address, count * sizeof(float));
        return values;
    }

    std::vector<float> floatsOf(const qvMaths::Matrix& matrix) { return floatsAt(&matrix.m[0][0], 16); }

    std::vector<unsigned char> mappedBytes(ID3D12Resource* buffer, size_t size)
    {
        void* data = nullptr;
        // The range names the bytes the CPU will read. The empty range given to Unmap below says
        // that the CPU wrote nothing.
        const D3D12_RANGE read = {0, size};
        if (buffer == nullptr || FAILED(buffer->Map(0, &read, &data)))
            return {};
        std::vector<unsigned char> bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        const D3D12_RANGE written = {0, 0};
        buffer->Unmap(0, &written);
        return bytes;
    }

    bool writeBytes(ID3D12Resource* uploadBuffer, const void* bytes, size_t size)
    {
        void* data = nullptr;
        // An empty read range, since the CPU only writes here. The null range at Unmap then marks
        // the whole buffer as possibly written.
        const D3D12_RANGE none = {0, 0};
        if (uploadBuffer == nullptr || FAILED(uploadBuffer->Map(0, &none, &data)))
            return false;
        std::memcpy(data, bytes, size);
        uploadBuffer->Unmap(0, nullptr);
        return true;
    }

    // Default heap memory cannot be mapped, so the bytes go through a readback buffer. The source
    // must be in the common state on entry and is put back into it; submit waits, so the map sees
    // the finished copy.
    std::vector<unsigned char> defaultBufferBytes(ID3D12Device* device, qvGraphics::dx12::Dx12Renderer& renderer, ID3D12Resource* buffer,
                                                  size_t size)
    {
        ComPtr<ID3D12Resource> target = committedBuffer(device, D3D12_HEAP_TYPE_READBACK, size);
        Recording recording(device);
        if (!recording.valid() || !target)
            return {};
        transition(recording.list(), buffer, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_SOURCE);
        recording.list()->CopyBufferRegion(target.Get(), 0, buffer, 0, size);
        transition(recording.list(), buffer, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_COMMON);
        recording.submit(renderer);
        return mappedBytes(target.Get(), size);
    }

    // Adds the copy to the caller's open recording and submits it together with anything recorded
    // before. No barrier is issued, so the texture must already be in a state that allows copying
    // from it. Only subresource 0 is read.
    std::vector<unsigned char> readTexture(ID3D12Device* device, Recording& recording, qvGraphics::dx12::Dx12Renderer& renderer,
                                           ID3D12Resource* texture, unsigned int elementBytes, const std::string& artifactName)
    {
        const D3D12_RESOURCE_DESC description = qvGraphics::dx12::descriptionOf(texture);
        D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
        UINT64 total = 0;
        // Row pitch is rounded up to 256 bytes, but the total leaves out padding after the last
        // row. A 100 x 10 texture with 4-byte texels has 400-byte rows, a pitch of 512 and a total
        // of 9 * 512 + 400 = 5008.
        device->GetCopyableFootprints(&description, 0, 1, 0, &footprint, nullptr, nullptr, &total);
        ComPtr<ID3D12Resource> readback = committedBuffer(device, D3D12_HEAP_TYPE_READBACK, total);
        if (!readback)
            return {};
        D3D12_TEXTURE_COPY_LOCATION destination = {};
        destination.pResource = readback.Get();
        destination.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        destination.PlacedFootprint = footprint;
        D3D12_TEXTURE_COPY_LOCATION source = {};
        source.pResource = texture;
        source.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        source.SubresourceIndex = 0;
        recording.list()->CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
        recording.submit(renderer);

        const std::vector<unsigned char> mapped = mappedBytes(readback.Get(), static_cast<size_t>(total));
        const size_t width = static_cast<size_t>(description.Width);
        // elementBytes must match the texture's format, as nothing here derives it.
        const size_t rowBytes = width * elementBytes;
        std::vector<unsigned char> rows;
        if (mapped.empty())
            return rows;
        for (unsigned int row = 0; row < description.Height; ++row)
        {
            // Steps by the padded pitch but keeps only rowBytes, so the result is tightly packed:
            // 4000 bytes in the 100 x 10 case.
            const unsigned char* start = mapped.data() + footprint.Offset + static_cast<size_t>(row) * footprint.Footprint.RowPitch;
            rows.insert(rows.end(), start, start + rowBytes);
        }
        if (!artifactName.empty() && elementBytes == 4)
            saveArtifact(artifactName, rows.data(), static_cast<unsigned int>(width), description.Height);
        return rows;
    }

    // The entry point must be called main. Both result and errors may be null when the caller does
    // not need them.
    ComPtr<ID3DBlob> compileStage(const std::string& text, const char* target, HRESULT* result, std::string* errors)
    {
        ComPtr<ID3DBlob> code;
        ComPtr<ID3DBlob> messages;
        const HRESULT answer = qvGraphics::dx12::compileHlsl(text.data(), text.size(), "probe", nullptr, "main", target, 0,
                                                            code.GetAddressOf(), messages.GetAddressOf());
        if (result != nullptr)
            *result = answer;
        // The compiler's text is not terminated: read by its size.
        if (errors != nullptr)
            *errors = messages ? std::string(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize()) : std::string();
        // Failure is signalled by a null blob, even if the compiler handed one back. The messages
        // were copied out above, so they reach the caller on success as well.
        if (FAILED(answer))
            code.Reset();
        return code;
    }

    void probeNote(const std::string& line)
    {
        std::printf("[ probe    ] %s\n", line.c_str());
        // Flushed at once so the line is out even if the test crashes right afterwards.
        std::fflush(stdout);
    }
}
