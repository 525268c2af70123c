/*
 * Shares one hold on a script value among several handles through a counted record. Each
 * constructor either makes a record with a count of 1 or joins another handle's record, and the
 * last handle to let go deletes both the hold and the record. An empty handle also has a record,
 * with a null hold inside. The count is a plain integer, so handles on one record must not be
 * copied or dropped from several threads at once.
 */
#include <QuenvarScripts/ScriptObjectReference.h>

#include <utility>

namespace qvScripts
{
    ScriptObjectReference::ScriptObjectReference()
    : _shared(new Shared{nullptr, 1})
    {
    }

    ScriptObjectReference::ScriptObjectReference(ScriptObjectInterpreterReference* reference)
    : _shared(new Shared{reference, 1})
    {
    }

    ScriptObjectReference::ScriptObjectReference(const ScriptObjectView& view)
    : _shared(_makeShared(view))
    {
    }

    ScriptObjectReference::ScriptObjectReference(const ScriptObjectReference& other)
    : _shared(other._shared)
    {
        ++_shared->count;
    }

    ScriptObjectReference::ScriptObjectReference(ScriptObjectReference&& other)
    : _shared(other._shared)
    {
        // A count of 1 becomes 2 here and falls back to 1 when the moved-from handle is destroyed.
        ++_shared->count;
    }

    ScriptObjectReference::~ScriptObjectReference()
    {
        _release();
    }

    ScriptObjectReference& ScriptObjectReference::operator=(const ScriptObjectReference& other)
    {
        // Releasing first would delete a record whose count is 1 and then take it up again; this
        // also covers self-assignment.
        if (_shared == other._shared)
            return *this;
        _release();
        _shared = other._shared;
        ++_shared->count;
        return *this;
    }

    ScriptObjectReference& ScriptObjectReference::operator=(ScriptObjectReference&& other)
    {
        // The value held here before passes to other and is released only when other lets go of
        // it.
        std::swap(_shared, other._shared);
        return *this;
    }

    ScriptObjectReference& ScriptObjectReference::operator=(const ScriptObjectView& view)
    {
        // The new record is built first: the view may designate the value this reference holds.
        Shared* fresh = _makeShared(view);
        _release();
        _shared = fresh;
        return *this;
    }

    ScriptObjectInterpreterReference* ScriptObjectReference::getInterpreterReference() const
    {
        return _shared->reference;
    }

    FUNCTION_PARAMETER_TYPE ScriptObjectReference::getType() const
    {
        return _shared->reference != nullptr ? _shared->reference->_type : NONE;
    }

    int32_t ScriptObjectReference::getShareCount() const
    {
        return _shared->count;
    }

    ScriptObjectReference::Shared* ScriptObjectReference::_makeShared(const ScriptObjectView& view)
    {
        // An empty view still yields a record, with a null hold, so getType then gives NONE.
        ScriptObjectInterpreterView* interpreterView = view.getInterpreterView();
        return new Shared{interpreterView != nullptr ? interpreterView->createReference() : nullptr, 1};
    }

    // Leaves _shared null, so a caller other than the destructor must assign a record straight
    // afterwards.
    void ScriptObjectReference::_release()
    {
        if (--_shared->count == 0)
        {
            delete _shared->reference;
            delete _shared;
        }
        _shared = nullptr;
    }
}
