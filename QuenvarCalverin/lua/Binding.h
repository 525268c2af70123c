#pragma once

#include <QuenvarCalverin/lua/ScriptNames.h>
#include <QuenvarScripts/Environment.h>
#include <QuenvarScripts/Namespace.h>
#include <QuenvarScripts/UserType.h>

#include <vector>

namespace qvCalverin
{
    namespace lua
    {
        // One declared parameter; the type name counts for the user-object kinds only.
        struct DeclaredParameter
        {
            qvScripts::FUNCTION_PARAMETER_TYPE _type;
            SCRIPT_NAME _typeName;
        };

        // One script-visible function of a user type: what registering it needs, in the type's own order.
        struct Binding
        {
            enum KIND
            {
                METHOD,
                STATIC_FUNCTION,
                OPERATOR
            };

            KIND _kind = STATIC_FUNCTION;
            qvMemory::String _name;
            qvScripts::USER_TYPE_OPERATOR _operator = qvScripts::TO_STRING;
            // After the receiver for a method; an operator's are declared by the scripting layer.
            std::vector<DeclaredParameter> _parameters;
            // The function receives the receiver's script value (to return it, or to keep it alive).
            bool _receiverKept = false;
            qvScripts::NativeFunction _function;
        };
        using Bindings = std::vector<Binding>;

        // A named integer constant of a namespace.
        struct NamedConstant
        {
            const char* _name;
            int _value;
        };

        // Registers the bindings in order. A nil passed for any of their object parameters fails the call
        // with the argument error: no wrapper receives a null object it did not ask for.
        QV_CALVERIN_API void registerBindings(qvScripts::UserType& type, const Bindings& bindings);

        // The functions of a namespace, in order: every binding is one of its static functions.
        QV_CALVERIN_API void registerBindings(qvScripts::Namespace& space, const Bindings& bindings);

        // The attributes of a user type, in order. A nil written to one of an object kind is refused.
        using Attributes = std::vector<qvScripts::UserTypeAttribute>;
        QV_CALVERIN_API void registerAttributes(qvScripts::UserType& type, const Attributes& attributes);

        // An attribute with a getter and a setter (none for an attribute scripts read only or write only).
        // A user object read from it keeps the receiver alive when it is a part of the receiver.
        QV_CALVERIN_API qvScripts::UserTypeAttribute attribute(const char* name, qvScripts::FUNCTION_PARAMETER_TYPE kind,
                                                               qvScripts::AttributeGetter getter,
                                                               qvScripts::NativeProcedure setter = {},
                                                               SCRIPT_NAME typeName = SCRIPT_NAME_COUNT,
                                                               bool partOfReceiver = false);

        // Sets the constants in order on the namespace.
        QV_CALVERIN_API void registerConstants(qvScripts::Namespace& space, qvMemory::BufferView<const NamedConstant> constants);

        // The user type or namespace that LuaEngine::initialize created under that name.
        QV_CALVERIN_API qvScripts::UserType& userType(qvScripts::Environment* environment, SCRIPT_NAME name);
        QV_CALVERIN_API qvScripts::Namespace& scriptNamespace(qvScripts::Environment* environment, SCRIPT_NAME name);
    }
}
