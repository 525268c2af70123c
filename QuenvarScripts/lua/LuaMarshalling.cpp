/*
 * Moves values between the interpreter's stack and FunctionParameter slots, and wraps native
 * objects in tagged userdata blocks. Inbound, requestParameter picks a reader by the parameter's
 * _type and requestReceiver adds a null test after it; a mismatch ends in failRead, which throws.
 * Outbound, fillOutput pushes the parameter and returns how many values it left on the stack. Both
 * directions meet in UserObjectBlock: the tag shows that the bytes are a block, the metatable
 * registered under the type name shows its type, and owned and held tell whose the native object
 * is. Functions that take a metatable on top of the stack put the block in its place, so the stack
 * height stays the same.
 */
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/lua/LuaBlocks.h>
#include <QuenvarScripts/lua/LuaCompat.h>
#include <QuenvarScripts/lua/LuaLiveStates.h>
#include <QuenvarScripts/lua/LuaMarshalling.h>
#include <QuenvarScripts/lua/LuaScriptObjectInterpreterReference.h>
#include <QuenvarScripts/lua/LuaUserType.h>

#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <string>

namespace qvScripts
{
    namespace lua
    {
        // Only the address matters, not the zero stored there. The extern is needed because a
        // const at namespace scope would otherwise be private to this source file.
        extern const char USER_OBJECT_BLOCK_TAG = 0;

        namespace
        {
            bool sameText(const char* data, size_t size, const qvMemory::StringView& other)
            {
                // Sizes are compared first, so memcmp never reads past the shorter text, and an
                // empty text never reaches it, since its data pointer may be null.
                return size == other.getSize() && (size == 0 || std::memcmp(data, other.getData(), size) == 0);
            }

            // Builds the text and throws it, so callers put the parameter in its final state
            // before the call. The index must still name the offending value: anything pushed
            // since has to be popped first if the index is relative.
            [[noreturn]] void failRead(lua_State* state, int index, const qvMemory::StringView& functionName,
                                       const qvMemory::StringView& expected)
            {
                // Level 1 is the function that called the running native one, so the line is the
                // script's line of the call. It stays -1 when there is no such level or the caller
                // has no line information.
                lua_Debug record;
                int line = -1;
                if (lua_getstack(state, 1, &record) != 0 && lua_getinfo(state, "nSl", &record) != 0)
                    line = record.currentline;
                TextException text("Error l.");
                text += std::to_string(line).c_str();
                text += " while calling ";
                text += functionName;
                text += ". Expected ";
                text += expected;
                text += ", got ";
                text += lua_typename(state, lua_type(state, index));
                text += ".";
                throw text;
            }

            void resetScriptObject(lua_State* state, FunctionParameter& parameter)
            {
                // The slot gets a fresh reference before the error is thrown, so a failed read
                // does not leave the function or table of an earlier call in it.
                parameter._scriptObject = ScriptObjectReference(
                    new LuaScriptObjectInterpreterReference(state, 0, ReleaseHook(), parameter._type));
            }

            void readScriptObject(lua_State* state, FunctionParameter& parameter, int index,
                                  const qvMemory::StringView& functionName)
            {
                // The test is on the raw type: a table with a "__call" metamethod is refused as a
                // function, and nil is refused for both types whatever refuseNil says.
                const bool accepted = parameter._type == SCRIPT_FUNCTION ? lua_isfunction(state, index)
                                                                         : lua_istable(state, index);
                if (!accepted)
                {
                    resetScriptObject(state, parameter);
                    failRead(state, index, functionName,
                             parameter._type == SCRIPT_FUNCTION ? "lua function" : "lua object");
                }
                // referenceTop works on the top of the stack, so it gets a copy and the argument
                // keeps its own slot.
                lua_pushvalue(state, index);
                parameter._scriptObject = referenceTop(state, parameter._type);
            }

