#pragma once

// Indexed access shared by the byte buffer, the casts, the views and the fixed float arrays: every index is
// checked against the element count before anything is read or written.

#include <QuenvarCalverin/lua/Binding.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>

#include <cstring>
#include <mutex>
#include <string>

namespace qvCalverin
{
    namespace lua
    {
        // How one element kind crosses to scripts.
        template <class T>
        struct Element;

        template <>
        struct Element<unsigned char>
        {
            static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::INT;
            static qvScripts::FunctionParameter read(unsigned char* at, const qvMemory::String&)
            {
                return qvScripts::FunctionParameter(static_cast<int>(*at));
            }
            // The low 8 bits of the number.
            static void write(unsigned char* at, const qvScripts::FunctionParameter& value)
            {
                *at = static_cast<unsigned char>(value._int & 0xFF);
            }
        };

        // Numbers stored as they are, read from the slot member of their kind.
        template <class T, qvScripts::FUNCTION_PARAMETER_TYPE Kind, T qvScripts::FunctionParameter::*Slot>
        struct NumberElement
        {
            static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = Kind;
            static qvScripts::FunctionParameter read(T* at, const qvMemory::String&) { return qvScripts::FunctionParameter(*at); }
            static void write(T* at, const qvScripts::FunctionParameter& value) { *at = value.*Slot; }
        };

        template <>
        struct Element<int> : NumberElement<int, qvScripts::INT, &qvScripts::FunctionParameter::_int>
        {
        };

        template <>
        struct Element<float> : NumberElement<float, qvScripts::FLOAT, &qvScripts::FunctionParameter::_float>
        {
        };

        template <>
        struct Element<double> : NumberElement<double, qvScripts::DOUBLE, &qvScripts::FunctionParameter::_double>
        {
        };

        // Objects inside their container's bytes: borrowed, and keeping the container alive.
        template <>
        struct Element<qvMaths::Vector>
        {
            static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::USER_TYPE_BORROWED;
            static qvScripts::FunctionParameter read(qvMaths::Vector* at, const qvMemory::String& typeName)
            {
                return qvScripts::FunctionParameter(at, typeName, false);
            }
            static void write(qvMaths::Vector* at, const qvScripts::FunctionParameter& value)
            {
                *at = *static_cast<const qvMaths::Vector*>(value._object);
            }
        };

        // A row of a "std.array_array_float_4_4".
        using FloatRow = float[4];

        template <>
        struct Element<FloatRow>
        {
            static constexpr qvScripts::FUNCTION_PARAMETER_TYPE KIND = qvScripts::USER_TYPE_BORROWED;
            static qvScripts::FunctionParameter read(FloatRow* at, const qvMemory::String& typeName)
            {
                return qvScripts::FunctionParameter(*at, typeName, false);
            }
            static void write(FloatRow* at, const qvScripts::FunctionParameter& value)
            {
                std::memcpy(*at, value._object, sizeof(FloatRow));
            }
        };

        // Where the elements of each container are: a buffer's current bytes, the span a view captured, or a
        // fixed array; and the index scripts give to the first element.
        template <class T>
        struct BufferStore
        {
            static constexpr int FIRST = 0;
            static T* data(void* object) { return reinterpret_cast<T*>(static_cast<qvMemory::Buffer*>(object)->getData()); }
            static size_t count(void* object) { return static_cast<qvMemory::Buffer*>(object)->getSize() / sizeof(T); }
        };

        template <class T>
        struct ViewStore
        {
            static constexpr int FIRST = 0;
            static T* data(void* object) { return static_cast<qvMemory::BufferView<T>*>(object)->getData(); }
            static size_t count(void* object) { return static_cast<qvMemory::BufferView<T>*>(object)->getSize(); }
        };

        template <class T>
        struct FixedStore
        {
            static constexpr int FIRST = 1;
            static T* data(void* object) { return static_cast<T*>(object); }
            static size_t count(void*) { return 4; }
        };

