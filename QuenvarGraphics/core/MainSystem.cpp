/*
 * Starts, drives and stops the graphics system. initialize() brings up the window system, probes
 * the graphics libraries, creates a renderer and then builds the default objects through that
 * renderer's factory. After that, run() loops over UI ticks and frames, and frame() activates the
 * context, completes finished loads and renders the active compositor. shutdown() goes the other
 * way: worker first, then the managers in table order, the renderer, the UI and finally the log.
 * The managers reach the current renderer through getCurrentDataAllocator(), so the renderer has
 * to exist before they make back-end objects and has to outlive them.
 */
#include <QuenvarGraphics/core/MainSystem.h>

#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/resources/DefaultTexture.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/core/GlobalTimerManager.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/PostProcessingSquare.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/ViewportManager.h>
#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/MainSystem.h>

QV_DEFINE_SINGLETON(qvGraphics::MainSystem);

namespace qvGraphics
{
    namespace
    {
        void log(const qvMemory::StringView& message, const char* source)
        {
            LogManager::getInstanceRef().log(message, source);
        }

        // Gives every manager's kill() the same plain function type, so that one table can hold
        // them all.
        template <class Manager>
        void killManager()
        {
            Manager::kill();
        }

        // The shut-down order: managers whose objects use others go first. A kind whose manager is not
        // part of this build has no killer yet.
        struct ManagerShutdown
        {
            const char* label;
            // shutdown() skips a null entry but still logs its label.
            void (*kill)();
        };
        const ManagerShutdown managerShutdowns[] = {
            {"Node", killManager<NodeManager>},
            {"Compositor", killManager<CompositorManager>},
            {"Shader", killManager<ShaderManager>},
            {"Program", killManager<ProgramManager>},
            {"RenderContext", killManager<RenderContextManager>},
            {"Buffer", killManager<BufferManager>},
            {"Texture", killManager<TextureManager>},
            {"Sampler", killManager<SamplerManager>},
            {"Blend State", killManager<BlendStateManager>},
            {"Depth Stencil State", killManager<DepthStencilStateManager>},
            {"Raster State", killManager<RasterStateManager>},
            {"Viewport", killManager<ViewportManager>},
            {"RenderQueue", killManager<RenderQueueManager>},
            {"Mesh", killManager<MeshManager>},
            {"Camera", killManager<CameraManager>},
            {"Global Timer", killManager<GlobalTimerManager>},
        };

        // The graphics libraries in probing order.
        enum Library
        {
            LIBRARY_D3D11,
            LIBRARY_D3D12,
            LIBRARY_GL,
            // Sizes the tables below and the handle array in _startRenderer(). All of them are
            // indexed by these values, so a new library needs its entry at the same position in
            // each.
            LIBRARY_COUNT
        };
        const char* const libraryNames[LIBRARY_COUNT] = {"d3d11.dll", "d3d12.dll", "opengl32.dll"};
        const char* const libraryLines[LIBRARY_COUNT] = {"    - Dx11 : ", "    - Dx12 : ", "    - Gles : "};

        // Ties an API to the library it cannot start without and to the texts logged for it.
        struct ApiChoice
        {
            RENDERING_API api;
            Library library;
            const char* logText;
            const char* bootMessage;
            const char* missingMessage;
        };
        const ApiChoice apiChoices[] = {
            {D3D11, LIBRARY_D3D11, "d3d11", "Booting on Dx11 API.", "However DirectX11 not available on system. Aborting launch."},
            {D3D12, LIBRARY_D3D12, "d3d12", "Booting on Dx12 API.", "However DirectX12 not available on system. Aborting launch."},
            {GLES, LIBRARY_GL, "gles", "Booting on Gles API.", "However GLES not available on system. Aborting launch."},
        };

        // Null for a value outside the table, such as AUTOMATIC; _startRenderer() uses that to
        // tell an explicit request from a free choice.
        const ApiChoice* choiceOf(RENDERING_API api)
        {
            for (const ApiChoice& choice : apiChoices)
                if (choice.api == api)
                    return &choice;
            return nullptr;
        }
    }

