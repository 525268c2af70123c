/*
 * Turns the tables of bindings, attributes and constants that the wrappers build into calls on the
 * scripting layer. Both registerBindings overloads obtain a function object from the type or the
 * namespace and hand it to fill, which declares the parameters and attaches the callable.
 * Attributes are first built by attribute and then passed on by registerAttributes. The targets
 * come from userType and scriptNamespace, which look up an existing type or namespace by its
 * SCRIPT_NAME, so those must be created before anything is registered.
 */
#include <QuenvarCalverin/lua/Binding.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace
        {
            bool isObject(qvScripts::FUNCTION_PARAMETER_TYPE type)
            {
                // Only these two kinds carry a type name into addParameter. An INT parameter,
                // declared with SCRIPT_NAME_COUNT, gets an empty one.
                return type == qvScripts::USER_TYPE_OWNED || type == qvScripts::USER_TYPE_BORROWED;
            }

            // Declares the parameters and binds the callable.
            void fill(qvScripts::Function* function, const Binding& binding)
            {
                // Without a function object the binding is left out silently, and the caller's
                // loop goes on to the next.
                if (function == nullptr)
                    return;
                // The order fixes the argument slots: the static function subView declares a
                // buffer and two INTs and reads them as args[0], args[1] and args[2].
                for (const DeclaredParameter& parameter : binding._parameters)
                    function->addParameter(parameter._type, isObject(parameter._type)
                                                                ? qvMemory::StringView(scriptName(parameter._typeName))
                                                                : qvMemory::StringView());
                // Set whatever the parameter kinds are. Wrappers such as BufferViewWrapper::view
                // rely on it, as they dereference args[0]._object without a null test.
                function->_refusesNil = true;
                function->setFunction(binding._function);
            }
        }

        void registerBindings(qvScripts::UserType& type, const Bindings& bindings)
        {
            for (const Binding& binding : bindings)
            {
                // The kind decides which fields count: _receiverKept is read for methods only, and
                // an operator is found by _operator, its _name being ignored. A binding that
                // leaves _kind alone is a static function.
                if (binding._kind == Binding::METHOD)
                    fill(type.setMethod(binding._name, binding._receiverKept), binding);
                else if (binding._kind == Binding::STATIC_FUNCTION)
                    fill(type.setStaticFunction(binding._name), binding);
                else
                    fill(type.setOperator(binding._operator), binding);
            }
        }

        void registerBindings(qvScripts::Namespace& space, const Bindings& bindings)
        {
            // _kind is not looked at here, so the name, the parameters and the callable are all
            // that matter.
            for (const Binding& binding : bindings)
                fill(space.setFunction(binding._name), binding);
        }

        void registerAttributes(qvScripts::UserType& type, const Attributes& attributes)
        {
            // Unlike fill, this adds no nil refusal: each entry keeps the flags it was built with.
            for (const qvScripts::UserTypeAttribute& entry : attributes)
                type.setAttribute(entry);
        }

        qvScripts::UserTypeAttribute attribute(const char* name, qvScripts::FUNCTION_PARAMETER_TYPE kind,
                                               qvScripts::AttributeGetter getter, qvScripts::NativeProcedure setter,
                                               SCRIPT_NAME typeName, bool partOfReceiver)
        {
            qvScripts::UserTypeAttribute entry;
            entry._name = name;
            entry._type = kind;
            entry._getter = std::move(getter);
            entry._setter = std::move(setter);
            // Asked for number attributes too, with SCRIPT_NAME_COUNT when the caller names no
            // type, so scriptName has to accept that value.
            entry._userTypeName = scriptName(typeName);
            entry._refusesNil = true;
            entry._keepsReceiver = partOfReceiver;
            return entry;
        }

        void registerConstants(qvScripts::Namespace& space, qvMemory::BufferView<const NamedConstant> constants)
        {
            for (const NamedConstant& constant : constants)
                space.setVar(constant._name, constant._value);
        }

        qvScripts::UserType& userType(qvScripts::Environment* environment, SCRIPT_NAME name)
        {
            // Dereferenced at once: the type must already exist in this environment.
            return *environment->getUserType(scriptName(name));
        }

        qvScripts::Namespace& scriptNamespace(qvScripts::Environment* environment, SCRIPT_NAME name)
        {
            return *environment->getNamespace(scriptName(name));
        }
    }
}
