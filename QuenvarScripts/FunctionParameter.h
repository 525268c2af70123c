#pragma once

#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/String.h>
#include <QuenvarScripts/ScriptObjectReference.h>

#include <cstring>
#include <functional>

namespace qvScripts
{
    // The one value type crossing between an interpreter and native code. Only the payload member that
    // _type names is live.
    class QV_SCRIPTS_API FunctionParameter
    {
    public:
        // The plain values are built and dropped without a call: most native functions give one.
        FunctionParameter() : _double(0.0) {}
        FunctionParameter(bool value) : _bool(value), _type(BOOL) {}
        FunctionParameter(int value) : _int(value), _type(INT) {}
        FunctionParameter(float value) : _float(value), _type(FLOAT) {}
        FunctionParameter(double value) : _double(value), _type(DOUBLE) {}
        FunctionParameter(const char* text);
        FunctionParameter(const qvMemory::StringView& text);
        // USER_TYPE_OWNED when owned, else USER_TYPE_BORROWED; a null object hands the script no value.
        FunctionParameter(void* object, const qvMemory::StringView& fullTypeName, bool owned);
        // An object that points into the native object of a script value (a part of it, or a view onto it):
        // the script object made for it keeps that value alive, so that it stays valid as long as the script
        // holds it.
        FunctionParameter(void* object, const qvMemory::StringView& fullTypeName, bool owned,
                          const ScriptObjectReference& owner);
        // The same with a type name that outlives every use of the parameter (a registered script name, kept
        // for the process's life): the name is referred to instead of copied, and _string stays empty.
        FunctionParameter(void* object, const qvMemory::String* registeredTypeName, bool owned);
        // A by-value object of a type whose script objects hold their value in their own bytes
        // (UserType::setValueLayout): the bytes are copied into the parameter, _object points at that copy, and
        // the script object made from it copies them once more; no one owns or deletes anything. The name is
        // a registered one, as above; size is at most VALUE_CAPACITY.
        // No text is live in its payload: a value always has its registered name.
        FunctionParameter(const void* value, size_t size, const qvMemory::String* registeredTypeName)
        : _double(0.0)
        , _object(_value)
        , _registeredTypeName(registeredTypeName)
        , _type(USER_TYPE_OWNED)
        , _valueSize(static_cast<unsigned char>(size))
        {
            copyValueBytes(_value, value, size);
        }
        // Tagged with the reference's type; an empty reference gives NONE and takes no share.
        FunctionParameter(const ScriptObjectReference& reference);
        FunctionParameter(const FunctionParameter& other);
        // A value has no text, view or owner to release.
        ~FunctionParameter()
        {
            if (_valueSize == 0 && (_type >= STRING || _owner != nullptr))
                _release();
        }

        FunctionParameter& operator=(const FunctionParameter& other);

        // Build the empty payload on storage that holds no live payload; they release nothing.
        void prepareForInternalType();
        void prepareForString();
        void prepareForUserType();
        void prepareForScriptObjectReference();

        // Copies a value's bytes; the sizes of the maths values without a call.
        static void copyValueBytes(void* to, const void* from, size_t size)
        {
            if (size == 16)
                std::memcpy(to, from, 16);
            else if (size == 64)
                std::memcpy(to, from, 64);
            else
                std::memcpy(to, from, size);
        }

        // Whether _object points at the parameter's own copy of a value.
        bool holdsValue() const { return _valueSize != 0; }

        // Releases the live payload; the tag stays as it is.
        void releasePayload();

        // The type name of a user object: the registered one it refers to, else its own copy.
        qvMemory::StringView getTypeName() const
        {
            return _registeredTypeName != nullptr ? qvMemory::StringView(*_registeredTypeName) : qvMemory::StringView(_string);
        }

// VOID is a macro of the Windows headers: the member keeps its name wherever those come later.
#pragma push_macro("VOID")
#undef VOID
        static const FunctionParameter VOID;
#pragma pop_macro("VOID")

        union
        {
            bool _bool;
            int _int;
            float _float;
            double _double;
            qvMemory::String _string;
            ScriptObjectReference _scriptObject;
        };
        void* _object = nullptr;
        ScriptObjectView _view;
        // The value an object result keeps alive; null for every other parameter, so that plain
        // values allocate nothing for it.
        ScriptObjectReference* _owner = nullptr;
        // Set by the constructor that refers to a registered type name; null for every other parameter.
        const qvMemory::String* _registeredTypeName = nullptr;
        FUNCTION_PARAMETER_TYPE _type = NONE;
        // The largest value a parameter carries (a 4×4 float matrix) and the widest alignment it gets.
        static constexpr size_t VALUE_CAPACITY = 64;
        static constexpr size_t VALUE_ALIGNMENT = 16;
        // The size of the value held in _value, 0 for none.
        unsigned char _valueSize = 0;
        alignas(VALUE_ALIGNMENT) unsigned char _value[VALUE_CAPACITY];

    private:
        // Releases the payload and the owner: what the destructor does for a parameter that is no plain value.
        void _release();
    };

    using FunctionParameters = qvMemory::BufferView<FunctionParameter>;
    // What a native callable throws to fail its call: the text becomes the script error, raised once the
    // callable has returned.
    using ScriptErrorText = qvMemory::String;
    using NativeFunction = std::function<FunctionParameter(const FunctionParameters&)>;
}