    // Each link may be null, since managers can ask before a renderer is made or after shutdown()
    // has deleted it; createThroughFactory() then returns null instead of an object.
    DataAllocator* getCurrentDataAllocator()
    {
        MainSystem* system = MainSystem::getInstanceIfExisting();
        Renderer* renderer = system != nullptr ? system->getRenderer() : nullptr;
        return renderer != nullptr ? renderer->getDataAllocator() : nullptr;
    }

    // Only the defaults are chosen here; libraries are probed and a renderer is made in
    // initialize().
    MainSystem::MainSystem()
    : _probe(&GraphicsLibraryProbe::getSystemProbe())
    , _rendererFactory(createSystemRenderer)
    {
    }

    // After an earlier explicit shutdown() the renderer and UI pointers are null, so neither is
    // deleted twice.
    MainSystem::~MainSystem() { shutdown(); }

    // Returns false when already initialized, or when the UI or the renderer fails to start.
    // _initialized is set only at the very end, so a failed start can be tried again.
    bool MainSystem::initialize(const Configuration& configuration)
    {
        if (_initialized)
            return false;
        log("Launching qvGraphics...", "MainSystem");
        // A failed start leaves its UI instance behind; a new start replaces it instead of leaking it.
        if (_uiSystem != nullptr)
        {
            _uiSystem->prepareForShutdown();
            delete _uiSystem;
        }
        _uiSystem = new qvWinUi::MainSystem();
        if (!_uiSystem->initialize())
        {
            log("Failure when preparing qvWinUi, aborting...", "MainSystem");
            return false;
        }
        log("Prepared qvWinUi as the windowing system...", "MainSystem");
        log("----------- qvGraphics Main System initialization... -----------", "MainSystem");

        if (!_startRenderer(configuration))
            return false;
        _createDefaultObjects();
        // Made here, on the starting thread, so that requests queued from other threads find it.
        AsyncWorker::getInstance();
        _initialized = true;
        return true;
    }

    // Chooses an API from the configuration and the libraries found, then creates and initializes
    // its renderer. On success _renderer is ready for use; when a created renderer fails, it is
    // deleted and the pointer is null again.
    bool MainSystem::_startRenderer(const Configuration& configuration)
    {
        void* handles[LIBRARY_COUNT];
        // A null handle marks a library the machine does not have. All three are tried whatever
        // the configuration asks for, so the log shows the full picture.
        for (int library = 0; library < LIBRARY_COUNT; ++library)
            handles[library] = _probe->load(libraryNames[library]);
        log("Supported API found :", "GraphicSystem");
        for (int library = 0; library < LIBRARY_COUNT; ++library)
            log(qvMemory::String(libraryLines[library]) + (handles[library] != nullptr ? "Ok" : "No"), "GraphicSystem");
        void* d3d11 = handles[LIBRARY_D3D11];
        void* d3d12 = handles[LIBRARY_D3D12];
        void* gl = handles[LIBRARY_GL];

        const RENDERING_API wanted = configuration.getWantedApi();
        const ApiChoice* explicitChoice = choiceOf(wanted);
        log(qvMemory::String("Scanning configuration requested API for application : ") +
                (explicitChoice != nullptr ? explicitChoice->logText : "AUTOMATIC"),
            "GraphicSystem");

        // Without an explicit request the order of preference is D3D12, D3D11, GLES: with
        // d3d11.dll and opengl32.dll present but no d3d12.dll, D3D11 is chosen.
        const ApiChoice* chosen = nullptr;
        if (explicitChoice != nullptr)
        {
            // An explicit request is binding. Asking for D3D12 on a machine that has only
            // d3d11.dll ends the start here, without trying D3D11.
            if (handles[explicitChoice->library] == nullptr)
            {
                log(explicitChoice->missingMessage, "MainSystem");
                return false;
            }
            chosen = explicitChoice;
            // The chosen library stays loaded; Direct3D 12 keeps Direct3D 11's as well.
            if (wanted == D3D11)
            {
                _probe->release(d3d12);
                _probe->release(gl);
            }
            else if (wanted == D3D12)
                _probe->release(gl);
            else
            {
                _probe->release(d3d12);
                _probe->release(d3d11);
            }
        }
        else if (d3d12 != nullptr)
            chosen = choiceOf(D3D12);
        else if (d3d11 != nullptr)
            chosen = choiceOf(D3D11);
        else if (gl != nullptr)
            chosen = choiceOf(GLES);

        // Reached with null only on the automatic path, when none of the three libraries loaded.
        if (chosen == nullptr)
        {
            log("No supported API found. Aborting graphic system launch.", "MainSystem");
            return false;
        }
        log(chosen->bootMessage, "MainSystem");
        _renderer = _rendererFactory(chosen->api);
        // The factory returns null for an API this build does not carry; that is handled like a
        // renderer that fails to initialize.
        if (_renderer != nullptr && _renderer->initialize(configuration))
            return true;

        log("Could not initialize the chosen rendering system.", "MainSystem");
        // Deleting null does nothing, so this also covers a factory that made no renderer.
        delete _renderer;
        _renderer = nullptr;
        // Only an automatic choice may fall back, and only with d3d11.dll loaded: if D3D12 was
        // picked and its renderer fails, D3D11 gets a try, whereas an explicit D3D12 request fails
        // here.
        if (explicitChoice != nullptr || d3d11 == nullptr)
            return false;
        log("Falling back on Dx11 Renderer.", "MainSystem");
        _renderer = _rendererFactory(D3D11);
        if (_renderer != nullptr && _renderer->initialize(configuration))
            return true;
        log("Dx11 Renderer also failed creation. Aborting.", "MainSystem");
        delete _renderer;
        _renderer = nullptr;
        return false;
    }

