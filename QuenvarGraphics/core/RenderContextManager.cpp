/*
 * Keeps the registry of render contexts, keyed by window or, for those without one, by back
 * buffer, with a 1x1 off-screen default under the null key. createRenderContext reuses the context
 * of a known target or has the back-end make and prepare a new one, opening an automatic window
 * when no target is given. activateContext points the camera, timer, compositor and viewport
 * managers at one context. Single contexts are erased through _eraseKey, which puts off destroying
 * a window that is being closed: its name waits for the next activation or the manager's
 * destruction.
 */
#include <QuenvarGraphics/core/RenderContextManager.h>

#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/DataAllocator.h>
#include <QuenvarGraphics/core/GlobalTimerManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/scene/ViewportManager.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/BackEnd.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <string>

QV_DEFINE_SINGLETON(qvGraphics::RenderContextManager);

namespace qvGraphics
{
    namespace
    {
        // Counts the automatic windows of the process; never reset, so names are never reused.
        unsigned int automaticWindowCounter = 0;

        // Needs a started renderer with its allocator: neither pointer is tested here.
        RenderContext* createBackEndContext()
        {
            return MainSystem::getInstanceRef().getRenderer()->getDataAllocator()->createRenderContext();
        }

        // Gives the key createRenderContext registered the context under. The default context is
        // registered under null instead, so its back buffer is not its key.
        const void* keyOf(const RenderContext* context)
        {
            if (context->getAttachedWin() != nullptr)
                return context->getAttachedWin();
            return context->getBackBuffer();
        }
    }

    RenderContextManager::RenderContextManager()
    {
        _defaultContext = createBackEndContext();
        _defaultContext->prepare(RenderContextDescriptor(1, 1, true, false));
        _defaultContext->setOwnsSurface(true);
        _contexts[nullptr] = _defaultContext;
        _activeContext = _defaultContext;
    }

    RenderContextManager::~RenderContextManager()
    {
        for (auto& entry : _contexts)
        {
            if (entry.first == nullptr)
                continue;
            RenderContext* context = entry.second;
            // The callback captures this manager, so it is detached before the context's
            // destructor erases the window.
            if (context->getOwnsSurface() && context->getAttachedWin() != nullptr)
                context->getAttachedWin()->setCloseCallback(nullptr);
            delete context;
        }
        _contexts.clear();
        // The loop skipped the null entry, so the default context is deleted once, after the
        // others.
        delete _defaultContext;
        _erasePendingWindows();
    }

    RenderContext* RenderContextManager::createRenderContext(const RenderContextDescriptor& descriptor)
    {
        // A copy, because an automatic window is written into _target while the caller's
        // descriptor must still tell whether a target was given.
        RenderContextDescriptor copy = descriptor;
        const void* key = nullptr;
        if (!copy._offscreen)
        {
            if (copy._target == nullptr)
            {
                copy._target = _createAutomaticWindow(copy);
                key = copy._target;
            }
            else
            {
                std::lock_guard<std::mutex> lock(_mutex);
                auto found = _contexts.find(copy._target);
                if (found != _contexts.end())
                    return found->second;
                key = copy._target;
            }
        }
        else if (copy._target != nullptr)
        {
            // A texture draws through one context: asking again gives the one it has.
            std::lock_guard<std::mutex> lock(_mutex);
            auto found = _contexts.find(copy._target);
            if (found != _contexts.end())
                return found->second;
        }

        RenderContext* context = createBackEndContext();
        // Set before prepare, so that the back-end already finds the window attached.
        if (!copy._offscreen)
            context->_attachedWin = static_cast<qvWinUi::Window*>(copy._target);
        context->prepare(copy);
        // Tested on the original descriptor: in the copy, an automatic window has already filled
        // the target.
        context->setOwnsSurface(descriptor._target == nullptr);
        // Off-screen contexts can only be keyed now, as prepare makes or adopts the back buffer.
        // The lookup by texture above matches when that buffer is the given texture itself.
        if (key == nullptr)
            key = context->getBackBuffer();

        std::lock_guard<std::mutex> lock(_mutex);
        _contexts[key] = context;
        return context;
    }

