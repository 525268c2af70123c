/*
 * Holds a script-visible function's declared parameters and the callable behind them. Construction
 * and reset both bind a default that logs and returns VOID, so calling before setFunction does no
 * harm.
 */
#include <QuenvarScripts/Function.h>
#include <QuenvarScripts/LogManager.h>

namespace qvScripts
{
    Function::Function(const qvMemory::StringView& name)
    : _name(name)
    {
        _bindDefault();
    }

    Function::~Function() = default;

    void declareParameter(std::vector<FunctionParameter>& parameters, FUNCTION_PARAMETER_TYPE type,
                          const qvMemory::StringView& userTypeName)
    {
        FunctionParameter parameter;
        parameter._type = type;
        // Builds the empty text that the assignment to _string below needs to be alive.
        parameter.prepareForInternalType();
        if (type == USER_TYPE_OWNED || type == USER_TYPE_BORROWED)
            parameter._string = userTypeName;
        parameters.push_back(parameter);
    }

    void Function::addParameter(FUNCTION_PARAMETER_TYPE type, const qvMemory::StringView& userTypeName)
    {
        // Taken before the append, the size is the new parameter's index: 2 when two are already
        // declared.
        if ((type == USER_TYPE_OWNED || type == USER_TYPE_BORROWED) && userTypeName.empty())
            _anyTypeSlots.push_back(_parameters.size());
        declareParameter(_parameters, type, userTypeName);
        ++_declarationVersion;
    }

    void Function::setFunction(NativeFunction function)
    {
        _function = std::move(function);
    }

    void Function::reset()
    {
        _parameters.clear();
        _anyTypeSlots.clear();
        // Counts on instead of restarting at 0, so a cached older version cannot match by chance.
        ++_declarationVersion;
        _bindDefault();
    }

    FunctionParameter Function::defaultFunction(const FunctionParameters&)
    {
        logMessage(qvMemory::StringView("Function '") + _name +
                       "' called but no user function is bound. Call having no effect.",
                   "Function");
        return FunctionParameter::VOID;
    }

    void Function::_bindDefault()
    {
        // The callable captures this and must not outlive the Function.
        _function = [this](const FunctionParameters& parameters) { return defaultFunction(parameters); };
    }
}
