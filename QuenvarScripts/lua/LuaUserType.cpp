/*
 * Exposes a native type to Lua as a metatable kept in the registry under the type's full name.
 * Declaring functions, attributes and element access fills native maps that the index and
 * new-index closures consult when a script reads or writes an object. Those closures carry the
 * type as their first upvalue, look up the receiver's block, and call the native code through
 * runGuarded and finishGuarded. Ownership ends in a finaliser on the object's block or, for types
 * whose objects hold their value, on a separate keeper. Destruction empties the maps, takes the
 * closures out of the metatable and detaches them, so that objects and closures which scripts
 * still hold no longer reach the type.
 */
#include <QuenvarScripts/lua/LuaBlocks.h>
#include <QuenvarScripts/lua/LuaGuard.h>
#include <QuenvarScripts/lua/LuaNamespace.h>
#include <QuenvarScripts/lua/LuaSerializer.h>
#include <QuenvarScripts/lua/LuaUserType.h>

#include <atomic>

namespace qvScripts
{
    namespace lua
    {
        namespace
        {
            // Metamethod names by USER_TYPE_OPERATOR value.
            constexpr const char* OPERATOR_METAMETHODS[] = {
                "__tostring", "__unm", "__add", "__sub", "__mul", "__div",
                "__mod", "__pow", "__concat", "__eq", "__lt", "__le",
            };
            // Bounds the operator value in setOperator: the table has 12 names, so 0 to 11 are
            // accepted and 12 is refused.
            constexpr int OPERATOR_COUNT = sizeof(OPERATOR_METAMETHODS) / sizeof(OPERATOR_METAMETHODS[0]);

            // Closures that a type puts in its metatable; cleared when the type goes, so that objects which
            // outlive it never reach it.
            constexpr const char* TYPE_CLOSURES[] = {"__index", "__newindex", "__gc", "new", "enableGc", "disableGc"};

#if !defined(QV_LUA52)
            // What the metatable's "__index" is where the interpreter compiles scripts: a script function, so
            // that finding a method costs no call into native code (the compiler sees through it). Attributes, elements, and every key of
            // a value that is no object of the type, go on to the native closure, which reports the errors.
            // Neither table it reads has a metatable, so plain indexing and comparison are raw ones, which the
            // interpreters without a compiler run without a call.
            constexpr const char INDEX_FACTORY[] =
                "local metatable, getters, index = ... "
                "local getmetatable, type = getmetatable, type "
                "return function(object, key) "
                "if getters[key] == nil and type(object) == 'userdata' and getmetatable(object) == metatable then "
                "local found = metatable[key] if found ~= nil then return found end end "
                "return index(object, key) end";

            // The registry key of the compiled factory, made once per state.
            const char INDEX_FACTORY_KEY = 0;

            // Leaves the compiled factory on top of the stack, whether it was cached or has just
            // been made. The factory is not the "__index" function itself: _setIndex calls it once
            // per type to get a function bound to that type's tables.
            void pushIndexFactory(lua_State* state)
            {
                // The key is the address of the constant, not its value, so it cannot collide with
                // a text key or with the integer references of luaL_ref in the same registry.
                lua_pushlightuserdata(state, const_cast<char*>(&INDEX_FACTORY_KEY));
                lua_rawget(state, LUA_REGISTRYINDEX);
                if (lua_isfunction(state, -1))
                    return;
                lua_pop(state, 1);
                // On failure luaL_loadbuffer leaves its error text on the stack, which is what
                // lua_error then raises.
                if (luaL_loadbuffer(state, INDEX_FACTORY, sizeof(INDEX_FACTORY) - 1, "=userTypeIndex") != 0)
                    lua_error(state);
                lua_pushlightuserdata(state, const_cast<char*>(&INDEX_FACTORY_KEY));
                // The store consumes this copy; the original stays on the stack as the result.
                lua_pushvalue(state, -2);
                lua_rawset(state, LUA_REGISTRYINDEX);
            }
#endif

            // The metatable key, as a light userdata of this address, under which a type whose objects hold
            // their value keeps its own address: no script can make that key.
            const char VALUE_TYPE_KEY = 0;

            // Writes the type's address into the metatable, or removes it when type is null. The
            // metatable is found by its registered name, so in the destructor this has to run
            // before that name is cleared.
            void setValueTypeField(lua_State* state, const char* metatableName, LuaUserType* type)
            {
                lua_getfield(state, LUA_REGISTRYINDEX, metatableName);
                if (lua_istable(state, -1))
                {
                    lua_pushlightuserdata(state, const_cast<char*>(&VALUE_TYPE_KEY));
                    if (type != nullptr)
                        lua_pushlightuserdata(state, type);
                    else
                        lua_pushnil(state);
                    lua_rawset(state, -3);
                }
                lua_pop(state, 1);
            }

