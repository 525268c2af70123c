#pragma once

#include <QuenvarWinUi/MaybeSingletonClass.h>
#include <QuenvarWinUi/NamedRegistry.h>
#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/WinUiApi.h>

namespace qvWinUi
{
    class MainSystem;
    class FontManager;
}
QV_EXTERN_MAYBE_SINGLETON(QV_WINUI_API, qvWinUi::FontManager);

namespace qvWinUi
{
    // Fonts by name, made by the back-end's factory.
    class QV_WINUI_API FontManager : public qvCommon::MaybeSingletonClass<FontManager>
    {
        friend class qvCommon::SingletonClass<FontManager>;
        friend class qvCommon::MaybeSingletonClass<FontManager>;
        friend class MainSystem;

    public:
        ~FontManager() override;

        // The registered font, else a new one from the factory, named and not loaded.
        Font* createOrRetrieve(const qvMemory::StringView& name);
        Font* get(const qvMemory::StringView& name) const { return _objects.get(name); }
        Font* getByIndex(unsigned int index) const { return _objects.getByIndex(index); }
        // Refused with a message when the new name is already registered.
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName);
        void erase(const qvMemory::StringView& name) { _objects.erase(name); }
        Font* getDefaultFont() const { return _defaultFont; }

    private:
        FontManager();
        explicit FontManager(MainSystem* system);

        NamedRegistry<Font> _objects;
        MainSystem* _parentSystem;
        Font* _defaultFont = nullptr;
    };
}
