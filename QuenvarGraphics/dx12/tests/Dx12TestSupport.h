#pragma once

// Starts the real Direct3D 12 renderer (Wine's, under Xvfb in CI) with its log captured, and gives the tests
// small tools to record, submit and read back GPU work independently of the back-end's own classes.

#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/portable/Dx12Descriptions.h>
#include <QuenvarMaths/Matrix.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvTestSupport
{
    // Direct3D 12 by name: left to automatic choice, a device whose shaders read zeros through descriptor
    // tables (Wine's) is passed over.
    inline qvGraphics::Configuration dx12Configuration()
    {
        qvGraphics::Configuration configuration;
        configuration.setWantedApi(qvGraphics::D3D12);
        return configuration;
    }

    class Dx12Test : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            renderer = std::make_unique<qvGraphics::dx12::Dx12Renderer>();
            ASSERT_TRUE(renderer->initialize(dx12Configuration()));
            device = qvGraphics::dx12::currentDx12Device();
            queue = qvGraphics::dx12::currentDirectQueue();
            ASSERT_NE(device, nullptr);
            ASSERT_NE(queue, nullptr);
        }

        void TearDown() override
        {
            if (renderer)
                renderer->shutdown();
            renderer.reset();
        }

        GraphicsLogCapture log;
        std::unique_ptr<qvGraphics::dx12::Dx12Renderer> renderer;
        ID3D12Device* device = nullptr;
        ID3D12CommandQueue* queue = nullptr;
    };

    // One renderer for a whole suite of probes, which need no fresh counters: a device start costs about a
    // second under Wine.
    class Dx12SharedDeviceTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_renderer = new qvGraphics::dx12::Dx12Renderer();
            if (!s_renderer->initialize(dx12Configuration()))
            {
                delete s_renderer;
                s_renderer = nullptr;
            }
        }

        static void TearDownTestSuite()
        {
            if (s_renderer != nullptr)
                s_renderer->shutdown();
            delete s_renderer;
            s_renderer = nullptr;
        }

        void SetUp() override
        {
            ASSERT_NE(s_renderer, nullptr);
            renderer = s_renderer;
            device = qvGraphics::dx12::currentDx12Device();
            queue = qvGraphics::dx12::currentDirectQueue();
        }

        static qvGraphics::dx12::Dx12Renderer* s_renderer;
        qvGraphics::dx12::Dx12Renderer* renderer = nullptr;
        ID3D12Device* device = nullptr;
        ID3D12CommandQueue* queue = nullptr;
    };

    // The shared device, with a new resource engine, new fences, new command pools and a new memory manager
    // for each test, so that the engine's copy values start at 0 again; everything queued is flushed at the end.
    class Dx12FreshEngineTest : public Dx12SharedDeviceTest
    {
    protected:
        static void killEngineAndItsParts();
        void SetUp() override;
        void TearDown() override;

        GraphicsLogCapture log;
        qvGraphics::dx12::Dx12ResourceEngine* engine = nullptr;
        ID3D12Fence* copyFence = nullptr;
        ID3D12Fence* directFence = nullptr;
    };

    // One command allocator and list of the direct type; submit closes the list, runs it on the queue, waits
    // for it through the fence given (or the renderer's flush) and reopens it.
    class Recording
    {
    public:
        explicit Recording(ID3D12Device* device);
        ID3D12GraphicsCommandList* list() const { return _list.Get(); }
        bool valid() const { return _list != nullptr; }
        // On the renderer's direct queue, waited for with flushSystem.
        void submit(qvGraphics::dx12::Dx12Renderer& renderer);
        // On any queue, waited for with a fence and event of its own.
        void submit(ID3D12CommandQueue* queue, ID3D12Fence* fence, uint64_t value, HANDLE event);

    private:
        qvGraphics::dx12::ComPtr<ID3D12CommandAllocator> _allocator;
        qvGraphics::dx12::ComPtr<ID3D12GraphicsCommandList> _list;
    };

    void transition(ID3D12GraphicsCommandList* list, ID3D12Resource* resource, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after,
                    D3D12_RESOURCE_BARRIER_FLAGS flags = D3D12_RESOURCE_BARRIER_FLAG_NONE);

    D3D12_HEAP_PROPERTIES heapOfType(D3D12_HEAP_TYPE type);
    D3D12_RESOURCE_DESC textureDescription(unsigned int width, unsigned int height, DXGI_FORMAT format, D3D12_RESOURCE_FLAGS flags);
    // A committed buffer of that heap type, in the heap type's required state.
    qvGraphics::dx12::ComPtr<ID3D12Resource> committedBuffer(ID3D12Device* device, D3D12_HEAP_TYPE type, uint64_t size);
    // A committed render target in the RENDER_TARGET state, with its view written into the heap's first slot.
    qvGraphics::dx12::ComPtr<ID3D12Resource> committedTarget(ID3D12Device* device, unsigned int width, unsigned int height,
                                                             DXGI_FORMAT format, ID3D12DescriptorHeap* rtvHeap);
    qvGraphics::dx12::ComPtr<ID3D12DescriptorHeap> descriptorHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, unsigned int count,
                                                                  bool shaderVisible = false);

    // The floats at an address of mapped memory, and a matrix's sixteen as the shaders' constant buffers hold them.
    std::vector<float> floatsAt(const void* address, size_t count);
    std::vector<float> floatsOf(const qvMaths::Matrix& matrix);

    // The bytes a mapped buffer holds.
    std::vector<unsigned char> mappedBytes(ID3D12Resource* buffer, size_t size);
    bool writeBytes(ID3D12Resource* uploadBuffer, const void* data, size_t size);
    // The first bytes of a default-heap buffer resting in COMMON, through a copy into a readback buffer made
    // here and submitted on the renderer's queue.
    std::vector<unsigned char> defaultBufferBytes(ID3D12Device* device, qvGraphics::dx12::Dx12Renderer& renderer, ID3D12Resource* buffer,
                                                  size_t size);

    // Records the copy of a 2-D texture's first subresource (in COPY_SOURCE) into a readback buffer made here,
    // submits it on the renderer's queue and returns the rows packed (element bytes × width per row); the
    // picture is saved as an artifact when it has four bytes per pixel and a name is given.
    std::vector<unsigned char> readTexture(ID3D12Device* device, Recording& recording, qvGraphics::dx12::Dx12Renderer& renderer,
                                           ID3D12Resource* texture, unsigned int elementBytes, const std::string& artifactName = "");

    // The bytecode of a text compiled with entry point main, or null with the compiler's answer in result.
    qvGraphics::dx12::ComPtr<ID3DBlob> compileStage(const std::string& text, const char* target, HRESULT* result = nullptr,
                                                    std::string* errors = nullptr);

    // A line of what the platform answered, in the test log, for what the tests do not assert.
    void probeNote(const std::string& line);
}
