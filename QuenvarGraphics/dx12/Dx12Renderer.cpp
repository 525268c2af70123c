/*
 * Starts, serves and stops the Direct3D 12 back-end. initialize picks an adapter, fills the device
 * state the back-end shares with the device, its newer interfaces and the direct queue, probes how
 * constant buffers can be bound and makes the default resources; postGraphicSystemInit adds the
 * compute, pipeline and raytracing defaults. At the end prepareForRelease finishes pending loads,
 * and shutdown destroys the services in a fixed order before it lets the device go. In between,
 * one counter numbers the signals put on the direct queue, and flushSystem uses it to wait until
 * the GPU has caught up.
 */
#include <QuenvarGraphics/dx12/Dx12Renderer.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarGraphics/dx12/Dx12CommandAllocatorPool.h>
#include <QuenvarGraphics/dx12/Dx12ConstantBufferProbe.h>
#include <QuenvarGraphics/dx12/Dx12DataAllocator.h>
#include <QuenvarGraphics/dx12/Dx12DescriptorHeapPool.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx11/Dx11BuiltInShaders.h>
#include <QuenvarGraphics/dx12/Dx12BuiltInShaders.h>
#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12FenceManager.h>
#include <QuenvarGraphics/dx12/Dx12MemoryManager.h>
#include <QuenvarGraphics/dx12/Dx12MipGenerator.h>
#include <QuenvarGraphics/dx12/Dx12Pso.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingState.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12UploadBufferPool.h>
#include <QuenvarGraphics/dx12/portable/Dx12AdapterChoice.h>
#include <QuenvarGraphics/dx12/portable/Dx12LayoutManager.h>

