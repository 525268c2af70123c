#pragma once

#include <QuenvarWinUi/MaybeSingletonClass.h>
#include <QuenvarWinUi/NamedRegistry.h>
#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/WinUiApi.h>

namespace qvWinUi
{
    class MainSystem;
    class ImageManager;
}
QV_EXTERN_MAYBE_SINGLETON(QV_WINUI_API, qvWinUi::ImageManager);

namespace qvWinUi
{
    // Images by name, made by the back-end's factory.
    class QV_WINUI_API ImageManager : public qvCommon::MaybeSingletonClass<ImageManager>
    {
        friend class qvCommon::SingletonClass<ImageManager>;
        friend class qvCommon::MaybeSingletonClass<ImageManager>;
        friend class MainSystem;

    public:
        ~ImageManager() override;

        // The registered image, else a new one from the factory, named and not loaded.
        Image* createOrRetrieve(const qvMemory::StringView& name);
        Image* get(const qvMemory::StringView& name) const { return _objects.get(name); }
        // Hidden images are not counted.
        Image* getByIndex(unsigned int index) const;
        // Refused with a message when the new name is already registered.
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName);
        void erase(const qvMemory::StringView& name) { _objects.erase(name); }

    private:
        ImageManager();
        explicit ImageManager(MainSystem* system);

        NamedRegistry<Image> _objects;
        MainSystem* _parentSystem;

    };
}
