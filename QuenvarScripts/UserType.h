#pragma once

#include <QuenvarScripts/Function.h>

#include <functional>

namespace qvScripts
{
    // The operators a user type may define; the binary ones take the receiver and a second value.
    enum USER_TYPE_OPERATOR : int
    {
        TO_STRING = 0,
        UNARY_MINUS = 1,
        ADD = 2,
        SUBTRACT = 3,
        MULTIPLY = 4,
        DIVIDE = 5,
        MODULO = 6,
        POWER = 7,
        CONCATENATE = 8,
        EQUAL = 9,
        LESS_THAN = 10,
        LESS_EQUAL = 11,
    };

    using UserTypeConstructor = std::function<void*(const FunctionParameters&)>;
    using UserTypeDestructor = std::function<void(void*)>;
    // A new native object equal to the value at the address, made as the type's constructor makes its objects.
    using UserTypeValueCopy = std::function<void*(const void*)>;
    using AttributeGetter = std::function<FunctionParameter(void*)>;
    using NativeProcedure = std::function<void(const FunctionParameters&)>;

    struct UserTypeAttribute
    {
        AttributeGetter _getter;
        NativeProcedure _setter;
        qvMemory::String _name;
        FUNCTION_PARAMETER_TYPE _type = NONE;
        qvMemory::String _userTypeName;
        // The setter refuses nil for a user-object value instead of receiving null.
        bool _refusesNil = false;
        // A user object the getter returns is part of the receiver: it keeps the receiver alive.
        bool _keepsReceiver = false;
    };

    struct UserTypeArrayAccess
    {
        NativeFunction _read;
        NativeProcedure _write;
        FUNCTION_PARAMETER_TYPE _type = NONE;
        qvMemory::String _userTypeName;
        // As for attributes: the write refuses nil, a user object read keeps the receiver alive.
        bool _refusesNil = false;
        bool _keepsReceiver = false;
    };

    // A native class visible to scripts.
    class QV_SCRIPTS_API UserType
    {
    public:
        explicit UserType(const qvMemory::StringView& name);
        virtual ~UserType();

        qvMemory::StringView getName() const { return _name; }
        qvMemory::StringView getFullName() const { return _fullName; }

        virtual Function* getMethod(const qvMemory::StringView& name) = 0;
        virtual Function* getStaticFunction(const qvMemory::StringView& name) = 0;
        virtual void setConstructor(UserTypeConstructor constructor) = 0;
        virtual void setDestructor(UserTypeDestructor destructor) = 0;
        // The objects scripts own of this type hold their value in their own bytes: a by-value result costs
        // no allocation and no finaliser. For a native class that is trivially copyable and trivially
        // destructible, at most FunctionParameter::VALUE_CAPACITY bytes; copy makes the native object that
        // native code takes when a script hands its value over (the destructor deletes that one).
        virtual void setValueLayout(size_t size, size_t alignment, UserTypeValueCopy copy) = 0;
        virtual Function* setMethod(const qvMemory::StringView& name, bool ownedReceiver) = 0;
        virtual Function* setStaticFunction(const qvMemory::StringView& name) = 0;
        virtual Function* setOperator(USER_TYPE_OPERATOR op) = 0;
        virtual void setAttribute(const UserTypeAttribute& attribute) = 0;
        virtual void setArrayAccess(const UserTypeArrayAccess& access) = 0;
        // Objects of the derived type are also taken wherever this type is declared, as an argument or as
        // the receiver of this type's methods. Its native class must have this type's class as its first
        // base, so that the same native pointer is an object of either.
        virtual void acceptDerived(const qvMemory::StringView& derivedFullName) = 0;
        virtual void release() = 0;

        qvMemory::String _name;
        qvMemory::String _fullName;
    };
}
