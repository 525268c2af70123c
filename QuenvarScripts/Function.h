#pragma once

#include <QuenvarScripts/FunctionParameter.h>

#include <vector>

namespace qvScripts
{
    // Appends a declared parameter of that tag with the empty payload it needs; the user type name counts for
    // the user-object tags only.
    QV_SCRIPTS_API void declareParameter(std::vector<FunctionParameter>& parameters, FUNCTION_PARAMETER_TYPE type,
                                         const qvMemory::StringView& userTypeName);

    // A native function visible to scripts: its declared parameters double as the argument slots of a call.
    class QV_SCRIPTS_API Function
    {
    public:
        explicit Function(const qvMemory::StringView& name);
        virtual ~Function();

        qvMemory::StringView getName() const { return _name; }

        // The user type name counts for the user-object tags only.
        void addParameter(FUNCTION_PARAMETER_TYPE type, const qvMemory::StringView& userTypeName);
        void setFunction(NativeFunction function);
        // Drops the declared parameters and binds the default callable again.
        void reset();

        FunctionParameter defaultFunction(const FunctionParameters& parameters);

        qvMemory::String _name;
        std::vector<FunctionParameter> _parameters;
        // The user-object parameters declared with no type name: a call records its argument's type in the
        // slot, so the slot is emptied again before the next call reads its argument.
        std::vector<size_t> _anyTypeSlots;
        NativeFunction _function;
        // A nil argument for a user-object parameter fails the call instead of reaching the callable as null.
        bool _refusesNil = false;
        // Counts the changes to the declared parameters, for what an interpreter caches about them.
        uint32_t _declarationVersion = 0;

    private:
        void _bindDefault();
    };
}
