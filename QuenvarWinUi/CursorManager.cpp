/*
 * Looks cursors up by name, has the parent system's factory make the absent ones, and remembers by
 * pointer which cursor is active.
 */
#include <QuenvarWinUi/CursorManager.h>

#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/NamedManagerSupport.h>

QV_DEFINE_MAYBE_SINGLETON(qvWinUi::CursorManager);

namespace qvWinUi
{
    CursorManager::CursorManager() : CursorManager(MainSystem::getInstance()) {}
    CursorManager::CursorManager(MainSystem* system) : _parentSystem(system) {}
    CursorManager::~CursorManager() { _objects.clear(); }

    Cursor* CursorManager::createOrRetrieve(const qvMemory::StringView& name)
    {
        return createNamed(_objects, _parentSystem, name, &DataAllocator::createCursor);
    }

    void CursorManager::setActiveCursor(Cursor* cursor)
    {
        // There is no early return for the cursor that is already active: it is deactivated and
        // then activated again.
        if (_activeCursor != nullptr)
            _activeCursor->deactivate();
        _activeCursor = cursor;
        if (cursor != nullptr)
            cursor->activate();
    }
}
