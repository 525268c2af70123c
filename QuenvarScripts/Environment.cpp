/*
 * Owns the functions, user types and namespaces registered for scripts, together with the strategy
 * that creates them for the chosen interpreter. Function names are used whole as keys. Names of
 * user types and namespaces are split: a single piece lives in the maps here, while a longer name
 * is followed by _walk to the owning namespace, which handles the last piece. Changing the
 * interpreter discards the registrations, so it has to be chosen before anything is registered,
 * and pointers obtained earlier end with it.
 */
#include <QuenvarScripts/Environment.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/StringUtils.h>
#include <QuenvarScripts/lua/LuaEnvironmentStrategy.h>

namespace qvScripts
{
    // The dummy strategy gives the other methods an object to call before an interpreter is
    // chosen.
    Environment::Environment()
    : _strategy(new DummyEnvironmentStrategy(this))
    {
    }

    Environment::~Environment()
    {
        // Needs the strategy for clearing globals and requesting a collection, so it must run
        // before the delete below.
        _destroyRegistrations();
        delete _strategy;
    }

    // Takes registrations down in stages: functions are deleted, globals cleared, then every
    // namespace is cleared before the first is released, and user types are released last.
    void Environment::_destroyRegistrations()
    {
        for (auto& entry : _functions)
            delete entry.second;
        _functions.clear();

        _strategy->clearGlobals();
        for (auto& entry : _namespaces)
            if (entry.second != nullptr)
                entry.second->clear();
        for (auto& entry : _namespaces)
            if (entry.second != nullptr)
                entry.second->release();
        for (auto& entry : _userTypes)
            if (entry.second != nullptr)
                entry.second->release();

        // Requested while the namespace and user type objects still exist; they are deleted only
        // afterwards, so a collection run here does not meet deleted ones.
        _strategy->requestGarbageCollection();

        // No null test is needed, since deleting null does nothing; the loops above call methods
        // and so must test.
        for (auto& entry : _namespaces)
            delete entry.second;
        for (auto& entry : _userTypes)
            delete entry.second;
        _namespaces.clear();
        _userTypes.clear();
    }

    void Environment::setEnvironmentFor(INTERPRETER interpreter)
    {
        // Existing entries were made by the old strategy and must go while it is still there. This
        // also happens when the same interpreter is requested again.
        if (_functions.size() != 0 || _userTypes.size() != 0 || _namespaces.size() != 0)
            _destroyRegistrations();
        delete _strategy;
        _strategy = nullptr;
        if (interpreter == INTERPRETER::LUA)
        {
            _strategy = new lua::LuaEnvironmentStrategy(this);
            _interpreter = INTERPRETER::LUA;
            return;
        }
        logMessage("Environment type requested unknown. This will disable the Environment.", "Environment");
        _strategy = new DummyEnvironmentStrategy(this);
        _interpreter = INTERPRETER::UNKNOWN;
    }

    // Creates the function on first use. A known name gives back the same object after a reset, so
    // earlier holders of the pointer see it change.
    Function* Environment::setFunc(const qvMemory::StringView& name)
    {
        // find yields a pointer to the stored pointer: null means an unknown name, while a stored
        // null is a known name without an object, which is returned as null and not created again.
        Function** existing = _functions.find(name);
        if (existing == nullptr)
            return _functions.insert(name, _strategy->createFunction(name));
        if (*existing != nullptr)
        {
            logMessage(qvMemory::StringView("Function '") + name +
                           "' already existant. Resetting its state before returning it. This might break "
                           "previous usage of the function.",
                       "Environment");
            (*existing)->reset();
        }
        return *existing;
    }

    bool Environment::isFuncSet(const qvMemory::StringView& name)
    {
        // True for a name stored with null as well, so getFunc can still return null after this.
        return _functions.contains(name);
    }

    Function* Environment::getFunc(const qvMemory::StringView& name)
    {
        Function** existing = _functions.find(name);
        return existing != nullptr ? *existing : nullptr;
    }

