#pragma once

#include <QuenvarWinUi/MaybeSingletonClass.h>
#include <QuenvarWinUi/NamedRegistry.h>
#include <QuenvarWinUi/Theme.h>
#include <QuenvarWinUi/WinUiApi.h>

namespace qvWinUi
{
    class MainSystem;
    class ThemeManager;
}
QV_EXTERN_MAYBE_SINGLETON(QV_WINUI_API, qvWinUi::ThemeManager);

namespace qvWinUi
{
    class QV_WINUI_API ThemeManager : public qvCommon::MaybeSingletonClass<ThemeManager>
    {
        friend class qvCommon::SingletonClass<ThemeManager>;
        friend class qvCommon::MaybeSingletonClass<ThemeManager>;
        friend class MainSystem;

    public:
        ~ThemeManager() override = default;

        // Never fails: a new theme has the name and five opaque blacks.
        Theme* createOrRetrieve(const qvMemory::StringView& name);
        Theme* get(const qvMemory::StringView& name) const { return _themes.get(name); }
        // Redraws every top-level component of the parent system; nullptr changes nothing.
        void setActiveTheme(Theme* theme);
        Theme* getActiveTheme() const { return _activeTheme; }

    private:
        ThemeManager();
        explicit ThemeManager(MainSystem* system) : _parentSystem(system) {}

        NamedRegistry<Theme> _themes;
        MainSystem* _parentSystem;
        Theme* _activeTheme = nullptr;
    };
}
