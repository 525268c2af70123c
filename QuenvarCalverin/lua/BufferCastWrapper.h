/*
 * Lets scripts allocate a byte buffer and index it as an array of T.
 * ContainerWrapper::updateEnvironment takes destructor and makeBindings from here and adds the
 * indexing, getData and getSize through BufferStore.
 */
#pragma once

#include <QuenvarCalverin/lua/ElementAccess.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMemoryWrap
        {
            // A byte buffer used as an array of T under a script type of its own.
            template <class T>
            class BufferCastWrapper : public ContainerWrapper<BufferCastWrapper<T>, T, BufferStore<T>>
            {
            public:
                using Base = ContainerWrapper<BufferCastWrapper<T>, T, BufferStore<T>>;

                // Deletes the type that newZeroedBuffer allocates, not a T array.
                static void destructor(void* object) { delete static_cast<qvMemory::Buffer*>(object); }

                // "new": count zeroed elements.
                static qvScripts::FunctionParameter create(const qvScripts::FunctionParameters& args)
                {
                    // The final true makes the script the owner. For float, a count of 3 asks for
                    // 12 bytes.
                    return qvScripts::FunctionParameter(
                        newZeroedBuffer(args[0]._int, sizeof(T), Base::_typeName + ".new"), Base::_typeName, true);
                }

                static Bindings makeBindings()
                {
                    Binding create;
                    create._name = "new";
                    create._parameters = {{qvScripts::INT, SCRIPT_NAME_COUNT}};
                    create._function = &BufferCastWrapper::create;
                    return {create};
                }
            };
        }
    }
}