            // Works for the closures made by pushClosure and for the index closure with three
            // upvalues, because the type comes first in both. Null means that the type was
            // destroyed and its closures detached; callers test for it before they touch the type.
            LuaUserType* upvalueType(lua_State* state)
            {
                return static_cast<LuaUserType*>(lua_touserdata(state, lua_upvalueindex(1)));
            }

            // Sets the owned flag of the call's single argument when it is an object of the closure's type.
            int setOwnedFlag(lua_State* state, unsigned char owned)
            {
                // With a detached type, or an argument that is no object of the type, the call
                // does nothing and raises no error. Otherwise enableGc makes the object owned
                // whatever it was before, while disableGc turns an owned object into a released
                // one and leaves a borrowed one borrowed.
                LuaUserType* type = upvalueType(state);
                UserObjectBlock* block = type != nullptr ? toUserObject(state, 1, type->getFullName()) : nullptr;
                // A borrowed object stays borrowed: giving up what the script never owned hands nothing on.
                if (block != nullptr)
                    block->owned = owned == RELEASED_OBJECT && block->owned == BORROWED_OBJECT ? BORROWED_OBJECT : owned;
                return 0;
            }

            // The block of the receiver at index 1, or a pushed error text and null.
            UserObjectBlock* receiver(lua_State* state, const LuaUserType& type, const char* operation)
            {
                UserObjectBlock* block = type.objectAt(state, 1);
                if (block == nullptr)
                    lua_pushstring(state, (qvMemory::StringView("Error while calling ") + operation +
                                           " on user type '" + type.getFullName() + "': the receiver is a " +
                                           lua_typename(state, lua_type(state, 1)) + ", not an object of that type.")
                                              .getData());
                return block;
            }

            // Attributes and elements of an object whose native object is gone (its finaliser ran) are not
            // reached: pushes the error text, -1.
            int refuseEmptyObject(lua_State* state, const LuaUserType& type, const char* operation)
            {
                // Lua copies the text, so the temporary string it is built in may end with the
                // statement. Callers return the -1 on to finishGuarded.
                lua_pushstring(state, (qvMemory::StringView("Error while calling ") + operation + " on user type '" +
                                       type.getFullName() + "': the object holds no native object.")
                                          .getData());
                return -1;
            }
        }

        LuaUserType::LuaUserType(const qvMemory::StringView& name, lua_State* state)
        : UserType(name)
        , _state(state)
        , _owner(nullptr)
        {
            _build();
        }

        // An owner "game" and a name "Actor" give the full name "game.Actor". That name keys the
        // registry and appears in error texts, while scripts find the type as "Actor" in the
        // owner's table. It must be complete before _build registers anything.
        LuaUserType::LuaUserType(const qvMemory::StringView& name, lua_State* state, LuaNamespace* owner)
        : UserType(name)
        , _state(state)
        , _owner(owner)
        {
            _fullName = owner->getFullName() + "." + name;
            _build();
        }

        // Registers the metatable, publishes it to scripts and installs the closures that the type
        // has from the start. "new" is not among them: it appears once setConstructor is called.
        void LuaUserType::_build()
        {
            _typeGeneration.fetch_add(1, std::memory_order_relaxed);
            // If the name is already registered, this pushes the existing table instead of a new
            // one, so two live types in a state need different full names.
            luaL_newmetatable(_state, _fullName.getData());
            lua_pushvalue(_state, -1);
            _metatableAddress = lua_topointer(_state, -1);
            // The reference keeps the table alive as long as the type, even if the named registry
            // entry were lost. The address taken above therefore cannot be reused by another
            // table, and comparing against it identifies the metatable.
            _metatableReference = luaL_ref(_state, LUA_REGISTRYINDEX);
            // Two copies are on the stack from here. Either branch below uses up one of them, the
            // owner branch by popping it along with the owner's table, and the pop after the
            // branches removes the other.
            lua_pushvalue(_state, -1);
            if (_owner == nullptr)
            {
                lua_setglobal(_state, _name.getData());
            }
            else
            {
                lua_getfield(_state, LUA_REGISTRYINDEX, _owner->_fullName.getData());
                if (lua_istable(_state, -1))
                {
                    lua_pushvalue(_state, -2);
                    lua_setfield(_state, -2, _name.getData());
                }
                lua_pop(_state, 2);
            }
            lua_pop(_state, 1);
            _setIndex();
            _setClosure("__newindex", &LuaUserType::newIndexClosure);
            lua_getfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
            lua_pushstring(_state, _fullName.getData());
            lua_setfield(_state, -2, "__name");
            lua_pop(_state, 1);
            // The empty destructor puts "__gc" in place before any object exists. From Lua 5.2 on,
            // a userdata is marked for finalisation only if its metatable has that field when the
            // metatable is set, so adding it later would miss the objects made before.
            setDestructor([](void*) {});
            _setClosure("enableGc", &LuaUserType::enableGcClosure);
            _setClosure("disableGc", &LuaUserType::disableGcClosure);
        }