    qvWinUi::Window* RenderContextManager::_createAutomaticWindow(const RenderContextDescriptor& descriptor)
    {
        qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
        const std::string name = AUTO_WINDOW_PREFIX + std::to_string(automaticWindowCounter++);
        auto* window = static_cast<qvWinUi::Window*>(
            ui->getComponentManager()->createOrRetrieve(qvMemory::StringView(name.data(), name.size()), qvWinUi::WINDOW));

        // A width or height of 0 becomes 1.
        const unsigned int width = descriptor._width > 1 ? descriptor._width : 1;
        const unsigned int height = descriptor._height > 1 ? descriptor._height : 1;
        const qvMaths::Rectangle screen = ui->getComponentUtils()->getScreenArea();
        const int screenWidth = static_cast<int>(screen.width);
        const int screenHeight = static_cast<int>(screen.height);
        window->setNoBorder(static_cast<int>(width) == screenWidth && static_cast<int>(height) == screenHeight);
        // Centred with signed arithmetic: 800x600 on a 1920x1080 screen lands at (560, 240), and a
        // 2000 wide window gets x = -40, where unsigned subtraction would wrap round.
        window->setAreaInParent(qvMaths::Rectangle(static_cast<float>((screenWidth - static_cast<int>(width)) / 2),
                                                   static_cast<float>((screenHeight - static_cast<int>(height)) / 2),
                                                   static_cast<float>(width), static_cast<float>(height)));
        window->load();

        window->setCloseCallback([this](qvWinUi::Component* closing) {
            _eraseKey(closing, true);
            // A size of 1 means only the default context is left. With two windows the map holds 3
            // entries: closing one leaves 2 and the loop goes on, closing the other leaves 1 and
            // stops it. Registered off-screen contexts count too and keep it running.
            if (_contexts.size() == 1)
                MainSystem::getInstanceRef().setHasRunToContinue(false);
            return true;
        });
        window->setResizeCallback([this](qvWinUi::Window* resized) {
            // Null until createRenderContext has registered the context, so earlier resizes are
            // ignored.
            RenderContext* context = getRenderContextOf(resized);
            if (context == nullptr)
                return;
            context->resize(static_cast<unsigned int>(resized->getWidth()), static_cast<unsigned int>(resized->getHeight()));
            // Comes after resize because it reads the context's stored width and height.
            context->refreshViewportSize();
        });
        return window;
    }

    RenderContext* RenderContextManager::getRenderContextOf(qvWinUi::Window* window) const
    {
        if (window == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _contexts.find(window);
        return found != _contexts.end() ? found->second : nullptr;
    }

    RenderContext* RenderContextManager::getDefaultRenderContext() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _defaultContext;
    }

    // A null context selects the default one. _activeContext changes only after the cameras are
    // prepared, and the viewport is set last.
    void RenderContextManager::activateContext(RenderContext* context)
    {
        _erasePendingWindows();
        if (context == nullptr)
            context = _defaultContext;
        // The context's cameras first: everything after may draw through them.
        CameraManager::getInstanceRef().prepareForContext(context);
        _activeContext = context;
        GlobalTimerManager::getInstanceRef().prepareForContext(context);
        CompositorManager::getInstanceRef().prepareForContext(context);
        if (context != nullptr)
            ViewportManager::getInstanceRef().setActiveViewport(context->getViewport());
    }

    void RenderContextManager::erase(RenderContext* context)
    {
        if (context == nullptr)
            return;
        const void* key = keyOf(context);
        if (key == nullptr)
            return;
        _eraseKey(key, false);
    }

    void RenderContextManager::eraseFor(qvWinUi::Window* window)
    {
        if (window != nullptr)
            _eraseKey(window, false);
    }

    // Unknown keys and the default context are left alone. deferWindowErase is true only when
    // called from the window's close callback. A window supplied by the caller is not erased here,
    // as its context does not own the surface.
    void RenderContextManager::_eraseKey(const void* key, bool deferWindowErase)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _contexts.find(key);
        if (found == _contexts.end() || found->second == _defaultContext)
            return;
        RenderContext* context = found->second;
        qvWinUi::Window* window = context->getAttachedWin();
        if (context->getOwnsSurface() && window != nullptr)
        {
            // The context is deleted below with _mutex held, and its destructor may erase the
            // window. Were the callback still set and run by that, it would come back here and
            // lock the same mutex again.
            window->setCloseCallback(nullptr);
            if (deferWindowErase)
            {
                // The window is inside its own close handling: it must outlive this call.
                _windowsToErase.push_back(qvMemory::String(window->getComponentName()));
                // Makes the context's destructor skip its own erase of the window.
                context->_attachedWin = nullptr;
            }
        }
        // Done before the delete, so the active context never points at a freed object.
        if (context == _activeContext)
            _activeContext = _defaultContext;
        delete context;
        _contexts.erase(found);
    }

    void RenderContextManager::_erasePendingWindows()
    {
        if (_windowsToErase.empty())
            return;
        std::vector<qvMemory::String> names;
        // The loop runs over a local list, so a window queued during an erase waits for the next
        // call instead of changing the vector being walked.
        names.swap(_windowsToErase);
        qvWinUi::MainSystem* ui = MainSystem::getInstanceRef().getUiSystem();
        if (ui == nullptr || ui->getComponentManager() == nullptr)
            return;
        for (const qvMemory::String& name : names)
            ui->getComponentManager()->erase(name);
    }
}
