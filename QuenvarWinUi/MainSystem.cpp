/*
 * Brings the toolkit up and down around one platform back-end. initialize has the registered
 * factory build the windowing system, then makes the clipboard, the managers and the default
 * theme, and starts the windowing system last. shutdown stops the windowing system and deletes the
 * managers, while the windowing system object and the clipboard stay until the next initialize or
 * the destructor. setBackEndFactory has to come before initialize, which otherwise returns false.
 */
#include <QuenvarWinUi/MainSystem.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/CursorManager.h>
#include <QuenvarWinUi/FontManager.h>
#include <QuenvarWinUi/ImageManager.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/ThemeManager.h>

QV_DEFINE_MAYBE_SINGLETON(qvWinUi::MainSystem);

namespace qvWinUi
{
    namespace
    {
        // Shared by all MainSystem objects in the process, not set per system.
        MainSystem::BackEndFactory s_backEndFactory = nullptr;

        template <class T>
        void releaseManager(T*& manager)
        {
            delete manager;
            // Nulling the pointer makes a repeated release harmless, which the destructor relies
            // on after shutdown.
            manager = nullptr;
        }
    }

    template <class T>
    T* MainSystem::_makeManager()
    {
        // The process-wide system takes the process-wide manager, any other builds its own.
        if (isTheSingletonInstance())
            return T::getInstance();
        // The manager is bound to this system, which deletes it in _releaseManagers.
        return new T(this);
    }

    void MainSystem::setBackEndFactory(BackEndFactory factory) { s_backEndFactory = factory; }
    MainSystem::BackEndFactory MainSystem::getBackEndFactory() { return s_backEndFactory; }

    MainSystem::~MainSystem()
    {
        shutdown();
        // Managers that a failed initialize left in place go with the system.
        _releaseManagers();
        delete _clipboard;
        _clipboard = nullptr;
        delete _windowingSystem;
        _windowingSystem = nullptr;
        _runCallback = nullptr;
    }

    bool MainSystem::initialize()
    {
        if (_initialized)
            return true;

        // A repeated attempt after a failure or a shutdown starts from a clean slate.
        _releaseManagers();
        delete _clipboard;
        _clipboard = nullptr;
        delete _windowingSystem;
        _windowingSystem = nullptr;

        if (s_backEndFactory != nullptr)
            _windowingSystem = s_backEndFactory(this);
        if (_windowingSystem == nullptr || _windowingSystem->getDataAllocator() == nullptr)
        {
            // Without a back-end there is no log manager yet: report through the process-wide one.
            LogManager* logManager = isTheSingletonInstance() ? LogManager::getInstance() : nullptr;
            // A freely built system has no log to use at this point, so its only sign of failure
            // is the return value.
            if (logManager != nullptr)
                logManager->log("Error while loading windowing system. Aborting.", "MainSystem");
            return false;
        }

        _clipboard = _windowingSystem->getDataAllocator()->createClipboard();

        // The managers come after the windowing system because FontManager's constructor already
        // asks this system for its factory to make the default font.
        _componentManager = _makeManager<ComponentManager>();
        _cursorManager = _makeManager<CursorManager>();
        _fontManager = _makeManager<FontManager>();
        _imageManager = _makeManager<ImageManager>();
        _inputSystem = _makeManager<InputSystem>();
        _logManager = _makeManager<LogManager>();
        _themeManager = _makeManager<ThemeManager>();

        _createDefaultTheme();

        // The log manager exists by now, so a failure can be reported. The managers stay in place
        // and _initialized stays false, so shutdown would do nothing; the next initialize or the
        // destructor frees them.
        if (!_windowingSystem->initialize())
        {
            log("Error while loading windowing system. Aborting.", "MainSystem");
            return false;
        }
        _initialized = true;
        return true;
    }

    bool MainSystem::_createDefaultTheme()
    {
        // An existing theme of this name is reused and its colours are overwritten.
        Theme* theme = _themeManager->createOrRetrieve("QVWINUI_DEFAULT_THEME");
        ThemeColors& colors = theme->getColors();
        colors.background = Color(uint8_t(12), uint8_t(12), uint8_t(12), uint8_t(255));
        colors.highlight = Color(uint8_t(138), uint8_t(56), uint8_t(54), uint8_t(255));
        colors.accentDark = Color(uint8_t(81), uint8_t(69), uint8_t(21), uint8_t(255));
        colors.accentLight = Color(uint8_t(163), uint8_t(139), uint8_t(43), uint8_t(255));
        colors.text = Color(uint8_t(191), uint8_t(191), uint8_t(191), uint8_t(255));
        _themeManager->setActiveTheme(theme);
        return true;
    }

    void MainSystem::run()
    {
        if (_windowingSystem != nullptr)
            _windowingSystem->run();
    }

    void MainSystem::tick()
    {
        if (_windowingSystem != nullptr)
            _windowingSystem->tick();
    }

    void MainSystem::notifyEvent()
    {
        if (_windowingSystem != nullptr)
            _windowingSystem->notifyEvent();
    }

    void MainSystem::prepareForShutdown()
    {
        // Tests the flag rather than the pointer, since the windowing system object outlives
        // shutdown.
        if (_initialized)
            _windowingSystem->prepareForShutdown();
    }

    void MainSystem::shutdown()
    {
        if (!_initialized)
            return;
        // The windowing system stops while the managers still exist; they are deleted only
        // afterwards.
        _windowingSystem->shutdown();
        _releaseManagers();
        _initialized = false;
    }

    void MainSystem::_releaseManagers()
    {
        // Deleting a process-wide manager also nulls its static pointer.
        releaseManager(_componentManager);
        releaseManager(_cursorManager);
        releaseManager(_fontManager);
        releaseManager(_imageManager);
        releaseManager(_inputSystem);
        releaseManager(_logManager);
        releaseManager(_themeManager);
    }

    DataAllocator* MainSystem::getDataAllocator() const
    {
        // Answers as soon as the back-end object exists, even while initialize is still making the
        // managers.
        return _windowingSystem != nullptr ? _windowingSystem->getDataAllocator() : nullptr;
    }

    ComponentUtils* MainSystem::getComponentUtils() const
    {
        return _windowingSystem != nullptr ? _windowingSystem->getComponentUtils() : nullptr;
    }

    InputProcessor* MainSystem::getInputProcessor() const
    {
        return _windowingSystem != nullptr ? _windowingSystem->getInputProcessor() : nullptr;
    }

    void MainSystem::log(const qvMemory::StringView& message, const qvMemory::StringView& source) const
    {
        // Messages are also dropped after shutdown, which nulls the log manager.
        if (_logManager != nullptr)
            _logManager->log(message, source);
    }
}