        // Compares the metatable's address first, which needs no name look-up, and falls back to
        // the check by full name when that fails. Null means that neither check accepted the
        // value.
        UserObjectBlock* LuaUserType::objectAt(lua_State* state, int index) const
        {
            UserObjectBlock* block = blockOfType(state, index, _metatableAddress);
            return block != nullptr ? block : toUserObject(state, index, _fullName);
        }

        // Shared by all types in the process and raised whenever one is built or destroyed, so a
        // number remembered from before such a change no longer equals it. Relaxed order makes the
        // counting atomic but publishes no other data between threads.
        std::atomic<uint64_t> LuaUserType::_typeGeneration{1};

        void LuaUserType::_setIndex()
        {
#if defined(QV_LUA52)
            // Without a compiler a script function costs a call of its own and the calls of its checks: the
            // native closure alone costs less there. Beside the type, it holds the attribute names and the
            // metatable, so that it finds a method without a look-up of its own.
            lua_getfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
            // Without the metatable nothing is installed and _getterNames keeps its earlier value,
            // which _markGetter and release test before they use it.
            if (!lua_istable(_state, -1))
            {
                lua_pop(_state, 1);
                return;
            }
            lua_pushlightuserdata(_state, this);
            lua_newtable(_state);
            lua_pushvalue(_state, -1);
            _getterNames = luaL_ref(_state, LUA_REGISTRYINDEX);
            lua_pushvalue(_state, -3);
            // The upvalues are, in order, the type, the attribute names and the metatable.
            // upvalueType reads the first and _index the other two by number, so the order of the
            // pushes must not change.
            lua_pushcclosure(_state, &LuaUserType::indexClosure, 3);
            lua_pushvalue(_state, -1);
            // The reference lets the destructor detach this closure like those made by
            // pushClosure, even if a script still holds it.
            _closureReferences.push_back(luaL_ref(_state, LUA_REGISTRYINDEX));
            lua_setfield(_state, -2, "__index");
            lua_pop(_state, 1);
#else
            lua_getfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
            if (!lua_istable(_state, -1))
            {
                lua_pop(_state, 1);
                return;
            }
            // The three values pushed next are the factory's arguments in the order it unpacks
            // them: metatable, getters, index. For a method "move", the resulting function finds
            // no getters.move, sees that the object has this metatable and returns metatable.move;
            // the native closure is not entered.
            pushIndexFactory(_state);
            lua_pushvalue(_state, -2);
            lua_newtable(_state);
            lua_pushvalue(_state, -1);
            _getterNames = luaL_ref(_state, LUA_REGISTRYINDEX);
            // pushClosure leaves the closure on the stack as the third argument and returns a
            // reference to it. The script function captures the closure, so taking "__index" out
            // of the metatable would not cut off a captured copy; detaching it through this
            // reference does.
            _closureReferences.push_back(pushClosure(_state, &LuaUserType::indexClosure, this));
            lua_call(_state, 3, 1);
            lua_setfield(_state, -2, "__index");
            lua_pop(_state, 1);
#endif
        }

        // Records an attribute's name in the table that the index function checks before it
        // answers from the metatable. With an attribute and a method both called "length", the
        // mark sends the read on to the getter; without it the method would be returned.
        void LuaUserType::_markGetter(const qvMemory::StringView& name)
        {
            if (_getterNames == LUA_NOREF)
                return;
            lua_rawgeti(_state, LUA_REGISTRYINDEX, _getterNames);
            // Pushed with its length, as _index reads keys with theirs, so a name with an embedded
            // zero byte still matches.
            lua_pushlstring(_state, cString(name), name.getSize());
            lua_pushboolean(_state, 1);
            lua_rawset(_state, -3);
            lua_pop(_state, 1);
        }