    // Returns the namespace that owns the last piece, not the last piece itself: for three pieces
    // A, B, C it goes through A and returns B. Needs at least one piece; callers come here with
    // two or more. With create false, a missing step gives null and nothing is added.
    Namespace* Environment::_walk(const qvMemory::BufferCast<qvMemory::String>& pieces, bool create)
    {
        Namespace* current = getNamespace(pieces[0]);
        if (current == nullptr)
        {
            // A first piece stored with null cannot be walked through, and is not created anew.
            if (!create || _namespaces.contains(pieces[0]))
                return nullptr;
            current = setNamespace(pieces[0]);
        }
        // The bound i + 1 < size leaves the last piece to the caller; with two pieces the loop
        // does not run.
        for (size_t i = 1; current != nullptr && i + 1 < pieces.getSize(); ++i)
        {
            Namespace* child = current->getNamespace(pieces[i]);
            if (child == nullptr && create)
                child = current->setNamespace(pieces[i]);
            current = child;
        }
        return current;
    }

    // For a longer name, missing namespaces on the way are created. A known single name is
    // released and the same pointer returned.
    UserType* Environment::setUserType(const qvMemory::StringView& fullName)
    {
        const qvMemory::BufferCast<qvMemory::String> pieces = StringUtils::splitUserTypeName(fullName);
        if (pieces.getSize() > 1)
        {
            Namespace* owner = _walk(pieces, true);
            return owner != nullptr ? owner->setUserType(pieces.back()) : nullptr;
        }
        UserType** existing = _userTypes.find(fullName);
        if (existing == nullptr)
            return _userTypes.insert(fullName, _strategy->createUserType(fullName));
        if (*existing != nullptr)
        {
            logMessage(qvMemory::StringView("User type '") + fullName +
                           "' already existant. Resetting its state before returning it. This might hold "
                           "unexpected results.",
                       "Environment");
            (*existing)->release();
        }
        return *existing;
    }

    // Looks up without creating: a missing namespace on the way gives null.
    UserType* Environment::getUserType(const qvMemory::StringView& fullName)
    {
        const qvMemory::BufferCast<qvMemory::String> pieces = StringUtils::splitUserTypeName(fullName);
        if (pieces.getSize() > 1)
        {
            Namespace* owner = _walk(pieces, false);
            return owner != nullptr ? owner->getUserType(pieces.back()) : nullptr;
        }
        UserType** existing = _userTypes.find(fullName);
        return existing != nullptr ? *existing : nullptr;
    }

    bool Environment::isUserTypeSet(const qvMemory::StringView& fullName)
    {
        // A nested name counts as set only with a non-null object, whereas a single name counts as
        // soon as its key is stored.
        if (StringUtils::splitUserTypeName(fullName).getSize() > 1)
            return getUserType(fullName) != nullptr;
        return _userTypes.contains(fullName);
    }

    // Unlike functions and user types, a known namespace is returned with its content untouched,
    // so repeated calls can add to it.
    Namespace* Environment::setNamespace(const qvMemory::StringView& fullName)
    {
        const qvMemory::BufferCast<qvMemory::String> pieces = StringUtils::splitUserTypeName(fullName);
        if (pieces.getSize() > 1)
        {
            Namespace* owner = _walk(pieces, true);
            return owner != nullptr ? owner->setNamespace(pieces.back()) : nullptr;
        }
        Namespace** existing = _namespaces.find(fullName);
        if (existing == nullptr)
            return _namespaces.insert(fullName, _strategy->createNamespace(fullName));
        if (*existing != nullptr)
            logMessage(qvMemory::StringView("Namespace '") + fullName +
                           "' already existant. Returning it as-is, this might hold unexpected results.",
                       "Environment");
        return *existing;
    }

    Namespace* Environment::getNamespace(const qvMemory::StringView& fullName)
    {
        const qvMemory::BufferCast<qvMemory::String> pieces = StringUtils::splitUserTypeName(fullName);
        if (pieces.getSize() > 1)
        {
            Namespace* owner = _walk(pieces, false);
            return owner != nullptr ? owner->getNamespace(pieces.back()) : nullptr;
        }
        Namespace** existing = _namespaces.find(fullName);
        return existing != nullptr ? *existing : nullptr;
    }

    bool Environment::isNamespaceSet(const qvMemory::StringView& fullName)
    {
        if (StringUtils::splitUserTypeName(fullName).getSize() > 1)
            return getNamespace(fullName) != nullptr;
        return _namespaces.contains(fullName);
    }
}
