#pragma once

#include <QuenvarWinUi/BackEnd.h>
#include <QuenvarWinUi/MaybeSingletonClass.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarWinUi/WindowingLock.h>

#include <functional>

namespace qvWinUi
{
    class MainSystem;
    class ComponentManager;
    class CursorManager;
    class FontManager;
    class ImageManager;
    class InputSystem;
    class LogManager;
    class ThemeManager;
}
QV_EXTERN_MAYBE_SINGLETON(QV_WINUI_API, qvWinUi::MainSystem);

namespace qvWinUi
{
    // Entry object of the toolkit: owns the platform back-end, the clipboard and the seven managers. The
    // process-wide system uses the process-wide managers; a freely built one makes private ones.
    class QV_WINUI_API MainSystem : public qvCommon::MaybeSingletonClass<MainSystem>
    {
    public:
        // The one seam between the model and a platform: the back-end registers the function that builds
        // its windowing system (with factory, component utilities and input processor) for a MainSystem.
        using BackEndFactory = WindowingSystem* (*)(MainSystem* system);
        static void setBackEndFactory(BackEndFactory factory);
        static BackEndFactory getBackEndFactory();

        MainSystem() = default;
        ~MainSystem() override;

        bool initialize();
        void run();
        void tick();
        void prepareForShutdown();
        void shutdown();
        void notifyEvent();

        void setRunCallback(const std::function<bool()>& callback) { _runCallback = callback; }
        std::function<bool()> getRunCallback() const { return _runCallback; }
        bool isInitialized() const { return _initialized; }

        WindowingSystem* getWindowingSystem() const { return _windowingSystem; }
        Clipboard* getClipboard() const { return _clipboard; }
        ComponentManager* getComponentManager() const { return _componentManager; }
        CursorManager* getCursorManager() const { return _cursorManager; }
        FontManager* getFontManager() const { return _fontManager; }
        ImageManager* getImageManager() const { return _imageManager; }
        InputSystem* getInputSystem() const { return _inputSystem; }
        LogManager* getLogManager() const { return _logManager; }
        ThemeManager* getThemeManager() const { return _themeManager; }

        // Held by the message loop between its waits; threads that draw into this system's windows take
        // it around their frames.
        WindowingLock& getWindowingLock() { return _windowingLock; }

        // Shorthands of the back-end services; null before initialize.
        DataAllocator* getDataAllocator() const;
        ComponentUtils* getComponentUtils() const;
        InputProcessor* getInputProcessor() const;

        // Logs through this system's log manager; dropped before initialize.
        void log(const qvMemory::StringView& message, const qvMemory::StringView& source) const;

    private:
        template <class T>
        T* _makeManager();
        bool _createDefaultTheme();
        void _releaseManagers();

        WindowingSystem* _windowingSystem = nullptr;
        Clipboard* _clipboard = nullptr;
        ComponentManager* _componentManager = nullptr;
        CursorManager* _cursorManager = nullptr;
        FontManager* _fontManager = nullptr;
        ImageManager* _imageManager = nullptr;
        InputSystem* _inputSystem = nullptr;
        LogManager* _logManager = nullptr;
        ThemeManager* _themeManager = nullptr;
        std::function<bool()> _runCallback;
        WindowingLock _windowingLock;
        bool _initialized = false;
    };
}