        // The owner, if there is one, must still be alive here, since its full name is used to
        // find its table.
        LuaUserType::~LuaUserType()
        {
            // Comes first because it empties the attribute names in place and needs _getterNames,
            // which is given up just below.
            release();
            _typeGeneration.fetch_add(1, std::memory_order_relaxed);
            luaL_unref(_state, LUA_REGISTRYINDEX, _getterNames);
            luaL_unref(_state, LUA_REGISTRYINDEX, _metatableReference);
            luaL_unref(_state, LUA_REGISTRYINDEX, _keeperMetatable);
            setValueTypeField(_state, _fullName.getData(), nullptr);
            lua_getfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
            if (lua_istable(_state, -1))
                for (const char* closure : TYPE_CLOSURES)
                {
                    lua_pushnil(_state);
                    lua_setfield(_state, -2, closure);
                }
            lua_pop(_state, 1);

            // This nil is the new value of the global. In the owner branch it is not used and goes
            // with the owner's table in the pop of two.
            lua_pushnil(_state);
            if (_owner == nullptr)
            {
                lua_setglobal(_state, _name.getData());
            }
            else
            {
                lua_getfield(_state, LUA_REGISTRYINDEX, _owner->_fullName.getData());
                if (lua_istable(_state, -1))
                {
                    lua_pushnil(_state);
                    lua_setfield(_state, -2, _name.getData());
                }
                lua_pop(_state, 2);
            }
            // The name is dropped only now, because the steps above that reach the metatable find
            // it through this entry.
            lua_pushnil(_state);
            lua_setfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
            // Includes closures that were replaced in the meantime. After this, one that a script
            // kept finds a null type: the index, new-index and constructor closures raise an
            // error, while the finalisers and the two ownership switches do nothing.
            for (int reference : _closureReferences)
                detachClosure(_state, reference);
        }

        // Setting the same name again replaces the field, but the earlier closure keeps its place
        // in _closureReferences, so it too is detached when the type goes.
        void LuaUserType::_setClosure(const char* name, int (*closure)(lua_State*))
        {
            lua_getfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
            if (lua_istable(_state, -1))
            {
                _closureReferences.push_back(pushClosure(_state, closure, this));
                lua_setfield(_state, -2, name);
            }
            lua_pop(_state, 1);
        }

        // Methods, static functions and operators share one map. getStaticFunction therefore also
        // finds methods, and declaring a static function under a method's name reconfigures that
        // method. An unknown name gives null.
        Function* LuaUserType::getMethod(const qvMemory::StringView& name)
        {
            LuaFunction** found = _functions.find(name);
            return found != nullptr ? *found : nullptr;
        }

        Function* LuaUserType::getStaticFunction(const qvMemory::StringView& name)
        {
            return getMethod(name);
        }

        void LuaUserType::setConstructor(UserTypeConstructor constructor)
        {
            _constructor = std::move(constructor);
            _setClosure("new", &LuaUserType::constructorClosure);
        }

        // The closure reads _destructor when it runs, so a later call also changes how objects
        // that already exist are destroyed.
        void LuaUserType::setDestructor(UserTypeDestructor destructor)
        {
            _destructor = std::move(destructor);
            // Objects that hold their value have nothing to finalise: the destructor deletes the copies handed
            // over to native code only.
            if (_valueSize == 0)
                _setClosure("__gc", &LuaUserType::finaliserClosure);
        }

        // Switches the type to objects that hold their value in the block. It belongs before the
        // first object is made: the block's finaliser is removed here, and an owned object held by
        // address would no longer be destroyed by it.
        void LuaUserType::setValueLayout(size_t size, size_t alignment, UserTypeValueCopy copy)
        {
            // The last test accepts powers of two: 8 & 7 is 0, while 12 & 11 is 8 and is refused.
            // A refused layout changes nothing, so the type keeps its finaliser and its objects
            // held by address.
            if (size == 0 || size > FunctionParameter::VALUE_CAPACITY || alignment == 0 ||
                alignment > FunctionParameter::VALUE_ALIGNMENT || (alignment & (alignment - 1)) != 0)
            {
                logMessage(qvMemory::StringView("The value layout of user type '") + _fullName +
                               "' does not fit a script object; its objects stay held by address.",
                           "LuaUserType");
                return;
            }
            _valueSize = size;
            _valueAlignment = alignment;
            _valueCopy = std::move(copy);
            setValueTypeField(_state, _fullName.getData(), this);
            // Made once, so a second layout call keeps the same keeper metatable and the keepers
            // already handed out stay recognisable by its address.
            if (_keeperMetatable == LUA_NOREF)
            {
                lua_createtable(_state, 0, 1);
                _closureReferences.push_back(pushClosure(_state, &LuaUserType::keeperFinaliserClosure, this));
                // Set before any keeper gets this metatable, as Lua from 5.2 on requires for the
                // finaliser to run.
                lua_setfield(_state, -2, "__gc");
                _keeperMetatableAddress = lua_topointer(_state, -1);
                _keeperMetatable = luaL_ref(_state, LUA_REGISTRYINDEX);
            }
            // A block without a finaliser costs the collection nothing.
            lua_getfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
            if (lua_istable(_state, -1))
            {
                lua_pushnil(_state);
                lua_setfield(_state, -2, "__gc");
            }
            lua_pop(_state, 1);
        }