    // Must follow a successful _startRenderer(), because it calls _renderer directly and the
    // managers make their objects through its factory. A back-end may have no class for some kind,
    // so the objects made here are checked for null before use.
    void MainSystem::_createDefaultObjects()
    {
        createDefaultTexture();
        if (Sampler* sampler = SamplerManager::getInstanceRef().createOrRetrieve("QUENVAR_DEFAULT_SAMPLER"))
        {
            sampler->setHidden(true);
            sampler->load();
        }
        _renderer->initiateBuiltInShaders();
        _createDefaultScene();
        createPostProcessingSquare(_renderer->getRenderApi());
        _createDefaultDepthStencilStates();
        _renderer->postGraphicSystemInit();
        log("-------- qvGraphics Main System initialization complete --------", "GraphicSystem");
        log("", "x");
    }

    // Builds what is needed to draw without any set-up by the application: a queue, a camera, an
    // active context and a compositor. The compositor has one node whose operations clear and then
    // draw the scene.
    void MainSystem::_createDefaultScene()
    {
        // Made before the compositor, whose render-scene pass draws it.
        if (RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve(RenderQueueManager::DEFAULT_RENDER_QUEUE))
            queue->setHidden(true);
        CameraManager& cameras = CameraManager::getInstanceRef();
        if (Camera* camera = cameras.createOrRetrieve("QUENVAR_DEFAULT_CAMERA"))
        {
            camera->setAutoUpdateOnContextSwitch(true);
            camera->setHidden(true);
            // The same camera is both active and default until another one is set.
            cameras.setActiveRenderCam(camera);
            cameras.setDefaultCam(camera);
        }
        RenderContextManager& contexts = RenderContextManager::getInstanceRef();
        contexts.activateContext(contexts.getDefaultRenderContext());

        CompositorManager& compositors = CompositorManager::getInstanceRef();
        if (Compositor* compositor = compositors.createOrRetrieve(CompositorManager::DEFAULT_COMPOSITOR))
        {
            compositor->setHidden(true);
            CompositorNode* node = compositor->addNode();
            TargetOperations* operations = node != nullptr ? node->addOperations() : nullptr;
            if (operations != nullptr)
            {
                // The back buffer becomes the first colour entry, so getTargetSize() returns false
                // for these operations and the render context's viewport is kept.
                operations->setToBackBuffer(true, 0);
                operations->setToChainDepthBuffer(true);
                // APPEND lies past the end of the pass list, so passes run in the order added. The
                // clear has to come first, or it would wipe what the scene pass drew.
                operations->addClearTargetsPass(TargetOperations::APPEND);
                operations->addRenderScenePass(TargetOperations::APPEND);
            }
            compositors.setActiveCompositor(compositor);
            compositors.setDefaultCompositor(compositor);
        }
    }

