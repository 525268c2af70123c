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

        // Whether the script objects of a script type hold their value in their own bytes: its ScriptTypeOf
        // says so with HOLDS_VALUE = true (a trivially copyable class of at most the parameter's value size).
        template <class S, class Enable = void>
        struct HoldsValue : std::false_type
        {
        };

        template <class S>
        struct HoldsValue<S, std::void_t<decltype(S::HOLDS_VALUE)>> : std::integral_constant<bool, S::HOLDS_VALUE>
        {
        };

        template <class T>
        constexpr bool holdsValue()
        {
            return HoldsValue<ScriptTypeOf<T>>::value;
        }

        // A by-value result of a type whose script objects hold their value: the bytes travel in the parameter.
        template <class T>
        qvScripts::FunctionParameter valueResult(const T& value)
        {
            static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value &&
                              sizeof(T) <= qvScripts::FunctionParameter::VALUE_CAPACITY &&
                              alignof(T) <= qvScripts::FunctionParameter::VALUE_ALIGNMENT,
                          "a value kept in its script object is plain bytes that fit a parameter");
            // Registered names live as long as the process: looked up once.
            static const qvMemory::String* const name = &scriptName(ScriptTypeOf<T>::NAME);
            return qvScripts::FunctionParameter(&value, sizeof(T), name);
        }

        namespace adapters
        {
            template <class A, class Enable = void>
            struct Argument
            {
                // A native object of a script type, by reference.
                using Object = std::remove_cv_t<std::remove_reference_t<A>>;
                static_assert(std::is_reference<A>::value, "objects are taken by reference");
                static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::USER_TYPE_BORROWED;
                static SCRIPT_NAME typeName() { return ScriptTypeOf<Object>::NAME; }
                static A read(const qvScripts::FunctionParameter& slot) { return *static_cast<Object*>(slot._object); }
            };

            // A plain value read from the slot member of its kind.
            template <class V, qvScripts::FUNCTION_PARAMETER_TYPE Kind, V qvScripts::FunctionParameter::*Slot>
            struct PlainArgument
            {
                static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = Kind;
                static SCRIPT_NAME typeName() { return SCRIPT_NAME_COUNT; }
                static V read(const qvScripts::FunctionParameter& slot) { return slot.*Slot; }
            };

            template <>
            struct Argument<float> : PlainArgument<float, qvScripts::FLOAT, &qvScripts::FunctionParameter::_float>
            {
            };

            template <>
            struct Argument<double> : PlainArgument<double, qvScripts::DOUBLE, &qvScripts::FunctionParameter::_double>
            {
            };

            template <>
            struct Argument<int> : PlainArgument<int, qvScripts::INT, &qvScripts::FunctionParameter::_int>
            {
            };

            template <>
            struct Argument<bool> : PlainArgument<bool, qvScripts::BOOL, &qvScripts::FunctionParameter::_bool>
            {
            };

            // Texts are views onto the slot's string, which lives as long as the call.
            template <>
            struct Argument<qvMemory::StringView>
            {
                static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::STRING;
                static SCRIPT_NAME typeName() { return SCRIPT_NAME_COUNT; }
                static qvMemory::StringView read(const qvScripts::FunctionParameter& slot) { return slot._string; }
            };

            template <>
            struct Argument<const qvMemory::StringView&> : Argument<qvMemory::StringView>
            {
            };

            // An enumeration as the script's number; values outside it are the engine's to handle.
            template <class E>
            struct Argument<E, std::enable_if_t<std::is_enum<E>::value>>
            {
                static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::INT;
                static SCRIPT_NAME typeName() { return SCRIPT_NAME_COUNT; }
                static E read(const qvScripts::FunctionParameter& slot) { return static_cast<E>(slot._int); }
            };

            // An object by pointer, as a borrowed argument; registerBindings refuses nil for it.
            template <class P>
            struct Argument<P*>
            {
                using Object = std::remove_cv_t<P>;
                static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::USER_TYPE_BORROWED;
                static SCRIPT_NAME typeName() { return ScriptTypeOf<Object>::NAME; }
                static P* read(const qvScripts::FunctionParameter& slot) { return static_cast<Object*>(slot._object); }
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

            template <class R, class Enable = void>
            struct Result
            {
                static qvScripts::FunctionParameter make(R&& value)
                {
                    if constexpr (holdsValue<R>())
                        return valueResult(value);
                    else
                        return qvScripts::FunctionParameter(new R(std::move(value)), &scriptName(ScriptTypeOf<R>::NAME), true);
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
            struct Result<double>
            {
                static qvScripts::FunctionParameter make(double value) { return qvScripts::FunctionParameter(value); }
            };

            template <>
            struct Result<int>
            {
                static qvScripts::FunctionParameter make(int value) { return qvScripts::FunctionParameter(value); }
            };

            // Counts and sizes: scripts see numbers; a count beyond the int range does not occur in them.
            template <>
            struct Result<unsigned int>
            {
                static qvScripts::FunctionParameter make(unsigned int value)
                {
                    return qvScripts::FunctionParameter(static_cast<int>(value));
                }
            };

            template <class E>
            struct Result<E, std::enable_if_t<std::is_enum<E>::value>>
            {
                static qvScripts::FunctionParameter make(E value)
                {
                    return qvScripts::FunctionParameter(static_cast<int>(value));
                }
            };

            template <>
            struct Result<qvMemory::StringView>
            {
                static qvScripts::FunctionParameter make(const qvMemory::StringView& value)
                {
                    return qvScripts::FunctionParameter(value);
                }
            };

            // A function that builds its result itself (nothing, or an object of its choice).
            template <>
            struct Result<qvScripts::FunctionParameter>
            {
                static qvScripts::FunctionParameter make(qvScripts::FunctionParameter&& value) { return value; }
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

            // A pointer result is a part of the receiver of a method (a node of its tree, an element): borrowed,
            // and keeping the receiver's script object alive so that the part stays valid as long as the
            // script holds it. Of a static function, it is the engine's and borrowed.
            template <class T, class R>
            struct Finish<T, R*>
            {
                template <class Call>
                static qvScripts::FunctionParameter run(const qvScripts::FunctionParameters& args, Call&& call)
                {
                    R* part = call();
                    return qvScripts::FunctionParameter(part, scriptName(ScriptTypeOf<std::remove_cv_t<R>>::NAME), false,
                                                        qvScripts::ScriptObjectReference(args[0]._view));
                }
            };

            template <class R>
            struct Finish<void, R*>
            {
                template <class Call>
                static qvScripts::FunctionParameter run(const qvScripts::FunctionParameters&, Call&& call)
                {
                    return qvScripts::FunctionParameter(call(), scriptName(ScriptTypeOf<std::remove_cv_t<R>>::NAME), false);
                }
            };

            // Whether a method's function receives its receiver's script object.
            template <class T, class R>
            constexpr bool keepsReceiver()
            {
                return std::is_same<R, T&>::value || std::is_pointer<R>::value;
            }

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
                binding._receiverKept = keepsReceiver<T, R>();
                binding._function = [op](const qvScripts::FunctionParameters& args) {
                    return callMethod<T, R, Op, A...>(args, op, std::index_sequence_for<A...>());
                };
                return binding;
            }

            template <class T, class R, class Self, class... A, size_t... I>
            qvScripts::FunctionParameter callFree(const qvScripts::FunctionParameters& args, R (*op)(Self, A...),
                                                  std::index_sequence<I...>)
            {
                T& self = *static_cast<T*>(args[0]._object);
                return Finish<T, R>::run(args, [&]() -> R { return op(self, Argument<A>::read(args[I + 1])...); });
            }

            template <class T, class R, class Op, class... A, size_t... I>
            qvScripts::FunctionParameter callOnInstance(const qvScripts::FunctionParameters& args, Op op,
                                                        std::index_sequence<I...>)
            {
                T& instance = *T::getInstance();
                return Finish<void, R>::run(args, [&]() -> R { return (instance.*op)(Argument<A>::read(args[I])...); });
            }

            template <class T, class R, class Op, class... A>
            Binding instanceBinding(const qvMemory::StringView& name, Op op)
            {
                Binding binding;
                binding._name = name;
                binding._parameters = declared<A...>();
                binding._function = [op](const qvScripts::FunctionParameters& args) {
                    return callOnInstance<T, R, Op, A...>(args, op, std::index_sequence_for<A...>());
                };
                return binding;
            }
        }

        // A method written as a free function of the receiver, for operations the class does not have in
        // the script's shape.
        template <class Self, class R, class... A>
        Binding freeMethod(const qvMemory::StringView& name, R (*op)(Self, A...))
        {
            using T = std::remove_cv_t<std::remove_reference_t<Self>>;
            static_assert(std::is_reference<Self>::value, "the receiver is taken by reference");
            Binding binding;
            binding._kind = Binding::METHOD;
            binding._name = name;
            binding._parameters = adapters::declared<A...>();
            binding._receiverKept = adapters::keepsReceiver<T, R>();
            binding._function = [op](const qvScripts::FunctionParameters& args) {
                return adapters::callFree<T, R, Self, A...>(args, op, std::index_sequence_for<A...>());
            };
            return binding;
        }

        // A static function of the script type that runs the member operation on the process-wide instance
        // of a singleton class (T::getInstance).
        template <class T, class R, class... A>
        Binding instanceFunction(const qvMemory::StringView& name, R (T::*op)(A...) const)
        {
            return adapters::instanceBinding<T, R, R (T::*)(A...) const, A...>(name, op);
        }

        template <class T, class R, class... A>
        Binding instanceFunction(const qvMemory::StringView& name, R (T::*op)(A...))
        {
            return adapters::instanceBinding<T, R, R (T::*)(A...), A...>(name, op);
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

        // The script's collection deletes the objects of the type that it owns.
        template <class T>
        void registerDestructor(qvScripts::UserType& type)
        {
            type.setDestructor([](void* object) { delete static_cast<T*>(object); });
        }

        // "new" gives the type's default value, owned by the script. A type whose script objects hold their
        // value keeps it in them; native code that takes one over gets a copy made here.
        template <class T>
        void registerDefaultLifetime(qvScripts::UserType& type)
        {
            type.setConstructor([](const qvScripts::FunctionParameters&) -> void* { return new T(); });
            registerDestructor<T>(type);
            if constexpr (holdsValue<T>())
                type.setValueLayout(sizeof(T), alignof(T),
                                    [](const void* value) -> void* { return new T(*static_cast<const T*>(value)); });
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