        // Pushes a small userdata that holds the object's address and destroys the object when it
        // is collected, in place of the finaliser that value-holding blocks lack. Returns false
        // and pushes nothing when no value layout was accepted, so the caller must not expect a
        // stack entry then.
        bool LuaUserType::pushKeeper(lua_State* state, void* object)
        {
            if (_keeperMetatable == LUA_NOREF)
                return false;
            *static_cast<void**>(lua_newuserdata(state, sizeof(void*))) = object;
            lua_rawgeti(state, LUA_REGISTRYINDEX, _keeperMetatable);
            lua_setmetatable(state, -2);
            return true;
        }

        int LuaUserType::keeperFinaliserClosure(lua_State* state)
        {
            // As for the objects' finaliser: keepers that outlive their type leave their object alone.
            LuaUserType* type = upvalueType(state);
            if (type == nullptr || lua_type(state, 1) != LUA_TUSERDATA || lua_getmetatable(state, 1) == 0)
                return 0;
            // Scripts can get hold of a metatable's "__gc" function in some set-ups and pass it
            // any userdata. The address comparison comes first so that the memory is read as a
            // pointer only when it belongs to a keeper.
            const bool keeper = lua_topointer(state, -1) == type->_keeperMetatableAddress;
            lua_pop(state, 1);
            auto* held = static_cast<void**>(lua_touserdata(state, 1));
            if (!keeper || *held == nullptr)
                return 0;
            // Taken out before the destructor runs, so a second call on the same keeper finds null
            // and returns.
            void* object = *held;
            *held = nullptr;
            LuaSerializer::forgetObject(object);
            if (type->_destructor)
                type->_destructor(object);
            return 0;
        }

        // Returns the type whose objects hold their value, or null for a metatable without that
        // mark, which includes types held by address and types already destroyed.
        LuaUserType* LuaUserType::valueTypeOf(lua_State* state, int metatableIndex)
        {
            // The pushes below would shift an index counted from the top, so it is made absolute
            // first.
            metatableIndex = absoluteIndex(state, metatableIndex);
            if (!lua_istable(state, metatableIndex))
                return nullptr;
            lua_pushlightuserdata(state, const_cast<char*>(&VALUE_TYPE_KEY));
            lua_rawget(state, metatableIndex);
            auto* type = lua_type(state, -1) == LUA_TLIGHTUSERDATA ? static_cast<LuaUserType*>(lua_touserdata(state, -1))
                                                                   : nullptr;
            lua_pop(state, 1);
            return type;
        }

        LuaUserType* LuaUserType::valueTypeOfObject(lua_State* state, int index)
        {
            if (lua_getmetatable(state, index) == 0)
                return nullptr;
            LuaUserType* type = valueTypeOf(state, -1);
            lua_pop(state, 1);
            return type;
        }

        // Declaring a name again returns the same LuaFunction after a reset, so pointers handed
        // out earlier stay valid but now describe the new declaration. The map owns the functions,
        // and release deletes them.
        Function* LuaUserType::setStaticFunction(const qvMemory::StringView& name)
        {
            LuaFunction** found = _functions.find(name);
            LuaFunction* function = nullptr;
            if (found != nullptr)
            {
                logMessage(qvMemory::StringView("Setting method '") + name + "' on user type '" + _name +
                               "', but this method is already registered. State will be changed, but this might "
                               "hold unexpected results",
                           "LuaUserType");
                function = *found;
            }
            else
            {
                function = _functions.insert(name, new LuaFunction(name, _fullName, _state));
            }
            function->reset();
            function->_hasReceiver = false;
            return function;
        }

        Function* LuaUserType::setMethod(const qvMemory::StringView& name, bool ownedReceiver)
        {
            // Every function of a user type is a LuaFunction.
            auto* function = static_cast<LuaFunction*>(setStaticFunction(name));
            // The receiver takes parameter 0, so the parameters a caller adds to the returned
            // function start at 1. The flag is set afterwards because setStaticFunction clears it.
            function->addParameter(ownedReceiver ? USER_TYPE_OWNED : USER_TYPE_BORROWED, _fullName);
            function->_hasReceiver = true;
            return function;
        }

        // An operator is an ordinary method stored under its metamethod name; value 7, for
        // example, declares "__pow". Returns null for a value outside the table.
        Function* LuaUserType::setOperator(USER_TYPE_OPERATOR op)
        {
            const int value = static_cast<int>(op);
            if (value < 0 || value >= OPERATOR_COUNT)
            {
                logMessage(qvMemory::StringView("Unknown build in function, can't process overload for type '") +
                               _fullName + "'. Aborting.",
                           "LuaUserType");
                return nullptr;
            }
            Function* function = setMethod(OPERATOR_METAMETHODS[value], false);
            // The entries from "__add" on take two operands, so a second parameter of the same
            // type is declared. "__tostring" and "__unm" come before it and take the receiver
            // alone.
            if (value >= ADD)
                function->addParameter(USER_TYPE_OWNED, _fullName);
            return function;
        }