#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Set by the constructor and not owned. The destructor clears it only while it still
            // points at the renderer being destroyed, so destroying an older renderer leaves a
            // newer one current.
            Dx12Renderer* s_current = nullptr;

            void logDx12Renderer(const std::string& message)
            {
                LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), "Dx12Renderer");
            }

            std::string utf8Of(const WCHAR* text)
            {
                // A length of -1 makes the size include the terminating zero: "GPU" gives 4, the
                // string is made 4 long, filled, then cut to 3. A size of 1 is an empty text and 0
                // a failed conversion; both return an empty string.
                const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
                if (size <= 1)
                    return std::string();
                std::string result(static_cast<size_t>(size), '\0');
                WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
                result.resize(static_cast<size_t>(size - 1));
                return result;
            }

            // The adapters DXGI lists that have the interface the renderer keeps; the others are left out
            // unlogged.
            void listAdapters(IDXGIFactory6* factory, std::vector<ComPtr<IDXGIAdapter4>>& adapters, std::vector<Dx12AdapterRecord>& records)
            {
                // DXGI has no call for the number of adapters: the index goes up until it answers
                // DXGI_ERROR_NOT_FOUND.
                for (UINT index = 0;; ++index)
                {
                    ComPtr<IDXGIAdapter1> adapter;
                    if (factory->EnumAdapters1(index, adapter.GetAddressOf()) == DXGI_ERROR_NOT_FOUND)
                        break;
                    ComPtr<IDXGIAdapter4> adapter4;
                    DXGI_ADAPTER_DESC1 description;
                    // Leaves before either vector is touched, so a skipped adapter leaves no gap
                    // in one of them.
                    if (!adapter || FAILED(adapter.As(&adapter4)) || FAILED(adapter4->GetDesc1(&description)))
                        continue;
                    unsigned int outputs = 0;
                    // Counts by asking for outputs 0, 1, 2 and so on until one is refused: with
                    // two monitors attached, index 2 fails and the count is 2. Each round releases
                    // the output of the round before.
                    for (ComPtr<IDXGIOutput> output; SUCCEEDED(adapter4->EnumOutputs(outputs, output.ReleaseAndGetAddressOf()));)
                        ++outputs;
                    // The record and the adapter are pushed together, so records[i] always
                    // describes adapters[i]. initialize relies on this when it uses the chosen
                    // index on both.
                    records.push_back({utf8Of(description.Description), static_cast<uint64_t>(description.DedicatedVideoMemory),
                                       (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0, outputs});
                    adapters.push_back(adapter4);
                }
            }

            // Queries one newer device interface. When the device has it, held keeps it and its
            // name joins the log line; otherwise held is left null, which is how later code sees
            // that the feature is missing.
            template <class Interface>
            void askFor(ID3D12Device* device, ComPtr<Interface>& held, const char* name, std::string& line)
            {
                if (SUCCEEDED(device->QueryInterface(IID_PPV_ARGS(held.ReleaseAndGetAddressOf()))))
                    line += std::string(", ") + name;
                else
                    held.Reset();
            }

            // Every object a pool holds back is free to go once the GPU is idle.
            template <class Pool>
            void killPool()
            {
                // Looks the pool up without creating it, so one that was never used is not made
                // just to be flushed. The flush does not wait for the GPU: the caller must have
                // done so.
                if (Pool* pool = Pool::getInstanceIfExisting())
                    pool->flushPendingReleases();
                Pool::kill();
            }

            // Wraps a plain kill in a function of the type the shutdown table stores, so that
            // services without held-back releases can stand beside the pools.
            template <class Service>
            void killService()
            {
                Service::kill();
            }

            // The back-end's services in the order they go: the pools before the memory their objects live in,
            // the engine and the fences after everything that queues or waits on them.
            struct Dx12ServiceShutdown
            {
                const char* line;
                void (*destroy)();
            };
            // shutdown runs this from top to bottom, so a new service has to be placed by what it
            // depends on, not just appended. The entries with killPool expect an idle GPU.
            const Dx12ServiceShutdown dx12ServiceShutdowns[] = {
                {"Destroying Dx12RtvHeapPool...", killPool<Dx12RtvHeapPool>},
                {"Destroying Dx12ShaderSrvHeapPool...", killPool<Dx12ShaderSrvHeapPool>},
                {"Destroying Dx12SrvHeapPool...", killPool<Dx12SrvHeapPool>},
                {"Destroying Dx12ShaderSamplerHeapPool...", killPool<Dx12ShaderSamplerHeapPool>},
                {"Destroying Dx12SamplerHeapPool...", killPool<Dx12SamplerHeapPool>},
                {"Destroying Dx12ConstantBufferPool...", killPool<Dx12ConstantBufferPool>},
                {"Destroying Dx12InstanceBufferPool...", killPool<Dx12InstanceBufferPool>},
                {"Destroying Dx12AllocatorPool...", killPool<Dx12CommandAllocatorPool>},
                {"Destroying Dx12CommandListPool...", killService<Dx12CommandListPool>},
                {"Destroying Dx12MemoryManager...", killService<Dx12MemoryManager>},
                {"Destroying Dx12ResourceEngine...", killService<Dx12ResourceEngine>},
                {"Destroying Dx12FenceManager...", killService<Dx12FenceManager>},
                {"Destroying Dx12LayoutManager...", killService<Dx12LayoutManager>},
            };

            void logMaximumFeatureLevel(ID3D12Device* device)
            {
                static const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_12_1, D3D_FEATURE_LEVEL_12_0, D3D_FEATURE_LEVEL_11_1,
                                                           D3D_FEATURE_LEVEL_11_0};
                D3D12_FEATURE_DATA_FEATURE_LEVELS query = {};
                // Must equal the number of entries in levels, as the runtime reads that many from
                // the array.
                query.NumFeatureLevels = 4;
                query.pFeatureLevelsRequested = levels;
                query.MaxSupportedFeatureLevel = D3D_FEATURE_LEVEL_11_0;
                if (FAILED(device->CheckFeatureSupport(D3D12_FEATURE_FEATURE_LEVELS, &query, sizeof(query))))
                {
                    logDx12Renderer("Error while querying max feature level of created device.");
                    return;
                }
                // The answer is the highest of the levels listed above, so a device that goes
                // beyond 12_1 is still logged as 12_1. The name starts as the lowest level, which
                // therefore needs no case of its own.
                const char* name = "11_0";
                switch (query.MaxSupportedFeatureLevel)
                {
                case D3D_FEATURE_LEVEL_11_1: name = "11_1"; break;
                case D3D_FEATURE_LEVEL_12_0: name = "12_0"; break;
                case D3D_FEATURE_LEVEL_12_1: name = "12_1"; break;
                default: break;
                }
                logDx12Renderer(std::string("Dx12 Device created with a max feature level of ") + name + ".");
            }
        }

        Dx12Renderer::Dx12Renderer()
        {
            _renderApi = D3D12;
            // Made here and deleted in the destructor. initialize compares this pointer with the
            // current data allocator to find out whether the main system runs this renderer.
            _dataAllocator = new Dx12DataAllocator();
            s_current = this;
        }

        Dx12Renderer::~Dx12Renderer()
        {
            delete _dataAllocator;
            _dataAllocator = nullptr;
            if (s_current == this)
                s_current = nullptr;
        }

        Dx12Renderer* Dx12Renderer::getCurrent() { return s_current; }

        bool Dx12Renderer::initialize(const Configuration& configuration)
        {
            ComPtr<IDXGIFactory6> factory;
            if (FAILED(createDxgiFactory(0, IID_PPV_ARGS(factory.GetAddressOf()))))
            {
                logDx12Renderer("Error when creating DXGI factory. Aborting.");
                return false;
            }

            std::vector<ComPtr<IDXGIAdapter4>> adapters;
            std::vector<Dx12AdapterRecord> records;
            listAdapters(factory.Get(), adapters, records);
            ComPtr<ID3D12Device> device;
            // The chooser hands back indices into records, which fit adapters as well. Each try
            // asks for feature level 11_0 as the minimum and first releases the device a previous
            // try may have left in the variable.
            const int chosen = chooseDx12Adapter(records, [&](size_t index) {
                return SUCCEEDED(createDevice(adapters[index].Get(), D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(device.ReleaseAndGetAddressOf())));
            });
            if (chosen < 0)
                return false;
            _activeAdapter = adapters[static_cast<size_t>(chosen)];

            // Filled before anything below runs, since the rest of the back-end reaches the device
            // through this shared state and not through the renderer.
            Dx12DeviceState& state = dx12DeviceState();
            state.device = device;
            std::string interfaces = "Device interfaces supported : ID3D12Device";
            // None of these is required: a missing one stays null and the start goes on.
            // _raytracingDevice, for one, tests device6 before it asks about raytracing.
            askFor(device.Get(), state.device1, "ID3D12Device1", interfaces);
            askFor(device.Get(), state.device2, "ID3D12Device2", interfaces);
            askFor(device.Get(), state.device3, "ID3D12Device3", interfaces);
            askFor(device.Get(), state.device4, "ID3D12Device4", interfaces);
            askFor(device.Get(), state.device5, "ID3D12Device5", interfaces);
            askFor(device.Get(), state.device6, "ID3D12Device6", interfaces);
            logDx12Renderer(interfaces);
            logDx12Renderer("Chosen adapter : " + records[static_cast<size_t>(chosen)].description);
            logMaximumFeatureLevel(device.Get());

            // All zeros describes a direct queue of normal priority on the default node, which
            // takes graphics, compute and copy work.
            const D3D12_COMMAND_QUEUE_DESC queueDescription = {};
            if (FAILED(device->CreateCommandQueue(&queueDescription, IID_PPV_ARGS(state.directQueue.ReleaseAndGetAddressOf()))))
            {
                state.directQueue.Reset();
                logDx12Renderer("Dx12 Direct Command Queue creation failure...");
                return false;
            }

            // The distance between two descriptors in a heap depends on the device and the heap
            // type, so it is asked for once here instead of being assumed.
            _cbvSrvUavDescriptorSize = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
            _samplerDescriptorSize = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
            _rtvDescriptorSize = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
            _dsvDescriptorSize = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_DSV);

            // Decided once, before any program asks for a root signature.
            const Dx12ConstantBufferBinding constantBuffers = probeConstantBufferBinding(device.Get(), state.directQueue.Get());
            Dx12RootSignatureManager::setDeviceConstantBufferBinding(constantBuffers);
            logDx12Renderer(constantBuffers == Dx12ConstantBufferBinding::DESCRIPTOR_TABLE
                                ? "The device reads constant buffers through descriptor tables."
                                : "The device reads zeros through descriptor tables: constant buffers are bound as "
                                  "root constant-buffer views.");
            // Textures and samplers reach shaders only through tables: a device that reads zeros there draws no
            // texture, which an automatic choice must not settle for; asked for by name, it still starts.
            if (constantBuffers != Dx12ConstantBufferBinding::DESCRIPTOR_TABLE && configuration.getWantedApi() != D3D12)
            {
                LogManager::getInstanceRef().log("Dx12 shaders read zeros through descriptor tables on this device, so no texture "
                                                 "could be sampled: the automatic choice passes over Dx12.",
                                                 "GraphicSystem");
                // The shared state already holds the device and its queue; they are dropped here
                // so that nothing of this device stays alive once the choice has moved on.
                _releaseDevice();
                return false;
            }

            BOOL tearing = FALSE;
            // Two conditions: the runtime must know the query, and its answer must be true. An
            // older runtime fails the call and counts as having no tearing support.
            _tearingSupport = SUCCEEDED(factory->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &tearing, sizeof(tearing))) && tearing;

            // The defaults live in the core managers, which make objects through the current data allocator:
            // a renderer started outside the main system (a device probe) has none to make them with.
            const bool managed = getCurrentDataAllocator() == _dataAllocator;
            if (managed)
            {
                _initDefaultShaders();
                _initDefaultTex();
                _initDefaultSampler();
                _initDefaultMesh();
                _initDefaultStates();
                _initDefaultConstantBuffer();
                _initDefaultSrvBuffer();
                _initDefaultUavBuffer();
            }
            // Says once whether raytraced queues and passes will do anything on this device.
            Dx12RaytracingState::createDefault();
            Dx12MipGenerator::getInstanceRef().initialize();
            // Completes the defaults' uploads; a device probe queued nothing and keeps its first signal values.
            if (managed)
                Dx12ResourceEngine::getInstanceRef().flushRequests();
            return true;
        }

        bool Dx12Renderer::initiateBuiltInShaders()
        {
            // Three of the five built-in shaders are shared with the Dx11 back-end; the position
            // and the UV-normal shader have versions of their own here.
            dx11::initBuiltInEmptyShader();
            initBuiltInPositionShader();
            dx11::initBuiltInNormalShader();
            dx11::initBuiltInUvShader();
            initBuiltInUvNormalShader();
            return true;
        }

        bool Dx12Renderer::_raytracingDevice() const
        {
            // A device without ID3D12Device6 counts as unable to raytrace, whatever tier it would
            // report.
            ID3D12Device6* device = dx12DeviceState().device6.Get();
            if (device == nullptr)
                return false;
            D3D12_FEATURE_DATA_D3D12_OPTIONS5 options = {};
            return SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options, sizeof(options))) &&
                   options.RaytracingTier != D3D12_RAYTRACING_TIER_NOT_SUPPORTED;
        }

        bool Dx12Renderer::postGraphicSystemInit()
        {
            _initDefaultComputeShader();
            _initDefaultComputeCompositor();
            _initDefaultPso();
            // The default raygen, miss and hit shaders are made only where the device can
            // raytrace; elsewhere those defaults are not initialised here.
            if (_raytracingDevice())
            {
                _initDefaultRaygenMissShader();
                _initDefaultHitShader();
            }
            // Pushes out the requests of the defaults just made, then waits for the direct queue,
            // so start-up does not end with its work still pending there.
            Dx12ResourceEngine::getInstanceRef().flushRequests();
            flushSystem();
            return true;
        }

        void Dx12Renderer::prepareForRelease()
        {
            logDx12Renderer("Flushing system...");
            Dx12ResourceEngine::getInstanceRef().flushRequests();
            // The loads still running on the pool finish here, while every manager they complete into exists.
            if (AsyncWorker* worker = AsyncWorker::getInstanceIfExisting())
            {
                // The order matters: first the jobs on the worker threads have to end, then their
                // finishing step runs on this thread, and only after that are the managers below
                // destroyed.
                worker->waitForWork();
                worker->finalizeWork();
            }
            flushSystem();
            // Each fetched first, so that one never made is made and destroyed with its line all the same.
            logDx12Renderer("Destroying Dx12RootSignatureManager...");
            Dx12RootSignatureManager::getInstanceRef();
            Dx12RootSignatureManager::kill();
            logDx12Renderer("Destroying Dx12PsoManager...");
            Dx12PsoManager::getInstanceRef();
            Dx12PsoManager::kill();
            logDx12Renderer("Destroying Dx12MipGenerator...");
            Dx12MipGenerator::getInstanceRef();
            Dx12MipGenerator::kill();
        }

        bool Dx12Renderer::shutdown()
        {
            // The renderer lets go of its own defaults while the pools, the memory manager and the
            // device still exist.
            _defaultConstantBuffer.reset();
            _defaultUavBuffer = nullptr;
            Dx12RaytracingState::releaseDefault();
            // What a start without the main system's release step left: the caches of this device's objects.
            Dx12MipGenerator::kill();
            Dx12PsoManager::kill();
            Dx12RootSignatureManager::kill();
            // The queue is null when the start failed before making it or gave the device back,
            // and addGpuSignal would then dereference null. The services below are destroyed in
            // either case.
            if (currentDirectQueue() != nullptr)
            {
                Dx12ResourceEngine::getInstanceRef().flushRequests();
                Dx12ResourceEngine::getInstanceRef().drainAfterDirectFence();
                // Nothing may be released while the GPU still runs work that uses it.
                flushSystem();
            }
            for (const Dx12ServiceShutdown& service : dx12ServiceShutdowns)
            {
                // Logged before the call, so if a destruction hangs or crashes, the last line in
                // the log names the service.
                logDx12Renderer(service.line);
                service.destroy();
            }
            _forgetDefaults();
            _releaseDevice();
            return true;
        }

        void Dx12Renderer::_releaseDevice()
        {
            // Fences are objects of the device and go before it. shutdown has already killed this
            // manager through its table, but initialize comes here directly when it turns a device
            // down.
            Dx12FenceManager::kill();
            Dx12DeviceState& state = dx12DeviceState();
            state.directQueue.Reset();
            state.copyQueue.Reset();
            // All these pointers are references to one device object, which lives until the last
            // of them is reset. A new interface added to the state needs its reset here too, or
            // the device outlives the renderer.
            state.device.Reset();
            state.device1.Reset();
            state.device2.Reset();
            state.device3.Reset();
            state.device4.Reset();
            state.device5.Reset();
            state.device6.Reset();
            _activeAdapter.Reset();
        }

        RendererSupportInfo Dx12Renderer::getRendererSupportInfo() const
        {
            RendererSupportInfo info;
            // Without a device the default-constructed info is returned, so this may be called
            // before initialize or after shutdown.
            ID3D12Device* device = currentDx12Device();
            if (device == nullptr)
                return info;
            // Starts as zeros, and the tier for no raytracing is 0: if the runtime does not know
            // the query and leaves the structure alone, raytracing is reported as unsupported,
            // which is why the result needs no test.
            D3D12_FEATURE_DATA_D3D12_OPTIONS5 options = {};
            device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options, sizeof(options));
            info.raytracingSupported = options.RaytracingTier != D3D12_RAYTRACING_TIER_NOT_SUPPORTED;
            return info;
        }

        bool Dx12Renderer::launchGeometryShaderStream(Shader*, Mesh*, Mesh*, Buffer*, bool, bool)
        {
            logDx12Renderer("The Dx12 back-end has no stream output: the geometry shader stream is not launched.");
            return false;
        }

        // Puts the next value of the shared counter on the direct queue and returns it for a later
        // cpuWaitFor. The queue must exist. The counter is shared by all fences signalled here, so
        // the values of a single fence rise but may have gaps.
        uint64_t Dx12Renderer::addGpuSignal(ID3D12Fence* fence)
        {
            // Held over the signal as well as the increment: otherwise two threads could take 5
            // and 6 but signal 6 first, and the fence would then step back to 5.
            std::lock_guard<std::mutex> lock(_signalMutex);
            const uint64_t value = _signalCounter++;
            currentDirectQueue()->Signal(fence, value);
            return value;
        }

        // Blocks the calling thread until the fence reaches value or the time runs out. Nothing is
        // returned, so a caller passing a finite time has to read the fence again to know which
        // happened.
        void Dx12Renderer::cpuWaitFor(ID3D12Fence* fence, HANDLE event, uint64_t value, unsigned long milliseconds)
        {
            // Saves the kernel wait when the GPU is already past the value, and leaves the event
            // untouched.
            if (fence->GetCompletedValue() >= value)
                return;
            // The time limit applies only to the wait on an event; with a null event this call
            // blocks for as long as the GPU needs.
            fence->SetEventOnCompletion(value, event);
            // A null event has made SetEventOnCompletion wait itself.
            if (event != nullptr)
                WaitForSingleObject(event, milliseconds);
        }

        // Returns once everything submitted to the direct queue before the call has finished: the
        // signal is queued behind that work, so the fence reaches its value last. Work on other
        // queues is not covered.
        void Dx12Renderer::flushSystem()
        {
            Dx12FenceManager& fences = Dx12FenceManager::getInstanceRef();
            ID3D12Fence* fence = fences.getFence(Dx12FenceManager::DIRECT_QUEUE_SLOT);
            if (fence == nullptr)
                return;
            // With a fresh counter the first signal is 0 and the second 1, and the wait is for 1.
            // Later calls signal once.
            uint64_t value = addGpuSignal(fence);
            // A new fence already reports 0, the first value signalled: waiting for that would wait for nothing
            // and let the caller read results the GPU has not written yet.
            if (value == 0)
                value = addGpuSignal(fence);
            cpuWaitFor(fence, fences.getEvent(Dx12FenceManager::DIRECT_QUEUE_SLOT), value, INFINITE);
        }

        uint64_t Dx12Renderer::getCurrentFenceValue() const
        {
            std::lock_guard<std::mutex> lock(_signalMutex);
            // This is the value the next signal will use, not the last one sent: after signals 0,
            // 1 and 2 it returns 3. Waiting for it without a further signal would not end.
            return _signalCounter;
        }
    }
}