            void readUserObject(lua_State* state, FunctionParameter& parameter, int index,
                                const qvMemory::StringView& functionName, bool refuseNil)
            {
                // Only an actual nil passes here. An argument the script left out has no type at
                // all, so it goes on to toUserObject, is refused there and is reported as "no
                // value".
                if (lua_isnil(state, index) && !refuseNil)
                {
                    parameter._object = nullptr;
                    // The view of an earlier call would otherwise stay in the slot beside a null
                    // object.
                    parameter._view.reset();
                    return;
                }
                // Only a parameter of any type records the argument's own name: the copy costs an allocation.
                const bool anyType = parameter._string.empty();
                qvMemory::String foundName;
                // The found name goes to a local, not into the parameter, because
                // parameter._string is itself the type name being compared during the call.
                UserObjectBlock* block = toUserObject(state, index, parameter._string, anyType ? &foundName : nullptr);
                if (block == nullptr)
                {
                    parameter._object = nullptr;
                    // The expected text is the declared name: copy it out of the parameter before throwing.
                    const qvMemory::String expected(parameter._string);
                    failRead(state, index, functionName, expected);
                }
                // An object whose native object is gone (erased, or handed over) counts as nil where nil is refused.
                if (block->object == nullptr && refuseNil)
                {
                    parameter._object = nullptr;
                    const qvMemory::String expected(parameter._string);
                    failRead(state, index, functionName, expected);
                }
                // May still be null when refuseNil is not set: a block whose native object is gone
                // then reads just like nil.
                parameter._object = block->object;
                // From here on the parameter's text is the found type name. A later read through
                // the same parameter accepts any type only if the text has been emptied again.
                if (anyType)
                    parameter._string = std::move(foundName);
                if (parameter._type == USER_TYPE_OWNED)
                    keepArgumentView(state, parameter, index);
            }
        }

        void keepArgumentView(lua_State* state, FunctionParameter& parameter, int index)
        {
            ScriptObjectInterpreterView* held = parameter._view.getInterpreterView();
            // Only this marshalling puts views in the slots; the type check costs less than a cast's search.
            auto* view = held != nullptr && typeid(*held) == typeid(LuaScriptObjectInterpreterView)
                             ? static_cast<LuaScriptObjectInterpreterView*>(held)
                             : nullptr;
            if (view == nullptr)
            {
                // The index is made absolute because the view outlives this call, and a relative
                // index would name another slot after the next push.
                parameter._view.reset(
                    new LuaScriptObjectInterpreterView(state, absoluteIndex(state, index), releaseRegistryReference));
                return;
            }
            // The state is renewed along with the index: the same parameter may be read next from
            // another thread of the interpreter, whose stack is a different one.
            view->_state = state;
            view->_stackIndex = absoluteIndex(state, index);
        }

        bool isUserObjectBlock(lua_State* state, int index)
        {
            index = absoluteIndex(state, index);
            // The type test leaves out light userdata, which have no block behind the pointer. The
            // size test must come before the tag is read, as a smaller userdata of another library
            // ends before the header does.
            if (lua_type(state, index) != LUA_TUSERDATA || userdataSize(state, index) < sizeof(UserObjectBlock))
                return false;
            return static_cast<const UserObjectBlock*>(lua_touserdata(state, index))->tag == &USER_OBJECT_BLOCK_TAG;
        }

        UserObjectBlock* newUserObjectBlock(lua_State* state)
        {
            // The interpreter does not clear the new bytes, so every field is set here. Callers
            // then overwrite only those that differ.
            auto* block = static_cast<UserObjectBlock*>(lua_newuserdata(state, sizeof(UserObjectBlock)));
            block->tag = &USER_OBJECT_BLOCK_TAG;
            block->type = nullptr;
            block->object = nullptr;
            // Zero is BORROWED_OBJECT: until the caller says otherwise, the block claims nothing.
            block->owned = 0;
            block->held = HOLDS_ADDRESS;
            return block;
        }