        // Getter and setter are stored independently. An attribute with only a getter has no
        // setter record, and _newIndex then drops assignments to it without an error.
        void LuaUserType::setAttribute(const UserTypeAttribute& attribute)
        {
            if (attribute._getter)
            {
                _getters.insert(attribute._name, GetterRecord{attribute._getter, attribute._keepsReceiver});
                _markGetter(attribute._name);
            }
            if (attribute._setter)
            {
                // A second declaration replaces the first one's parameters instead of piling up after them.
                SetterRecord record;
                record._function = attribute._setter;
                record._refusesNil = attribute._refusesNil;
                // Slot 0 is the receiver and slot 1 the assigned value; _newIndex fills them by
                // these positions.
                declareParameter(record._parameters, USER_TYPE_OWNED, _fullName);
                declareParameter(record._parameters, attribute._type, attribute._userTypeName);
                _setters.insert(attribute._name, std::move(record));
            }
        }

        void LuaUserType::acceptDerived(const qvMemory::StringView& derivedFullName)
        {
            // The metatable's "__derived" set, made on the first derived type.
            lua_getfield(_state, LUA_REGISTRYINDEX, _fullName.getData());
            if (!lua_istable(_state, -1))
            {
                lua_pop(_state, 1);
                return;
            }
            lua_getfield(_state, -1, "__derived");
            if (!lua_istable(_state, -1))
            {
                lua_pop(_state, 1);
                lua_newtable(_state);
                lua_pushvalue(_state, -1);
                lua_setfield(_state, -3, "__derived");
            }
            // The set is keyed by name, so accepting "game.Child" stores __derived["game.Child"] =
            // true and repeating it changes nothing.
            lua_pushlstring(_state, derivedFullName.getData(), derivedFullName.getSize());
            lua_pushboolean(_state, 1);
            lua_rawset(_state, -3);
            lua_pop(_state, 2);
        }

        void LuaUserType::setArrayAccess(const UserTypeArrayAccess& access)
        {
            if (access._read)
            {
                // Reading is registered as a method with the receiver in slot 0 and the index in
                // slot 1, the slots that _index fills. The name is the key _index looks up for
                // numeric keys, so both places must agree.
                Function* read = setMethod("__arrayRead", false);
                read->addParameter(INT, qvMemory::StringView());
                read->setFunction(access._read);
                _elementsKeepReceiver = access._keepsReceiver;
            }
            if (access._write)
            {
                SetterRecord record;
                record._function = access._write;
                record._refusesNil = access._refusesNil;
                // Three slots in the order _newIndex expects: receiver, index, value. The record
                // sits in the map of attribute setters under a reserved name.
                declareParameter(record._parameters, USER_TYPE_OWNED, _fullName);
                declareParameter(record._parameters, INT, qvMemory::StringView());
                declareParameter(record._parameters, access._type, access._userTypeName);
                _setters.insert("__arrayWrite", std::move(record));
            }
        }

        // Drops the functions, attributes and element access but leaves the metatable, its
        // closures, the constructor and the destructor in place. Function pointers obtained from
        // the declaring methods dangle afterwards.
        void LuaUserType::release()
        {
            for (auto& entry : _functions)
                delete entry.second;
            _functions.clear();
            _getters.clear();
            if (_getterNames != LUA_NOREF)
            {
                // Emptied in place: the metatable's "__index" holds this table.
                lua_rawgeti(_state, LUA_REGISTRYINDEX, _getterNames);
                lua_pushnil(_state);
                while (lua_next(_state, -2) != 0)
                {
                    lua_pop(_state, 1);
                    // The stack now holds the table, the key and a copy of the key. The store uses
                    // up the copy, and the original key stays for the next lua_next; Lua allows
                    // clearing existing fields during a traversal.
                    lua_pushvalue(_state, -1);
                    lua_pushnil(_state);
                    lua_rawset(_state, -4);
                }
                lua_pop(_state, 1);
            }
            _setters.clear();
            _elementsKeepReceiver = false;
        }

