#pragma once

// Bindings made from the native operations themselves: the declared parameters come from the operation's
// argument types, the result kind from its result type. A by-value object result is handed to the script
// owned; a reference to the receiver gives the script its own receiver back.

#include <QuenvarCalverin/lua/Binding.h>

#include <type_traits>
#include <utility>

namespace qvCalverin
{
    namespace lua
    {
        // The script type of each native class the bindings hand out by value or take as an argument.
        template <class T>
        struct ScriptTypeOf;

        namespace adapters
        {
            template <class A>
            struct Argument
            {
                // A native object of a script type, by reference.
                using Object = std::remove_cv_t<std::remove_reference_t<A>>;
                static_assert(std::is_reference<A>::value, "objects are taken by reference");
                static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::USER_TYPE_BORROWED;
                static SCRIPT_NAME typeName() { return ScriptTypeOf<Object>::NAME; }
                static A read(const qvScripts::FunctionParameter& slot) { return *static_cast<Object*>(slot._object); }
            };

            template <>
            struct Argument<float>
            {
                static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::FLOAT;
                static SCRIPT_NAME typeName() { return SCRIPT_NAME_COUNT; }
                static float read(const qvScripts::FunctionParameter& slot) { return slot._float; }
            };

            // Rows and columns: a negative script number becomes a large one, which the maths types ignore.
            template <>
            struct Argument<unsigned int>
            {
                static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::INT;
                static SCRIPT_NAME typeName() { return SCRIPT_NAME_COUNT; }
                static unsigned int read(const qvScripts::FunctionParameter& slot)
                {
                    return static_cast<unsigned int>(slot._int);
                }
            };

            template <class R>
            struct Result
            {
                static qvScripts::FunctionParameter make(R&& value)
                {
                    return qvScripts::FunctionParameter(new R(std::move(value)), scriptName(ScriptTypeOf<R>::NAME), true);
                }
            };

            template <>
            struct Result<float>
            {
                static qvScripts::FunctionParameter make(float value) { return qvScripts::FunctionParameter(value); }
            };

            template <>
            struct Result<bool>
            {
                static qvScripts::FunctionParameter make(bool value) { return qvScripts::FunctionParameter(value); }
            };

            template <>
            struct Result<qvMemory::String>
            {
                static qvScripts::FunctionParameter make(const qvMemory::String& value)
                {
                    return qvScripts::FunctionParameter(qvMemory::StringView(value));
                }
            };

            // Runs the call and builds the result: for a method of T, a T& result is the receiver itself.
            template <class T, class R>
            struct Finish
            {
                template <class Call>
                static qvScripts::FunctionParameter run(const qvScripts::FunctionParameters&, Call&& call)
                {
                    return Result<R>::make(call());
                }
            };

            template <class T>
            struct Finish<T, void>
            {
                template <class Call>
                static qvScripts::FunctionParameter run(const qvScripts::FunctionParameters&, Call&& call)
                {
                    call();
                    return qvScripts::FunctionParameter();
                }
            };

            template <class T>
            struct Finish<T, T&>
            {
                template <class Call>
                static qvScripts::FunctionParameter run(const qvScripts::FunctionParameters& args, Call&& call)
                {
                    call();
                    return qvScripts::FunctionParameter(qvScripts::ScriptObjectReference(args[0]._view));
                }
            };

            template <class... A>
            std::vector<DeclaredParameter> declared()
            {
                return {DeclaredParameter{Argument<A>::KIND, Argument<A>::typeName()}...};
            }

            template <class T, class R, class Op, class... A, size_t... I>
            qvScripts::FunctionParameter callMethod(const qvScripts::FunctionParameters& args, Op op,
                                                    std::index_sequence<I...>)
            {
                T& self = *static_cast<T*>(args[0]._object);
                return Finish<T, R>::run(args, [&]() -> R { return (self.*op)(Argument<A>::read(args[I + 1])...); });
            }

            template <class R, class... A, size_t... I>
            qvScripts::FunctionParameter callStatic(const qvScripts::FunctionParameters& args, R (*op)(A...),
                                                    std::index_sequence<I...>)
            {
                return Finish<void, R>::run(args, [&]() -> R { return op(Argument<A>::read(args[I])...); });
            }

            template <class T, class R, class Op, class... A>
            Binding methodBinding(const qvMemory::StringView& name, Op op)
            {
                Binding binding;
                binding._kind = Binding::METHOD;
                binding._name = name;
                binding._parameters = declared<A...>();
                binding._receiverKept = std::is_same<R, T&>::value;
                binding._function = [op](const qvScripts::FunctionParameters& args) {
                    return callMethod<T, R, Op, A...>(args, op, std::index_sequence_for<A...>());
                };
                return binding;
            }
        }

        template <class T, class R, class... A>
        Binding method(const qvMemory::StringView& name, R (T::*op)(A...) const)
        {
            return adapters::methodBinding<T, R, R (T::*)(A...) const, A...>(name, op);
        }

        template <class T, class R, class... A>
        Binding method(const qvMemory::StringView& name, R (T::*op)(A...))
        {
            return adapters::methodBinding<T, R, R (T::*)(A...), A...>(name, op);
        }

        template <class R, class... A>
        Binding staticFunction(const qvMemory::StringView& name, R (*op)(A...))
        {
            Binding binding;
            binding._name = name;
            binding._parameters = adapters::declared<A...>();
            binding._function = [op](const qvScripts::FunctionParameters& args) {
                return adapters::callStatic(args, op, std::index_sequence_for<A...>());
            };
            return binding;
        }

        // The operator's operands are the receiver and, for a binary one, a right operand of its type.
        template <class R, class... A>
        Binding operatorBinding(qvScripts::USER_TYPE_OPERATOR op, R (*function)(A...))
        {
            Binding binding = staticFunction(qvMemory::StringView(), function);
            binding._kind = Binding::OPERATOR;
            binding._operator = op;
            binding._parameters.clear();
            return binding;
        }

        // A method for a member operation, a static function for a free one.
        template <class T, class R, class... A>
        Binding bind(const qvMemory::StringView& name, R (T::*op)(A...) const)
        {
            return method(name, op);
        }

        template <class T, class R, class... A>
        Binding bind(const qvMemory::StringView& name, R (T::*op)(A...))
        {
            return method(name, op);
        }

        template <class R, class... A>
        Binding bind(const qvMemory::StringView& name, R (*op)(A...))
        {
            return staticFunction(name, op);
        }

        constexpr const char* const VEC_SUFFIXES[] = {"Vec2", "Vec3", "Vec4"};
        constexpr const char* const MAT_SUFFIXES[] = {"Mat2", "Mat3", "Mat4"};

        // The same operation on each size, under stem + suffix, in the order of the suffixes.
        template <class Op, size_t N>
        void addFamily(Bindings& bindings, const char* stem, const char* const (&suffixes)[N], const Op (&ops)[N])
        {
            for (size_t i = 0; i < N; ++i)
                bindings.push_back(bind(qvMemory::String(stem) + suffixes[i], ops[i]));
        }
    }
}
