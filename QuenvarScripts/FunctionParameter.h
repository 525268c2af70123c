#pragma once

#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/String.h>
#include <QuenvarScripts/ScriptObjectReference.h>

#include <functional>

namespace qvScripts
{
    // The one value type crossing between an interpreter and native code. Only the payload member that
    // _type names is live.
    class QV_SCRIPTS_API FunctionParameter
    {
    public:
        FunctionParameter();
        FunctionParameter(bool value);
        FunctionParameter(int value);
        FunctionParameter(float value);
        FunctionParameter(double value);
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
        // Tagged with the reference's type; an empty reference gives NONE and takes no share.
        FunctionParameter(const ScriptObjectReference& reference);
        FunctionParameter(const FunctionParameter& other);
        ~FunctionParameter();

        FunctionParameter& operator=(const FunctionParameter& other);

        // Build the empty payload on storage that holds no live payload; they release nothing.
        void prepareForInternalType();
        void prepareForString();
        void prepareForUserType();
        void prepareForScriptObjectReference();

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
    };

    using FunctionParameters = qvMemory::BufferView<FunctionParameter>;
    // What a native callable throws to fail its call: the text becomes the script error, raised once the
    // callable has returned.
    using ScriptErrorText = qvMemory::String;
    using NativeFunction = std::function<FunctionParameter(const FunctionParameters&)>;
}
