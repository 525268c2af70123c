/*
 * Mirrors a tree of script namespaces as Lua tables: a table sits in the registry under its full
 * name and is also reachable from scripts, as a global or as a field of its parent's table. The
 * variable setters push one value and hand it to _storeTop, which finds the table through the
 * registry, so a script that overwrites the global does not cut the native side off. Child
 * namespaces, user types and functions are heap objects owned by the maps. Teardown needs the Lua
 * state to be still open.
 */
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>
#include <QuenvarScripts/lua/LuaNamespace.h>
#include <QuenvarScripts/lua/LuaScriptObjectInterpreterReference.h>

namespace qvScripts
{
    namespace lua
    {
        namespace
        {
            void warnRedefinition(const char* what, const qvMemory::StringView& name, const qvMemory::String& owner,
                                  const char* kind)
            {
                logMessage(qvMemory::StringView("Setting ") + what + " '" + name + "' in namespace '" + owner +
                               "', but this " + kind +
                               " is already registered. State will be changed, but this might hold unexpected results",
                           "LuaNamespace");
            }
        }

        LuaNamespace::LuaNamespace(const qvMemory::StringView& name, lua_State* state)
        : Namespace(name)
        , _fullName(name)
        , _state(state)
        , _parent(nullptr)
        {
            _create();
        }

        // The full name joins the parent's full name and the own name with a dot: parent "game"
        // and name "ui" give the registry key "game.ui". The parent must outlive this object,
        // since the destructor writes to the parent's table.
        LuaNamespace::LuaNamespace(const qvMemory::StringView& name, lua_State* state, LuaNamespace* parent)
        : Namespace(name)
        , _fullName(parent->getFullName() + "." + name)
        , _state(state)
        , _parent(parent)
        {
            _create();
        }

        void LuaNamespace::_create()
        {
            // luaL_newmetatable leaves one value on the stack in both cases: a new table, or what
            // the registry already holds under this full name. Both branches below pop it.
            luaL_newmetatable(_state, _fullName.getData());
            if (_parent == nullptr)
            {
                lua_setglobal(_state, _name.getData());
                return;
            }
            _parent->_storeTop(_name);
        }

        LuaNamespace::~LuaNamespace()
        {
            // Children go first, while this table is still registered: their destructors clear
            // their field in it through _parent. Then the name visible to scripts and the registry
            // key are set to nil, which leaves the table to the collector unless a script still
            // holds it.
            release();
            lua_pushnil(_state);
            if (_parent == nullptr)
                lua_setglobal(_state, _name.getData());
            else
                _parent->_storeTop(_name);
            lua_pushnil(_state);
            lua_setfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
        }

        void LuaNamespace::_pushTable() const
        {
            lua_getfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
        }

        void LuaNamespace::_storeTop(const qvMemory::StringView& name)
        {
            _pushTable();
            if (lua_istable(_state, -1))
            {
                // The stack is value, table here. A copy of the value is stored, so the pop below
                // removes two slots whether or not the table was found; without a table the value
                // is dropped.
                lua_pushvalue(_state, -2);
                lua_setfield(_state, -2, cString(name));
            }
            lua_pop(_state, 2);
        }

        Namespace* LuaNamespace::getNamespace(const qvMemory::StringView& name)
        {
            LuaNamespace** found = _namespaces.find(name);
            return found != nullptr ? *found : nullptr;
        }

        UserType* LuaNamespace::getUserType(const qvMemory::StringView& name)
        {
            LuaUserType** found = _userTypes.find(name);
            return found != nullptr ? *found : nullptr;
        }

        void LuaNamespace::setVar(const qvMemory::StringView& name, const ScriptObjectReference& value)
        {
            // pushReference pushes nothing on failure, so nil takes the slot that _storeTop will
            // pop. An empty reference, or one from another state, thus removes the field.
            if (!pushReference(_state, value))
                lua_pushnil(_state);
            _storeTop(name);
        }