        bool handOverUserObject(lua_State* state, int index, void*& object)
        {
            index = absoluteIndex(state, index);
            if (!isUserObjectBlock(state, index))
                return false;
            auto* block = static_cast<UserObjectBlock*>(lua_touserdata(state, index));
            // A RELEASED_OBJECT block passes this test, so an object given up through "disableGc"
            // can still be handed on.
            if (block->owned == BORROWED_OBJECT || block->object == nullptr)
                return false;
            // Covers HOLDS_VALUE and HOLDS_KEPT_VALUE alike. The first lives in the block's bytes
            // and the second is deleted by its keeper, so neither address could be given away.
            if (block->held != HOLDS_ADDRESS)
            {
                // The value is the block's: the taker gets a native object of its own.
                const LuaUserType* type = LuaUserType::valueTypeOfObject(state, index);
                if (type == nullptr || !type->_valueCopy)
                    return false;
                // The copy is made before the block is changed: if it throws, the script's object
                // is still intact.
                object = type->_valueCopy(block->object);
            }
            else
            {
                object = block->object;
            }
            // With both fields cleared, a second hand-over of the same object stops at the test
            // above and returns false, so two takers cannot get the same native object.
            block->owned = BORROWED_OBJECT;
            block->object = nullptr;
            return true;
        }

        UserObjectBlock* pushUserObject(lua_State* state, void* object, bool owned, const qvMemory::StringView& typeName,
                                        bool part)
        {
            if (!typeName.empty())
            {
                // The registry has no metatable: a raw read by the sized name finds what luaL_getmetatable would.
                lua_pushlstring(state, typeName.getData(), typeName.getSize());
                lua_rawget(state, LUA_REGISTRYINDEX);
                // The metatable is left on top on purpose: pushObjectOfMetatable consumes it and
                // leaves the block in its slot.
                if (lua_istable(state, -1))
                    return pushObjectOfMetatable(state, object, owned, part);
                lua_pop(state, 1);
            }
            // Without a metatable the block carries the address but has no type, so toUserObject
            // returns null for it, even when any type is accepted.
            UserObjectBlock* block = newUserObjectBlock(state);
            block->object = object;
            block->owned = owned ? OWNED_OBJECT : BORROWED_OBJECT;
            return block;
        }

        // Owned objects and null pointers get a new block on each call; only a borrowed, non-null
        // object goes through pushBorrowedObject.
        UserObjectBlock* pushObjectOfMetatable(lua_State* state, void* object, bool owned, bool part)
        {
            // A borrowed object may go while the script holds it: its deleter reaches the shared block.
            if (!owned && object != nullptr)
                return pushBorrowedObject(state, object, part);
            return newBlockOfMetatable(state, object, owned ? OWNED_OBJECT : BORROWED_OBJECT);
        }

        // The alignment must be a power of two, as the mask below relies on it. The value must
        // stay readable across the allocation, which can run a step of the collector.
        UserObjectBlock* newValueBlock(lua_State* state, const void* type, const void* value, size_t size, size_t alignment)
        {
            // The interpreter aligns a block's bytes for plain C types only: a wider-aligned value sits at the
            // first suitably aligned address after the header.
            auto* block = static_cast<UserObjectBlock*>(lua_newuserdata(state, sizeof(UserObjectBlock) + alignment - 1 + size));
            const auto after = reinterpret_cast<uintptr_t>(block + 1);
            // Rounds up to the next multiple of the alignment. With the header ending at 1032 and
            // an alignment of 16, (1032 + 15) & ~15 is 1040: 8 of the 15 spare bytes are skipped.
            // With an alignment of 8 the result is 1032 itself and the spare bytes stay unused
            // behind the value.
            void* held = reinterpret_cast<void*>((after + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1));
            FunctionParameter::copyValueBytes(held, value, size);
            block->tag = &USER_OBJECT_BLOCK_TAG;
            block->type = type;
            // The pointer leads into the block's own bytes. That holds because the interpreter
            // does not move a userdata while it is alive.
            block->object = held;
            block->owned = OWNED_OBJECT;
            block->held = HOLDS_VALUE;
            return block;
        }

        UserObjectBlock* newValueBlockOfMetatable(lua_State* state, const void* value, size_t size, size_t alignment)
        {
            // The metatable's address is taken while it is still on top; it becomes the block's
            // type mark.
            UserObjectBlock* block = newValueBlock(state, lua_topointer(state, -1), value, size, alignment);
            // The stack goes from metatable, block to metatable, block, metatable; setting the
            // metatable pops the last one, and the replace moves the block down into the first
            // slot.
            lua_pushvalue(state, -2);
            lua_setmetatable(state, -2);
            lua_replace(state, -2);
            return block;
        }

