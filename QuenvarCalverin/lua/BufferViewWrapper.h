#pragma once

#include <QuenvarCalverin/lua/ElementAccess.h>

#include <algorithm>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMemoryWrap
        {
            // A typed window onto a byte buffer's elements. It does not own the bytes, but its script object
            // keeps the buffer's alive, so that a view kept after its buffer was dropped still reads them.
            template <class T>
            class BufferViewWrapper : public ContainerWrapper<BufferViewWrapper<T>, T, ViewStore<T>>
            {
            public:
                using Base = ContainerWrapper<BufferViewWrapper<T>, T, ViewStore<T>>;
                using View = qvMemory::BufferView<T>;

                // The view object only: the bytes belong to the buffer.
                static void destructor(void* object) { delete static_cast<View*>(object); }

                // "view": every whole element of the buffer.
                static qvScripts::FunctionParameter view(const qvScripts::FunctionParameters& args)
                {
                    const qvMemory::Buffer& buffer = *static_cast<qvMemory::Buffer*>(args[0]._object);
                    return result(args, reinterpret_cast<T*>(buffer.getData()), buffer.getSize() / sizeof(T));
                }

                // "subView": from element offset, count elements (all that are left when count is 0 or more
                // than are left). An offset beyond the last element is refused; one equal to the count gives
                // an empty view.
                static qvScripts::FunctionParameter subView(const qvScripts::FunctionParameters& args)
                {
                    const qvMemory::Buffer& buffer = *static_cast<qvMemory::Buffer*>(args[0]._object);
                    const qvMemory::String function = Base::_typeName + ".subView";
                    const size_t offset = nonNegative(args[1]._int, "offset", function);
                    const size_t wanted = nonNegative(args[2]._int, "count", function);
                    const size_t elements = buffer.getSize() / sizeof(T);
                    if (offset > elements)
                        throw qvScripts::ScriptErrorText(function + ": the offset " + std::to_string(offset).c_str() +
                                                         " is beyond the " + std::to_string(elements).c_str() +
                                                         " elements of the buffer.");
                    const size_t left = elements - offset;
                    return result(args, reinterpret_cast<T*>(buffer.getData()) + offset,
                                  wanted != 0 ? std::min(wanted, left) : left);
                }

                static Bindings makeBindings()
                {
                    Binding whole;
                    whole._name = "view";
                    whole._parameters = {{qvScripts::USER_TYPE_OWNED, BUFFER}};
                    whole._function = &BufferViewWrapper::view;
                    Binding part;
                    part._name = "subView";
                    part._parameters = {{qvScripts::USER_TYPE_OWNED, BUFFER},
                                        {qvScripts::INT, SCRIPT_NAME_COUNT},
                                        {qvScripts::INT, SCRIPT_NAME_COUNT}};
                    part._function = &BufferViewWrapper::subView;
                    return {whole, part};
                }

            private:
                // Owned by the script, and keeping the buffer's script object alive.
                static qvScripts::FunctionParameter result(const qvScripts::FunctionParameters& args, T* data, size_t count)
                {
                    return qvScripts::FunctionParameter(new View(data, count), Base::_typeName, true,
                                                        qvScripts::ScriptObjectReference(args[0]._view));
                }
            };
        }
    }
}