        void LuaNamespace::setVar(const qvMemory::StringView& name, const qvMemory::StringView& value)
        {
            // A view need not end in a NUL, which lua_pushstring looks for, so the text is copied
            // first. Bytes after a NUL inside the value are not stored.
            const qvMemory::String text(value);
            lua_pushstring(_state, text.getData());
            _storeTop(name);
        }

        void LuaNamespace::setVar(const qvMemory::StringView& name, double value)
        {
            lua_pushnumber(_state, value);
            _storeTop(name);
        }

        void LuaNamespace::setVar(const qvMemory::StringView& name, float value)
        {
            lua_pushnumber(_state, static_cast<double>(value));
            _storeTop(name);
        }

        void LuaNamespace::setVar(const qvMemory::StringView& name, int value)
        {
            pushInt(_state, value);
            _storeTop(name);
        }

        void LuaNamespace::setVar(const qvMemory::StringView& name, bool value)
        {
            lua_pushboolean(_state, value ? 1 : 0);
            _storeTop(name);
        }

        void LuaNamespace::setObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName, void* object)
        {
            // The false below is the owned argument of pushUserObject: the script gets the object
            // without ownership. A null object clears the field instead.
            if (object == nullptr)
                lua_pushnil(_state);
            else
                pushUserObject(_state, object, false, typeName);
            _storeTop(name);
        }

        Namespace* LuaNamespace::setNamespace(const qvMemory::StringView& name)
        {
            LuaNamespace** found = _namespaces.find(name);
            if (found != nullptr)
            {
                warnRedefinition("namespace", name, _name, "namespace");
                return *found;
            }
            return _namespaces.insert(name, new LuaNamespace(name, _state, this));
        }

        UserType* LuaNamespace::setUserType(const qvMemory::StringView& name)
        {
            LuaUserType** found = _userTypes.find(name);
            LuaUserType* type = nullptr;
            if (found != nullptr)
            {
                warnRedefinition("user type", name, _name, "type");
                type = *found;
            }
            else
            {
                type = _userTypes.insert(name, new LuaUserType(name, _state, this));
            }
            // A known type is reused, not replaced, so pointers handed out earlier stay valid;
            // release() runs on a new type too.
            type->release();
            return type;
        }

        Function* LuaNamespace::setFunction(const qvMemory::StringView& name)
        {
            LuaFunction** found = _functions.find(name);
            LuaFunction* function = nullptr;
            if (found != nullptr)
            {
                warnRedefinition("function", name, _name, "function");
                function = *found;
            }
            else
            {
                function = _functions.insert(name, new LuaFunction(name, _fullName, _state));
            }
            function->reset();
            return function;
        }

        void LuaNamespace::clear()
        {
            // Recurses through the child namespaces before turning to the own table. The native
            // objects stay in the maps, so pointers to them remain valid after clear(), unlike
            // after release().
            for (auto& entry : _functions)
                entry.second->reset();
            for (auto& entry : _namespaces)
                entry.second->clear();
            _pushTable();
            if (lua_istable(_state, -1))
                clearTopTable(_state);
            lua_pop(_state, 1);
            collectTwice(_state);
        }

        void LuaNamespace::release()
        {
            // The functions are deleted and their map emptied before clear() runs, because clear()
            // calls reset() on what the map still holds. Child namespaces are deleted only after
            // clear(), which walks them once more. With the maps emptied at the end, a second
            // call, such as the one from the destructor, finds nothing left to delete.
            for (auto& entry : _functions)
                delete entry.second;
            _functions.clear();
            for (auto& entry : _namespaces)
                entry.second->release();
            for (auto& entry : _userTypes)
                entry.second->release();
            clear();
            for (auto& entry : _namespaces)
                delete entry.second;
            for (auto& entry : _userTypes)
                delete entry.second;
            _namespaces.clear();
            _userTypes.clear();
        }
    }
}