        bool pushValueOfType(lua_State* state, const char* name, size_t nameLength, const void* bytes, size_t size)
        {
            lua_pushlstring(state, name, nameLength);
            lua_rawget(state, LUA_REGISTRYINDEX);
            const LuaUserType* type = LuaUserType::valueTypeOf(state, -1);
            // The sizes must match exactly, because the copy reads the type's full size from
            // bytes: 12 bytes offered for a type of 16 are refused rather than read past their
            // end.
            if (type == nullptr || type->_valueSize != size)
            {
                // Takes off whatever the registry gave, nil included, so a refusal leaves the
                // stack as it was.
                lua_pop(state, 1);
                return false;
            }
            newValueBlockOfMetatable(state, bytes, size, type->_valueAlignment);
            return true;
        }

        UserObjectBlock* newBlockOfMetatable(lua_State* state, void* object, unsigned char owned)
        {
            // An owned native object of a type whose objects hold their value has no finaliser of the type to
            // delete it, and other holders may still refer to it where it is (a task gives its later readers
            // borrowed views): it stays, and a keeper that the block holds deletes it with the block.
            LuaUserType* valueType = owned == OWNED_OBJECT && object != nullptr ? LuaUserType::valueTypeOf(state, -1) : nullptr;
            // Like the type lookup above, this needs the metatable on top, so both come before the
            // new block is pushed.
            const void* type = lua_topointer(state, -1);
            UserObjectBlock* block = newUserObjectBlock(state);
            block->type = type;
            block->object = object;
            block->owned = owned;
            lua_pushvalue(state, -2);
            lua_setmetatable(state, -2);
            lua_replace(state, -2);
            // When it succeeds, the keeper lies above the block, hence -2 for the block and -1 for
            // the keeper. Otherwise the block stays at HOLDS_ADDRESS.
            if (valueType != nullptr && valueType->pushKeeper(state, object))
            {
                keepAliveWith(state, -2, -1);
                lua_pop(state, 1);
                // Set only after keepAliveWith, which takes this mark to mean that the block
                // already has a keeper table to carry over; at that point there was none yet.
                block->held = HOLDS_KEPT_VALUE;
            }
            return block;
        }

        namespace
        {
            // Whether the declared type's metatable names the found type in its "__derived" set.
            bool isDerivedOf(lua_State* state, const char* foundName, const qvMemory::StringView& typeName)
            {
                // The base type lists its derived types, not the other way round: with "Shape"
                // declared and "Circle" found, the entry "Circle" in the "__derived" table of
                // "Shape" decides. There is no walk over several levels, so a type derived
                // indirectly must be listed as well. foundName stays valid because the caller
                // still has that string on its stack.
                lua_pushlstring(state, typeName.getData(), typeName.getSize());
                lua_rawget(state, LUA_REGISTRYINDEX);
                bool derived = false;
                if (lua_istable(state, -1))
                {
                    lua_getfield(state, -1, "__derived");
                    if (lua_istable(state, -1))
                    {
                        lua_getfield(state, -1, foundName);
                        derived = lua_toboolean(state, -1) != 0;
                        lua_pop(state, 1);
                    }
                    lua_pop(state, 1);
                }
                lua_pop(state, 1);
                return derived;
            }
        }

        UserObjectBlock* toUserObject(lua_State* state, int index, const qvMemory::StringView& typeName,
                                      qvMemory::String* foundName)
        {
            // The index is fixed before anything is pushed, as it is used again for the result at
            // the end.
            index = absoluteIndex(state, index);
            if (!isUserObjectBlock(state, index))
                return nullptr;
            if (lua_getmetatable(state, index) == 0)
                return nullptr;
            lua_getfield(state, -1, "__name");
            size_t size = 0;
            // The type is tested first because lua_tolstring would also turn a number into text; a
            // numeric "__name" is refused.
            const char* name = lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, &size) : nullptr;
            // The checks run from cheapest to dearest: an empty type name accepts any named type,
            // then the texts are compared, and only a different name costs the registry lookup.
            bool accepted = name != nullptr && (typeName.empty() || sameText(name, size, typeName) ||
                                                  isDerivedOf(state, name, typeName));
            if (accepted)
            {
                // The metatable must be the registered one: a copied "__name" does not make a type.
                lua_getfield(state, LUA_REGISTRYINDEX, name);
                // At this point the registered value is at -1, the name at -2 and the block's own
                // metatable at -3.
                accepted = lua_rawequal(state, -1, -3) != 0;
                lua_pop(state, 1);
                if (accepted && foundName != nullptr)
                    *foundName = qvMemory::String(name, size);
            }
            // Removes the name and the metatable. The name's bytes belong to the interpreter,
            // which is why foundName was filled before this.
            lua_pop(state, 2);
            return accepted ? static_cast<UserObjectBlock*>(lua_touserdata(state, index)) : nullptr;
        }

