#pragma once

#include <QuenvarScripts/FunctionParameter.h>

struct lua_State;

namespace qvScripts
{
    namespace lua
    {
        // The full userdata that carries a native object inside a state.
        struct UserObjectBlock
        {
            // Set to the marshalling's own address on every block made here: no script can write a
            // userdata's bytes, so a userdata of another library given a type's metatable through the debug
            // library never carries it.
            const void* tag;
            // The address of the metatable the block was made with, null for none: an object of a type is
            // recognised by it without a look at its metatable.
            const void* type;
            void* object;
            // One of the OWNERSHIP values.
            unsigned char owned;
            // One of the HOLDING values.
            unsigned char held;
        };

        // What the native object of a block is to it.
        enum HOLDING : unsigned char
        {
            // An address: the object lives wherever its owner keeps it.
            HOLDS_ADDRESS = 0,
            // A value kept in the block's own bytes, after the header: nothing deletes it, it goes with the block.
            HOLDS_VALUE = 1,
            // A value of such a type that came as a native object: a keeper the block holds deletes it with
            // the block. Handed over or written as a value, as the other values are.
            HOLDS_KEPT_VALUE = 2
        };

        enum OWNERSHIP : unsigned char
        {
            // The native object is someone else's: the engine's, or another script object's.
            BORROWED_OBJECT = 0,
            // The collection deletes the native object.
            OWNED_OBJECT = 1,
            // Owned once, given up through "disableGc": not deleted, and the script may hand it on.
            RELEASED_OBJECT = 2
        };

        // The object at the index gives its native object up to native code that takes ownership: the
        // script's object neither deletes nor reaches it any more. object receives what the taker owns: the
        // native object itself, or for a value kept in the block a copy made as the type's constructor makes
        // its objects. False, changing nothing, when the value is no user object or does not own its native
        // object.
        QV_SCRIPTS_API bool handOverUserObject(lua_State* state, int index, void*& object);

        // What parameter reads and native callables throw: the text becomes the script error.
        using TextException = ScriptErrorText;

        // A new block (null object, borrowed, no metatable), left on the stack.
        QV_SCRIPTS_API UserObjectBlock* newUserObjectBlock(lua_State* state);
        // True for a block made by newUserObjectBlock.
        QV_SCRIPTS_API bool isUserObjectBlock(lua_State* state, int index);

        // With a metatable on top of the stack, replaces it by a new block of it holding the object. An owned
        // object of a type whose objects hold their value stays where it is; a keeper the block holds deletes it
        // with the block.
        QV_SCRIPTS_API UserObjectBlock* newBlockOfMetatable(lua_State* state, void* object, unsigned char owned);
        // A new owned block holding a copy of the value's bytes, recorded as made with the metatable at the
        // type address, left on the stack without a metatable (the caller sets that one).
        QV_SCRIPTS_API UserObjectBlock* newValueBlock(lua_State* state, const void* type, const void* value, size_t size,
                                                      size_t alignment);
        // With the metatable of a type whose objects hold their value on top of the stack, replaces it by a new
        // owned block holding a copy of the value's bytes.
        QV_SCRIPTS_API UserObjectBlock* newValueBlockOfMetatable(lua_State* state, const void* value, size_t size,
                                                                 size_t alignment);
        // Pushes a new block of the registered type of that name holding a copy of the bytes; false, pushing
        // nothing, unless the type's objects hold values of exactly that size.
        QV_SCRIPTS_API bool pushValueOfType(lua_State* state, const char* name, size_t nameLength, const void* bytes,
                                            size_t size);

        // A block holding the object, left on the stack; its metatable is the registered one of the type name,
        // none when the name is empty or not registered. A borrowed object of a registered type is the state's
        // one block for it, unless it is a part of another object (which its block keeps alive).
        QV_SCRIPTS_API UserObjectBlock* pushUserObject(lua_State* state, void* object, bool owned,
                                                       const qvMemory::StringView& typeName, bool part = false);
        // The same with the type's metatable on top of the stack, which the block replaces.
        QV_SCRIPTS_API UserObjectBlock* pushObjectOfMetatable(lua_State* state, void* object, bool owned, bool part);

        // The block at the index when it is a user object block whose metatable is the one registered
        // under its own "__name" (and under the given name when that is not empty); else null.
        QV_SCRIPTS_API UserObjectBlock* toUserObject(lua_State* state, int index, const qvMemory::StringView& typeName,
                                                     qvMemory::String* foundName = nullptr);

        // Reads a stack slot into a parameter whose _type is set; throws a TextException on a mismatch, and on
        // nil for a user object when refuseNil is set.
        QV_SCRIPTS_API void requestParameter(lua_State* state, FunctionParameter& parameter, int index,
                                             const qvMemory::StringView& functionName, bool refuseNil = false);

        // Reads a method's receiver: as requestParameter, but nil and an object whose native object is gone
        // fail too, so that native code never receives a null receiver.
        QV_SCRIPTS_API void requestReceiver(lua_State* state, FunctionParameter& parameter, int index,
                                            const qvMemory::StringView& functionName);

        // Points the view of an owned object argument at the stack slot of this call: the view the slot has
        // from an earlier call is reused, so that a kept argument costs no allocation.
        QV_SCRIPTS_API void keepArgumentView(lua_State* state, FunctionParameter& parameter, int index);

        // Makes the value at keeperIndex live at least as long as the user object block at blockIndex.
        QV_SCRIPTS_API void keepAliveWith(lua_State* state, int blockIndex, int keeperIndex);

        // Pushes a parameter; the number of values pushed (0 or 1). An object with an owner keeps the owner's
        // value alive; so does one the caller makes a part of another (part), which gets a block of its own.
        QV_SCRIPTS_API int fillOutput(lua_State* state, const FunctionParameter& parameter,
                                      const qvMemory::StringView& functionName, bool part = false);

        // Text of a view handed to the interpreter: never null.
        inline const char* cString(const qvMemory::StringView& text)
        {
            return text.getData() != nullptr ? text.getData() : "";
        }

        // Runs body (returning a result count) and turns a TextException into a pushed message and -1,
        // so that the caller raises the script error once every C++ object of the body is gone.
        template <class Body>
        int runGuarded(lua_State* state, Body&& body, bool logIt, const char* source);
    }
}
