#include <QuenvarCalverin/lua/Binding.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace
        {
            bool isObject(qvScripts::FUNCTION_PARAMETER_TYPE type)
            {
                return type == qvScripts::USER_TYPE_OWNED || type == qvScripts::USER_TYPE_BORROWED;
            }
        }

        void registerBindings(qvScripts::UserType& type, const Bindings& bindings)
        {
            for (const Binding& binding : bindings)
            {
                qvScripts::Function* function = nullptr;
                if (binding._kind == Binding::METHOD)
                    function = type.setMethod(binding._name, binding._receiverKept);
                else if (binding._kind == Binding::STATIC_FUNCTION)
                    function = type.setStaticFunction(binding._name);
                else
                    function = type.setOperator(binding._operator);
                if (function == nullptr)
                    continue;
                for (const DeclaredParameter& parameter : binding._parameters)
                    function->addParameter(parameter._type, isObject(parameter._type)
                                                                ? qvMemory::StringView(scriptName(parameter._typeName))
                                                                : qvMemory::StringView());
                function->_refusesNil = true;
                function->setFunction(binding._function);
            }
        }

        void registerConstants(qvScripts::Namespace& space, qvMemory::BufferView<const NamedConstant> constants)
        {
            for (const NamedConstant& constant : constants)
                space.setVar(constant._name, constant._value);
        }

        qvScripts::UserType& userType(qvScripts::Environment* environment, SCRIPT_NAME name)
        {
            return *environment->getUserType(scriptName(name));
        }

        qvScripts::Namespace& scriptNamespace(qvScripts::Environment* environment, SCRIPT_NAME name)
        {
            return *environment->getNamespace(scriptName(name));
        }
    }
}
