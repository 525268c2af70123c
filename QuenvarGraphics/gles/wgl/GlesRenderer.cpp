/*
 * Brings the OpenGL renderer up on a hidden window, runs its per-frame steps and takes it down
 * again. Start-up goes in a fixed order: window, base context, making that context current, entry
 * points, version check; once the window exists, a failure leaves through _abortStart. The base
 * context pointer is kept both here and in GlesRenderContext, and _releaseBaseContext clears the
 * two together. Frame work goes to the render-context manager's active context, while flushing and
 * thread changes use the base one.
 */
#include <QuenvarGraphics/gles/wgl/GlesRenderer.h>

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesBuiltInPrograms.h>
#include <QuenvarGraphics/gles/GlesFlipResources.h>
#include <QuenvarGraphics/gles/GlesStateAppliers.h>
#include <QuenvarGraphics/gles/GlesVaoManager.h>
#include <QuenvarGraphics/gles/GlesVersion.h>
#include <QuenvarGraphics/gles/wgl/GlLoader.h>
#include <QuenvarGraphics/gles/wgl/GlesDataAllocator.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderContext.h>
#include <QuenvarGraphics/gles/wgl/WglErrors.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <windows.h>

namespace qvGraphics::gles
{
    namespace
    {
        constexpr const char* BASE_WINDOW = "QV_GLES_BASE_WINDOW";

        void logGlesRenderer(const qvMemory::StringView& message)
        {
            LogManager::getInstanceRef().log(message, "GlesRenderer");
        }

        // Gives null when the UI system, its component manager or the window itself is missing,
        // and initialize then stops before any GL object exists.
        qvWinUi::Window* openBaseWindow()
        {
            qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
            qvWinUi::ComponentManager* components = ui != nullptr ? ui->getComponentManager() : nullptr;
            if (components == nullptr)
                return nullptr;
            auto* window = static_cast<qvWinUi::Window*>(components->createOrRetrieve(BASE_WINDOW, qvWinUi::WINDOW));
            if (window == nullptr)
                return nullptr;
            window->setAreaInParent(qvMaths::Rectangle(0.0f, 0.0f, 1.0f, 1.0f));
            // Set ahead of load, so that the window is already marked hidden when it loads.
            window->setVisibleOnLoad(false);
            window->load();
            return window;
        }

        // Asks for the manager only if it exists, so a frame routine does not create one as a side
        // effect. The result can be null and the callers test it.
        GlesRenderContext* activeContext()
        {
            RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting();
            return contexts != nullptr ? static_cast<GlesRenderContext*>(contexts->getActiveRenderContext()) : nullptr;
        }
    }

    GlesRenderer::GlesRenderer()
    {
        _renderApi = GLES;
        _dataAllocator = new GlesDataAllocator();
    }

    GlesRenderer::~GlesRenderer()
    {
        _releaseBaseContext();
        delete _dataAllocator;
        _dataAllocator = nullptr;
    }

    // A second call returns at the null test, so the destructor running after shutdown releases
    // nothing twice.
    void GlesRenderer::_releaseBaseContext()
    {
        if (_baseContext == nullptr)
            return;
        // Its destruction deletes the shared GL context and erases the hidden window.
        wglMakeCurrent(nullptr, nullptr);
        delete _baseContext;
        _baseContext = nullptr;
        // GlesRenderContext holds its own copy of the pointer, given to it in initialize, which
        // would dangle after the delete.
        GlesRenderContext::setBaseContext(nullptr);
    }

