/*
 * Holds one script namespace as a native object over a Lua table, with maps that own the child
 * namespaces, user types and functions made through it. setNamespace, setUserType and setFunction
 * create an entry or reuse the known one, setVar and setObject write into the table, and the get
 * methods look in the maps alone. clear() keeps the owned objects, while release() deletes them.
 */
#pragma once

#include <QuenvarScripts/Namespace.h>
#include <QuenvarScripts/NameMap.h>
#include <QuenvarScripts/lua/LuaFunction.h>
#include <QuenvarScripts/lua/LuaUserType.h>

namespace qvScripts
{
    namespace lua
    {
        // A table registered under the namespace's full name, stored as a global or in its parent's table.
        class QV_SCRIPTS_API LuaNamespace : public Namespace
        {
        public:
            LuaNamespace(const qvMemory::StringView& name, lua_State* state);
            LuaNamespace(const qvMemory::StringView& name, lua_State* state, LuaNamespace* parent);
            // Not copyable: the maps own raw pointers and the destructor removes the table from
            // Lua, so a copy would do both twice.
            LuaNamespace(const LuaNamespace&) = delete;
            LuaNamespace& operator=(const LuaNamespace&) = delete;
            ~LuaNamespace() override;

            using Namespace::setVar;

            Namespace* getNamespace(const qvMemory::StringView& name) override;
            UserType* getUserType(const qvMemory::StringView& name) override;
            void setVar(const qvMemory::StringView& name, const ScriptObjectReference& value) override;
            void setVar(const qvMemory::StringView& name, const qvMemory::StringView& value) override;
            void setVar(const qvMemory::StringView& name, double value) override;
            void setVar(const qvMemory::StringView& name, float value) override;
            void setVar(const qvMemory::StringView& name, int value) override;
            void setVar(const qvMemory::StringView& name, bool value) override;
            void setObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName, void* object) override;
            Namespace* setNamespace(const qvMemory::StringView& name) override;
            UserType* setUserType(const qvMemory::StringView& name) override;
            Function* setFunction(const qvMemory::StringView& name) override;
            void clear() override;
            void release() override;

            qvMemory::StringView getFullName() const { return _fullName; }

            NameMap<LuaNamespace*> _namespaces;
            NameMap<LuaUserType*> _userTypes;
            NameMap<LuaFunction*> _functions;
            // Registry key of the table; for a child it is the parent's full name, a dot and the
            // own name.
            qvMemory::String _fullName;
            lua_State* _state;
            // Null for a root namespace, whose table is a global. Not owned, and must outlive this
            // object.
            LuaNamespace* _parent;

        private:
            void _create();
            // Pushes this namespace's table (nil when it is gone).
            void _pushTable() const;
            // Stores the value on top of the stack as field name of the table, popping it.
            void _storeTop(const qvMemory::StringView& name);
        };
    }
}