        void requestParameter(lua_State* state, FunctionParameter& parameter, int index,
                              const qvMemory::StringView& functionName, bool refuseNil)
        {
            // refuseNil matters only for the user object types; the other cases have fixed rules
            // of their own.
            switch (parameter._type)
            {
                case BOOL:
                    // Every value is accepted by the language's own rule: nil, false and a missing
                    // argument read as false, while 0 and an empty string read as true.
                    parameter._bool = lua_toboolean(state, index) != 0;
                    return;
                case INT:
                case FLOAT:
                case DOUBLE:
                    // A string that reads as a number passes too, so "12" is accepted for all
                    // three types.
                    if (!lua_isnumber(state, index))
                    {
                        parameter._double = 0.0;
                        const char* expected = parameter._type == INT     ? "int"
                                               : parameter._type == FLOAT ? "float"
                                                                          : "double";
                        failRead(state, index, functionName, expected);
                    }
                    if (parameter._type == INT)
                        parameter._int = toInt(state, index);
                    else if (parameter._type == FLOAT)
                        parameter._float = static_cast<float>(lua_tonumber(state, index));
                    else
                        parameter._double = lua_tonumber(state, index);
                    return;
                case STRING:
                {
                    // Numbers count as strings here.
                    if (!lua_isstring(state, index))
                    {
                        parameter._string.clear();
                        failRead(state, index, functionName, "string");
                    }
                    size_t size = 0;
                    // If the argument is a number, this call turns the stack slot itself into a
                    // string, so later looks at that index see a string. The size comes from the
                    // interpreter, so zeros inside the text are kept.
                    const char* text = lua_tolstring(state, index, &size);
                    // A text of the previous call's size takes its bytes' place: no allocation.
                    if (size != 0 && size == parameter._string.getSize())
                        std::memcpy(parameter._string.getData(), text, size);
                    else
                        parameter._string = qvMemory::String(text, size);
                    return;
                }
                case SCRIPT_FUNCTION:
                case SCRIPT_OBJECT:
                    readScriptObject(state, parameter, index, functionName);
                    return;
                case USER_TYPE_OWNED:
                case USER_TYPE_BORROWED:
                    readUserObject(state, parameter, index, functionName, refuseNil);
                    return;
                default:
                    // Reached for a type that cannot be read from a slot, NONE for example.
                    throw TextException(qvMemory::StringView("Error while requesting parameter for function '") +
                                        functionName + "', parameter type not handled.");
            }
        }

        void requestReceiver(lua_State* state, FunctionParameter& parameter, int index,
                             const qvMemory::StringView& functionName)
        {
            // refuseNil is left off, so nil and an object whose native object is gone both come
            // back as a null _object, and the single test below catches both.
            requestParameter(state, parameter, index, functionName);
            if ((parameter._type == USER_TYPE_OWNED || parameter._type == USER_TYPE_BORROWED) &&
                parameter._object == nullptr)
            {
                // An owned parameter whose native object is gone has just been given a view of the
                // argument; it is dropped before the error.
                parameter._view.reset();
                const qvMemory::String expected(parameter._string);
                failRead(state, index, functionName, expected);
            }
        }