        // The element a script index names, or a script error naming the index and the count.
        template <class T, class Store>
        T* elementAt(void* object, int index, const qvMemory::String& typeName)
        {
            const size_t count = Store::count(object);
            const long long position = static_cast<long long>(index) - Store::FIRST;
            if (position < 0 || static_cast<unsigned long long>(position) >= count)
                throw qvScripts::ScriptErrorText(qvMemory::String("Index ") + std::to_string(index).c_str() +
                                                 " is outside the " + std::to_string(count).c_str() + " elements of " +
                                                 typeName + ".");
            return Store::data(object) + position;
        }

        // Reading and writing elements by index. The names must outlive the environment: the registrations
        // pass the process-wide name strings.
        template <class T, class Store>
        void registerElementAccess(qvScripts::UserType& type, const qvMemory::String& typeName,
                                   const qvMemory::String& elementTypeName)
        {
            const qvMemory::String* container = &typeName;
            const qvMemory::String* element = &elementTypeName;
            qvScripts::UserTypeArrayAccess access;
            access._type = Element<T>::KIND;
            access._userTypeName = elementTypeName;
            access._refusesNil = true;
            access._keepsReceiver = true;
            access._read = [container, element](const qvScripts::FunctionParameters& args) {
                return Element<T>::read(elementAt<T, Store>(args[0]._object, args[1]._int, *container), *element);
            };
            access._write = [container](const qvScripts::FunctionParameters& args) {
                Element<T>::write(elementAt<T, Store>(args[0]._object, args[1]._int, *container), args[2]);
            };
            type.setArrayAccess(access);
        }

        // "getData" (a copy of the elements' bytes) and "getSize" (the element count).
        template <class T, class Store>
        void addDataAndSize(Bindings& bindings)
        {
            Binding data;
            data._kind = Binding::METHOD;
            data._name = "getData";
            data._function = [](const qvScripts::FunctionParameters& args) {
                return qvScripts::FunctionParameter(qvMemory::StringView(
                    reinterpret_cast<const char*>(Store::data(args[0]._object)), Store::count(args[0]._object) * sizeof(T)));
            };
            Binding size;
            size._kind = Binding::METHOD;
            size._name = "getSize";
            size._function = [](const qvScripts::FunctionParameters& args) {
                return qvScripts::FunctionParameter(static_cast<int>(Store::count(args[0]._object)));
            };
            bindings.push_back(data);
            bindings.push_back(size);
        }

        // What the casts and the views share: the two name statics of each instance, assigned once, and the
        // registration of the destructor, the element access and the functions of the Derived wrapper.
        template <class Derived, class T, class Store>
        class ContainerWrapper
        {
        public:
            static void updateEnvironment(qvScripts::Environment* environment, const qvMemory::StringView& typeName,
                                          const qvMemory::StringView& elementTypeName)
            {
                // Named once: environments set up on several threads at a time only read the names.
                static std::once_flag named;
                std::call_once(named, [&]() {
                    _typeName = typeName;
                    _typeNameUserObject = elementTypeName;
                });
                // Made once too: the same closures serve every environment.
                static const Bindings bindings = withDataAndSize(Derived::makeBindings());
                qvScripts::UserType& type = *environment->getUserType(_typeName);
                type.setDestructor(&Derived::destructor);
                registerElementAccess<T, Store>(type, _typeName, _typeNameUserObject);
                registerBindings(type, bindings);
            }

            static qvMemory::String _typeName;
            static qvMemory::String _typeNameUserObject;

        private:
            static Bindings withDataAndSize(Bindings bindings)
            {
                addDataAndSize<T, Store>(bindings);
                return bindings;
            }
        };

        template <class Derived, class T, class Store>
        qvMemory::String ContainerWrapper<Derived, T, Store>::_typeName;
        template <class Derived, class T, class Store>
        qvMemory::String ContainerWrapper<Derived, T, Store>::_typeNameUserObject;

        // A non-negative script count; else a script error naming what it counts.
        QV_CALVERIN_API size_t nonNegative(int value, const char* what, const qvMemory::StringView& function);

        // A new buffer of count zeroed elements of the given size, or a script error when the byte size
        // cannot be represented or allocated.
        QV_CALVERIN_API qvMemory::Buffer* newZeroedBuffer(int count, size_t elementSize, const qvMemory::StringView& function);
    }
}