        int LuaUserType::constructorClosure(lua_State* state)
        {
            LuaUserType* type = upvalueType(state);
            if (type == nullptr)
                return raiseDetached(state);
            // An object of a type that holds values gets its block once made: the block has no finaliser, so
            // the marshalling gives it a keeper of the new object.
            UserObjectBlock* block = type->_valueSize != 0 ? nullptr : pushUserObject(state, nullptr, false, type->_fullName);
            // For a type held by address, the block is already on the stack, empty and not owned.
            // If construction fails, its finaliser finds nothing owned, and once it succeeds no
            // further Lua allocation stands between the new object and its owner.
            const int count = runGuarded(
                state,
                [&]() {
                    // The native constructor receives an empty parameter list, so arguments that a
                    // script passes to "new" do not reach it.
                    void* made = type->_constructor ? type->_constructor(FunctionParameters()) : nullptr;
                    if (block == nullptr)
                    {
                        pushUserObject(state, made, true, type->_fullName);
                        return 1;
                    }
                    block->object = made;
                    block->owned = 1;
                    return 1;
                },
                false, "LuaUserType");
            return finishGuarded(state, count);
        }

        // Finds the destructor for an object without knowing its type beforehand. Returns an empty
        // one when the value is no user object or its type is gone.
        UserTypeDestructor LuaUserType::destructorOf(lua_State* state, int index)
        {
            index = absoluteIndex(state, index);
            if (!isUserObjectBlock(state, index) || lua_getmetatable(state, index) == 0)
                return {};
            // The finaliser's upvalue is the type, null once the type is gone.
            lua_getfield(state, -1, "__gc");
            LuaUserType* type = nullptr;
            // Another userdata's "__gc" may be any function, so its upvalue is read as a type only
            // after the function proves to be this class's finaliser.
            if (lua_tocfunction(state, -1) == &LuaUserType::finaliserClosure && lua_getupvalue(state, -1, 1) != nullptr)
            {
                type = static_cast<LuaUserType*>(lua_touserdata(state, -1));
                lua_pop(state, 1);
            }
            lua_pop(state, 1);
            // A type whose objects hold their value has no finaliser: its metatable names it.
            if (type == nullptr)
                type = valueTypeOf(state, -1);
            lua_pop(state, 1);
            return type != nullptr && toUserObject(state, index, type->_fullName) != nullptr ? type->_destructor
                                                                                              : UserTypeDestructor();
        }

        int LuaUserType::finaliserClosure(lua_State* state)
        {
            // Objects that outlive their type are left alone: its destructor is gone with it.
            LuaUserType* type = upvalueType(state);
            if (type == nullptr)
                return 0;
            UserObjectBlock* block = type->objectAt(state, 1);
            // Borrowed and released objects belong to native code, and a block that does not hold
            // an address has no separate object to delete.
            if (block == nullptr || block->owned != OWNED_OBJECT || block->held != HOLDS_ADDRESS)
                return 0;
            // Cleared before the destructor runs: a second call on the same block finds nothing to destroy.
            void* object = block->object;
            block->owned = BORROWED_OBJECT;
            block->object = nullptr;
            // Done before the destructor frees the memory: the address may be given to another
            // object later, and a serialised record must not then stand for that one.
            LuaSerializer::forgetObject(object);
            if (type->_destructor)
                type->_destructor(object);
            return 0;
        }

        int LuaUserType::enableGcClosure(lua_State* state)
        {
            return setOwnedFlag(state, OWNED_OBJECT);
        }

        int LuaUserType::disableGcClosure(lua_State* state)
        {
            return setOwnedFlag(state, RELEASED_OBJECT);
        }

        int LuaUserType::indexClosure(lua_State* state)
        {
            LuaUserType* type = upvalueType(state);
            if (type == nullptr)
                return raiseDetached(state);
            return finishGuarded(state, type->_index(state));
        }

        int LuaUserType::newIndexClosure(lua_State* state)
        {
            LuaUserType* type = upvalueType(state);
            if (type == nullptr)
                return raiseDetached(state);
            return finishGuarded(state, type->_newIndex(state));
        }