        void keepAliveWith(lua_State* state, int blockIndex, int keeperIndex)
        {
            // Both indices are made absolute before the table is pushed, which would shift
            // relative ones.
            blockIndex = absoluteIndex(state, blockIndex);
            keeperIndex = absoluteIndex(state, keeperIndex);
            // The block's own table holds the keeper: both become garbage together, never the keeper first.
            lua_createtable(state, 2, 0);
            lua_pushvalue(state, keeperIndex);
            lua_rawseti(state, -2, 1);
            // The table of a block whose native object has a keeper holds that keeper already: kept too.
            const auto* block = static_cast<const UserObjectBlock*>(lua_touserdata(state, blockIndex));
            // The order of the tests matters: held is read only once the value is known to be one
            // of these blocks.
            if (isUserObjectBlock(state, blockIndex) && block->held == HOLDS_KEPT_VALUE)
            {
                pushUserValue(state, blockIndex);
                // For example, an owned value object that also has an owner ends with a table
                // holding the owner in 1 and the earlier table, with the native object's keeper,
                // in 2.
                lua_rawseti(state, -2, 2);
            }
            // This replaces the block's previous user value, so without the step above the keeper
            // could be collected, and the native object deleted, while the block still points to
            // it.
            setUserValue(state, blockIndex);
        }

        namespace
        {
            // A value parameter becomes a block of its type holding a copy; false, pushing nothing, when the type
            // is not registered as one whose objects hold their value.
            bool pushValue(lua_State* state, const FunctionParameter& parameter)
            {
                const qvMemory::StringView name = parameter.getTypeName();
                // _object is the address of the value's bytes here, and _valueSize is checked
                // against the registered type before they are copied.
                return pushValueOfType(state, cString(name), name.getSize(), parameter._object, parameter._valueSize);
            }
        }

        // A result of 0 means that nothing was pushed, not even nil, so the caller must go by the
        // count and not assume a value on top.
        int fillOutput(lua_State* state, const FunctionParameter& parameter, const qvMemory::StringView& functionName,
                       bool part)
        {
            switch (parameter._type)
            {
                case NONE:
                    return 0;
                case BOOL:
                    lua_pushboolean(state, parameter._bool ? 1 : 0);
                    return 1;
                case INT:
                    pushInt(state, parameter._int);
                    return 1;
                case FLOAT:
                    // Widening keeps the float's exact value, so 0.1f reaches the script as about
                    // 0.100000001490116.
                    lua_pushnumber(state, static_cast<double>(parameter._float));
                    return 1;
                case DOUBLE:
                    lua_pushnumber(state, parameter._double);
                    return 1;
                case STRING:
                    // By its size: byte strings (a buffer's data) hold zeros.
                    lua_pushlstring(state, cString(parameter._string), parameter._string.getSize());
                    return 1;
                case USER_TYPE_OWNED:
                case USER_TYPE_BORROWED:
                    // Tested before anything is pushed, so a null object gives no value rather
                    // than an empty block.
                    if (parameter._object == nullptr)
                        return 0;
                    // A value is copied into its block and depends on nothing afterwards, so it
                    // needs neither sharing nor an owner.
                    if (parameter.holdsValue())
                        return pushValue(state, parameter) ? 1 : 0;
                    // An object with an owner counts as a part and gets its own block, because the
                    // keeper is attached to the block: on a shared one it would replace what other
                    // holders rely on.
                    pushUserObject(state, parameter._object, parameter._type == USER_TYPE_OWNED, parameter.getTypeName(),
                                   part || parameter._owner != nullptr);
                    // The owner's value is pushed above the block, tied to it and popped again,
                    // which leaves the block on top as the one result.
                    if (parameter._owner != nullptr && pushReference(state, *parameter._owner))
                    {
                        keepAliveWith(state, -2, -1);
                        lua_pop(state, 1);
                    }
                    return 1;
                case SCRIPT_FUNCTION:
                case SCRIPT_OBJECT:
                    return pushReference(state, parameter._scriptObject) ? 1 : 0;
                default:
                    // Unlike requestParameter, an unknown type is only logged here and the call
                    // goes on with no value.
                    logMessage(qvMemory::StringView("Error while filling output for function '") + functionName +
                                   "', parameter type not handled.",
                               "LuaFunction");
                    return 0;
            }
        }
    }
}