    // Makes two shared states that can be found by name: one that ignores depth and stencil, and
    // one that tests depth without writing it.
    void MainSystem::_createDefaultDepthStencilStates()
    {
        DepthStencilStateManager& depthStates = DepthStencilStateManager::getInstanceRef();
        if (DepthStencilState* noDepth = depthStates.createOrRetrieve("QUENVAR_NO_DEPTH"))
        {
            noDepth->setHidden(true);
            noDepth->setDepthEnabled(false);
            noDepth->setStencilEnabled(false);
            noDepth->load();
        }
        if (DepthStencilState* behind = depthStates.createOrRetrieve("QUENVAR_BEHIND_EVERYTHING"))
        {
            behind->setHidden(true);
            behind->setDepthEnabled(true);
            // The depth test still runs, but what is drawn leaves the depth buffer unchanged and
            // so cannot hide later geometry.
            behind->setDepthWriteMask(DEPTH_WRITE_MASK_ZERO);
            // Equality must pass for drawing at the far plane: with the buffer cleared to 1.0, a
            // pixel at depth 1.0 shows where nothing was drawn and is rejected where the buffer
            // holds 0.5.
            behind->setDepthFunc(COMPARISON_LESS_EQUAL);
            behind->setStencilEnabled(false);
            behind->load();
        }
    }

    // Blocks until _hasRunToContinue is cleared, and needs a successful initialize() because it
    // uses the UI system and the renderer. The flag is raised on entry, so clearing it before the
    // call has no effect.
    void MainSystem::run(RenderContext* context, std::function<void()> callable)
    {
        _hasRunToContinue = true;
        do
        {
            _uiSystem->tick();
            // Tested again because the flag may change during the tick; in that case no frame is
            // drawn, but the callable still runs once before the loop ends.
            if (_hasRunToContinue)
                frame(context);
            if (callable)
                callable();
        } while (_hasRunToContinue);
    }

    // Renders one frame without ticking the UI, which run() does itself; a caller with its own
    // loop has to see to that. The compositor chain must run between the renderer's pre-render and
    // post-render routines.
    bool MainSystem::frame(RenderContext* context)
    {
        tickForNewFrame(context);
        _renderer->preRenderRoutine();
        // A back-end that makes no compositor has nothing to draw.
        if (Compositor* compositor = CompositorManager::getInstanceRef().getActiveCompositor())
            compositor->renderChain();
        _renderer->postRenderRoutine();
        return true;
    }

    void MainSystem::tickForNewFrame(RenderContext* context)
    {
        // Activated before finalizeWork(), so that completing loads run with this frame's context
        // in place.
        RenderContextManager::getInstanceRef().activateContext(context);
        // Finished loads complete here, on the rendering thread.
        AsyncWorker::getInstanceRef().finalizeWork();
    }

    // Also runs after a start that failed part-way, hence the null checks on the renderer and the
    // UI system.
    void MainSystem::shutdown()
    {
        log("", "x");
        log("--------------- Shutting down Graphic System... ---------------", "GraphicSystem");
        // No worker step may touch a manager while the managers go: queued requests are dropped and the
        // running ones finish first. Nothing completes, since the thread shutting down need not be the one
        // that renders and whatever a completion would load is about to be destroyed. A later start makes
        // a fresh worker.
        AsyncWorker::kill();
        // The renderer is told of the release before the managers go but deleted only after them,
        // because the objects they unload and destroy came from its factory.
        if (_renderer != nullptr)
            _renderer->prepareForRelease();
        for (const ManagerShutdown& manager : managerShutdowns)
        {
            log(qvMemory::String("Destroying ") + manager.label + " Manager...", "GraphicSystem");
            if (manager.kill != nullptr)
                manager.kill();
        }
        if (_renderer != nullptr)
        {
            _renderer->shutdown();
            delete _renderer;
            _renderer = nullptr;
        }
        // The UI system was started before the renderer and is taken down after it.
        if (_uiSystem != nullptr)
        {
            _uiSystem->prepareForShutdown();
            delete _uiSystem;
            _uiSystem = nullptr;
        }
        log("--------------- Graphic System Shutdown complete ---------------", "GraphicSystem");
        // Comes after the last message, since log() goes through this manager.
        LogManager::kill();
        // Lets initialize() be called again.
        _initialized = false;
    }
}
