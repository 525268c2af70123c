#pragma once

#include <QuenvarWinUi/MaybeSingletonClass.h>
#include <QuenvarWinUi/NamedRegistry.h>
#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/WinUiApi.h>

namespace qvWinUi
{
    class MainSystem;
    class CursorManager;
}
QV_EXTERN_MAYBE_SINGLETON(QV_WINUI_API, qvWinUi::CursorManager);

namespace qvWinUi
{
    // Cursors by name, made by the back-end's factory.
    class QV_WINUI_API CursorManager : public qvCommon::MaybeSingletonClass<CursorManager>
    {
        friend class qvCommon::SingletonClass<CursorManager>;
        friend class qvCommon::MaybeSingletonClass<CursorManager>;
        friend class MainSystem;

    public:
        ~CursorManager() override;

        // The registered cursor, else a new one from the factory, named and not loaded.
        Cursor* createOrRetrieve(const qvMemory::StringView& name);
        Cursor* get(const qvMemory::StringView& name) const { return _objects.get(name); }
        // Deactivates the active cursor, then activates the given one (none for nullptr).
        void setActiveCursor(Cursor* cursor);
        Cursor* getActiveCursor() const { return _activeCursor; }

    private:
        CursorManager();
        explicit CursorManager(MainSystem* system);

        NamedRegistry<Cursor> _objects;
        MainSystem* _parentSystem;
        Cursor* _activeCursor = nullptr;
    };
}
