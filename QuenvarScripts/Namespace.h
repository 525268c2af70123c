/*
 * Defines the interface through which native code fills and searches a script namespace, leaving
 * storage to a derived class. Only the name is kept here. Types, functions and child namespaces
 * come back as pointers, through which the caller goes on to describe them, while variables and
 * objects are handed over in a single call.
 */
#pragma once

#include <QuenvarScripts/Function.h>
#include <QuenvarScripts/UserType.h>

namespace qvScripts
{
    // A named table of variables, functions, user types and child namespaces; it owns what it holds.
    class QV_SCRIPTS_API Namespace
    {
    public:
        explicit Namespace(const qvMemory::StringView& name);
        virtual ~Namespace();

        qvMemory::StringView getName() const { return _name; }

        virtual Namespace* getNamespace(const qvMemory::StringView& name) = 0;
        virtual UserType* getUserType(const qvMemory::StringView& name) = 0;
        virtual void setVar(const qvMemory::StringView& name, const ScriptObjectReference& value) = 0;
        virtual void setVar(const qvMemory::StringView& name, const qvMemory::StringView& value) = 0;
        virtual void setVar(const qvMemory::StringView& name, double value) = 0;
        virtual void setVar(const qvMemory::StringView& name, float value) = 0;
        virtual void setVar(const qvMemory::StringView& name, int value) = 0;
        virtual void setVar(const qvMemory::StringView& name, bool value) = 0;
        virtual void setObject(const qvMemory::StringView& name, const qvMemory::StringView& typeName, void* object) = 0;
        virtual Namespace* setNamespace(const qvMemory::StringView& name) = 0;
        virtual UserType* setUserType(const qvMemory::StringView& name) = 0;
        virtual Function* setFunction(const qvMemory::StringView& name) = 0;
        virtual void clear() = 0;
        virtual void release() = 0;

        // Without this overload a string literal would pick the bool one, because the built-in
        // conversion from pointer to bool ranks above the user-defined conversion to StringView.
        void setVar(const qvMemory::StringView& name, const char* text) { setVar(name, qvMemory::StringView(text)); }

        qvMemory::String _name;
    };
}
