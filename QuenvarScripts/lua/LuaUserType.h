#pragma once

#include <QuenvarScripts/NameMap.h>
#include <QuenvarScripts/UserType.h>
#include <QuenvarScripts/lua/LuaFunction.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>

#include <atomic>
#include <vector>

namespace qvScripts
{
    namespace lua
    {
        class LuaNamespace;

        // A native class: its metatable, registered under the full name, is what scripts see as the type.
        class QV_SCRIPTS_API LuaUserType : public UserType
        {
        public:
            struct SetterRecord
            {
                std::vector<FunctionParameter> _parameters;
                NativeProcedure _function;
                bool _refusesNil = false;
            };

            struct GetterRecord
            {
                AttributeGetter _function;
                bool _keepsReceiver = false;
            };

            // A top-level type, stored as the global of its name.
            LuaUserType(const qvMemory::StringView& name, lua_State* state);
            // A type of a namespace, stored as the field of its name in the namespace's table.
            LuaUserType(const qvMemory::StringView& name, lua_State* state, LuaNamespace* owner);
            LuaUserType(const LuaUserType&) = delete;
            LuaUserType& operator=(const LuaUserType&) = delete;
            ~LuaUserType() override;

            Function* getMethod(const qvMemory::StringView& name) override;
            Function* getStaticFunction(const qvMemory::StringView& name) override;
            void setConstructor(UserTypeConstructor constructor) override;
            void setDestructor(UserTypeDestructor destructor) override;
            void setValueLayout(size_t size, size_t alignment, UserTypeValueCopy copy) override;
            Function* setMethod(const qvMemory::StringView& name, bool ownedReceiver) override;
            Function* setStaticFunction(const qvMemory::StringView& name) override;
            Function* setOperator(USER_TYPE_OPERATOR op) override;
            void setAttribute(const UserTypeAttribute& attribute) override;
            void setArrayAccess(const UserTypeArrayAccess& access) override;
            void acceptDerived(const qvMemory::StringView& derivedFullName) override;
            void release() override;

            // The block at the index when it is an object of this type (or of a derived one), else null.
            UserObjectBlock* objectAt(lua_State* state, int index) const;

            // Changes whenever a type of any state is made or destroyed: what a cached metatable of a type
            // name is checked against.
            static uint64_t generation() { return _typeGeneration.load(std::memory_order_relaxed); }
            static std::atomic<uint64_t> _typeGeneration;

            // The destructor of the type of the user object at the index (what its collection would run);
            // empty when the value is no object of a live type.
            static UserTypeDestructor destructorOf(lua_State* state, int index);
            // The live type whose objects hold their value, of the metatable at the index; null for any other.
            static LuaUserType* valueTypeOf(lua_State* state, int metatableIndex);
            // The same for the metatable of the value at the index.
            static LuaUserType* valueTypeOfObject(lua_State* state, int index);
            // For such a type: pushes a keeper that deletes the native object with the type's destructor when
            // it is collected. False, pushing nothing, for a type whose objects hold an address.
            bool pushKeeper(lua_State* state, void* object);

            // Metatable closures; each has the type as its single upvalue.
            static int constructorClosure(lua_State* state);
            static int finaliserClosure(lua_State* state);
            static int keeperFinaliserClosure(lua_State* state);
            static int enableGcClosure(lua_State* state);
            static int disableGcClosure(lua_State* state);
            static int indexClosure(lua_State* state);
            static int newIndexClosure(lua_State* state);

            NameMap<LuaFunction*> _functions;
            NameMap<GetterRecord> _getters;
            // Objects read by index are parts of the receiver and keep it alive.
            bool _elementsKeepReceiver = false;
            NameMap<SetterRecord> _setters;
            UserTypeConstructor _constructor;
            UserTypeDestructor _destructor;
            // Set by setValueLayout: the size and alignment of a value kept in a block, 0 for none.
            size_t _valueSize = 0;
            size_t _valueAlignment = 0;
            UserTypeValueCopy _valueCopy;
            lua_State* _state;
            LuaNamespace* _owner;

        private:
            void _build();
            // "__index": the script function over the getter names and the native closure.
            void _setIndex();
            void _markGetter(const qvMemory::StringView& name);
            // Sets field name of the metatable to a closure of the type, or to nil.
            void _setClosure(const char* name, int (*closure)(lua_State*));
            int _index(lua_State* state);
            // Pushes an attribute's or element's value; an object that is part of the receiver (at index 1)
            // keeps it alive.
            int _fillPart(lua_State* state, const FunctionParameter& result, bool keepsReceiver,
                          const qvMemory::StringView& name);
            // Every closure of the type, detached when it goes.
            std::vector<int> _closureReferences;
            // The names of the attributes that can be read, as keys of a table the "__index" function holds.
            int _getterNames = -2; // LUA_NOREF until the metatable has its "__index"
            // The metatable itself, which the objects of exactly this type have, held while the type lives.
            int _metatableReference = -2;
            const void* _metatableAddress = nullptr;
            // The metatable of the keepers, made with the value layout.
            int _keeperMetatable = -2; // LUA_NOREF
            const void* _keeperMetatableAddress = nullptr;
            int _newIndex(lua_State* state);
        };
    }
}