        // Looks for an element first, then an attribute, then an entry of the metatable. Returns
        // the number of results, or -1 with an error text on the stack; 0 reads as nil in the
        // script.
        int LuaUserType::_index(lua_State* state)
        {
            UserObjectBlock* block = receiver(state, *this, "__index");
            if (block == nullptr)
                return -1;
            void* object = block->object;
#if defined(QV_LUA52)
            // A method is answered at once: a text key that the metatable (the closure's third upvalue) holds
            // and that names no attribute (the second). No method has a number's name: elements come below.
            if (lua_type(state, 2) == LUA_TSTRING)
            {
                lua_pushvalue(state, 2);
                lua_rawget(state, lua_upvalueindex(3));
                if (!lua_isnil(state, -1))
                {
                    lua_pushvalue(state, 2);
                    lua_rawget(state, lua_upvalueindex(2));
                    const bool attribute = !lua_isnil(state, -1);
                    lua_pop(state, 1);
                    if (!attribute)
                        return 1;
                }
                lua_pop(state, 1);
            }
#endif
            // lua_isnumber also accepts text that converts to a number, so object["3"] is an
            // element access just like object[3] and is not looked up as an attribute.
            if (lua_isnumber(state, 2))
            {
                LuaFunction** read = _functions.find("__arrayRead");
                if (read == nullptr)
                    return 0;
                if (object == nullptr)
                    return refuseEmptyObject(state, *this, "__index");
                LuaFunction* function = *read;
                const int32_t index = toInt(state, 2);
                return runGuarded(
                    state,
                    [&]() {
                        // Slots 0 and 1 are those declared by setArrayAccess. They belong to the
                        // function and are overwritten on each read.
                        function->_parameters[0]._object = object;
                        function->_parameters[1]._int = index;
                        const FunctionParameter result = function->_function(
                            FunctionParameters(function->_parameters.data(), function->_parameters.size()));
                        return _fillPart(state, result, _elementsKeepReceiver, _fullName);
                    },
                    false, "LuaUserType");
            }
            size_t size = 0;
            // The view made from this pointer stays valid because the key remains on the stack at
            // index 2. A key that is neither text nor a number, such as true, gives null and reads
            // as nil.
            const char* key = lua_tolstring(state, 2, &size);
            if (key == nullptr)
                return 0;
            const qvMemory::StringView name(key, size);
            GetterRecord* getter = _getters.find(name);
            if (getter != nullptr)
            {
                if (object == nullptr)
                    return refuseEmptyObject(state, *this, "__index");
                return runGuarded(
                    state,
                    [&]() {
                        const FunctionParameter result = getter->_function(object);
                        return _fillPart(state, result, getter->_keepsReceiver, name);
                    },
                    false, "LuaUserType");
            }
            // Methods live in the metatable; so do "new", "enableGc", "disableGc" and "__name". The receiver's
            // is the registered one (its check above made sure), reached without looking the name up.
            if (lua_getmetatable(state, 1) == 0)
                return 0;
            // A raw look-up is enough, and no metamethod can run from it.
            lua_pushvalue(state, 2);
            lua_rawget(state, -2);
            if (lua_isnil(state, -1))
                return 0;
            return 1;
        }

        int LuaUserType::_fillPart(lua_State* state, const FunctionParameter& result, bool keepsReceiver,
                                   const qvMemory::StringView& name)
        {
            const int count = fillOutput(state, result, name, keepsReceiver);
            const bool object = result._type == USER_TYPE_OWNED || result._type == USER_TYPE_BORROWED;
            // A part that lives inside its receiver must not outlast it: after part = object.child
            // and object = nil, the script still uses the part, so it is tied to the receiver at
            // index 1. Results that are not user objects need no such tie.
            if (keepsReceiver && object && count == 1)
                keepAliveWith(state, -1, 1);
            return count;
        }

        int LuaUserType::_newIndex(lua_State* state)
        {
            UserObjectBlock* block = receiver(state, *this, "__newindex");
            if (block == nullptr)
                return -1;
            void* object = block->object;
            // As in _index, text such as "3" counts as an element, so an attribute with a numeric
            // name could not be assigned.
            const bool element = lua_isnumber(state, 2) != 0;
            SetterRecord* record = nullptr;
            qvMemory::StringView name;
            if (element)
            {
                record = _setters.find("__arrayWrite");
            }
            else
            {
                size_t size = 0;
                const char* key = lua_tolstring(state, 2, &size);
                if (key == nullptr)
                    return 0;
                name = qvMemory::StringView(key, size);
                record = _setters.find(name);
            }
            // Assigning to an unknown name, to an attribute without a setter or to an element of a
            // type without write access is ignored, and the script gets no error.
            if (record == nullptr)
                return 0;
            if (object == nullptr)
                return refuseEmptyObject(state, *this, "__newindex");
            const int32_t index = element ? toInt(state, 2) : 0;
            return runGuarded(
                state,
                [&]() {
                    record->_parameters[0]._object = object;
                    if (element)
                    {
                        record->_parameters[1]._int = index;
                        // The value is at stack index 3 in both cases, but its slot is 2 for
                        // elements, where the index takes slot 1, and 1 for attributes.
                        requestParameter(state, record->_parameters[2], 3, _fullName, record->_refusesNil);
                    }
                    else
                    {
                        requestParameter(state, record->_parameters[1], 3, name, record->_refusesNil);
                    }
                    record->_function(FunctionParameters(record->_parameters.data(), record->_parameters.size()));
                    return 0;
                },
                false, "LuaUserType");
        }
    }
}