    bool GlesRenderer::initialize(const Configuration&)
    {
        qvWinUi::Window* window = openBaseWindow();
        if (window == nullptr)
        {
            logGlesRenderer(qvMemory::String("Could not create the window '") + BASE_WINDOW + "'. Aborting launch.");
            return false;
        }

        _baseContext = new GlesRenderContext();
        _baseContext->setOwnsSurface(true);
        _baseContext->prepare(RenderContextDescriptor(window));
        // The result of prepare is read from the context: a null GL context means that it failed.
        if (_baseContext->getGlContext() == nullptr)
            return _abortStart();
        GlesRenderContext::setBaseContext(_baseContext);
        // WGL hands out entry points only while a context is current on the thread, so this has to
        // come before loadGlFunctions.
        if (!wglMakeCurrent(_baseContext->getDeviceContext(), _baseContext->getGlContext()))
        {
            logGlesRenderer(qvMemory::String("Could not make the GL context current :\n\t- Report : ") +
                            lastSystemErrorText());
            return _abortStart();
        }
        if (!loadGlFunctions())
            return _abortStart();

        logGlesRenderer("Searching for system GL version...");
        const GLES_VERSION version = detectGlVersion();
        // Compares the enum values as numbers, which relies on them rising with the version; 3.3
        // itself is accepted.
        if (static_cast<int>(version) >= static_cast<int>(GL_VERSION_3_3))
        {
            // Enable switches belong to a single GL context and are not shared with others, so
            // this line reaches the base context only.
            gl().glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
            return true;
        }
        logGlesRenderer(
            qvMemory::String("System version of OpenGL detected is ") + glVersionToString(version) +
            ", which is too low. Minimum version supported is 3.3, be sure to update your GPU drivers. Aborting "
            "launch.");
        return _abortStart();
    }

    bool GlesRenderer::_abortStart()
    {
        _releaseBaseContext();
        // A context that could not be prepared does not know its window, so the window is erased here.
        qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
        // If the context knew its window, its destruction has already erased it; the lookup then
        // finds nothing and erase is skipped.
        if (ui != nullptr && ui->getComponentManager() != nullptr && ui->getComponentManager()->get(BASE_WINDOW) != nullptr)
            ui->getComponentManager()->erase(BASE_WINDOW);
        return false;
    }

    bool GlesRenderer::initiateBuiltInShaders()
    {
        initBuiltInEmptyShader();
        initBuiltInNormalShader();
        initBuiltInPositionShader();
        initBuiltInUvShader();
        initBuiltInUvNormalShader();
        return true;
    }

    bool GlesRenderer::postGraphicSystemInit()
    {
        // Reads the default states of three managers, so those managers must have made them before
        // this step runs.
        setFallbackStates(BlendStateManager::getInstanceRef().getDefaultState(),
                          DepthStencilStateManager::getInstanceRef().getDefaultState(),
                          RasterStateManager::getInstanceRef().getDefaultState());
        createFlipResources();
        return true;
    }

    void GlesRenderer::prepareForRelease()
    {
        logGlesRenderer("Resetting actual render state...");
        flushRendering();
    }

    bool GlesRenderer::shutdown()
    {
        // The flip program is a GL object: it goes while the shared context still lives.
        releaseFlipResources();
        _releaseBaseContext();
        // A later start makes a new GL context, which begins in GL's initial state.
        resetStateAppliers();
        GlesVaoManager::kill();
        return true;
    }

    // glFinish blocks until the commands issued so far have completed. Without a base context,
    // before a start or after shutdown, no GL call is made.
    void GlesRenderer::flushRendering()
    {
        if (_baseContext != nullptr)
            gl().glFinish();
    }

    // A GL context can be current on one thread at a time, so the thread that held it has to call
    // detachFromCallingThread first. A failure is logged and not reported to the caller.
    void GlesRenderer::attachToCallingThread()
    {
        if (_baseContext != nullptr && !wglMakeCurrent(_baseContext->getDeviceContext(), _baseContext->getGlContext()))
            logGlesRenderer(qvMemory::String("Could not make the GL context current :\n\t- Report : ") + lastSystemErrorText());
    }

    void GlesRenderer::detachFromCallingThread()
    {
        if (_baseContext != nullptr)
            wglMakeCurrent(nullptr, nullptr);
    }

    void GlesRenderer::preRenderRoutine()
    {
        if (GlesRenderContext* active = activeContext())
            active->preRenderRoutine();
        // The first draw of the frame binds its vertex inputs again.
        GlesVaoManager::getInstanceRef().forgetBound();
    }

    void GlesRenderer::postRenderRoutine()
    {
        if (GlesRenderContext* active = activeContext())
            active->present();
    }
}
