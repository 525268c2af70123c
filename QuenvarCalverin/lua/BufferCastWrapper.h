#pragma once

#include <QuenvarCalverin/lua/ElementAccess.h>

#include <mutex>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMemoryWrap
        {
            // A byte buffer used as an array of T under a script type of its own.
            template <class T>
            class BufferCastWrapper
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
                    static const Bindings bindings = makeBindings();
                    qvScripts::UserType& type = *environment->getUserType(_typeName);
                    type.setDestructor(&destructor);
                    registerElementAccess<T, BufferStore<T>>(type, _typeName, _typeNameUserObject);
                    registerBindings(type, bindings);
                }

                static void destructor(void* object) { delete static_cast<qvMemory::Buffer*>(object); }

                // "new": count zeroed elements.
                static qvScripts::FunctionParameter create(const qvScripts::FunctionParameters& args)
                {
                    return qvScripts::FunctionParameter(newZeroedBuffer(args[0]._int, sizeof(T), _typeName + ".new"),
                                                        _typeName, true);
                }

                static qvMemory::String _typeName;
                static qvMemory::String _typeNameUserObject;

            private:
                static Bindings makeBindings()
                {
                    Binding create;
                    create._name = "new";
                    create._parameters = {{qvScripts::INT, SCRIPT_NAME_COUNT}};
                    create._function = &BufferCastWrapper::create;
                    Bindings bindings = {create};
                    addDataAndSize<T, BufferStore<T>>(bindings);
                    return bindings;
                }
            };

            template <class T>
            qvMemory::String BufferCastWrapper<T>::_typeName;
            template <class T>
            qvMemory::String BufferCastWrapper<T>::_typeNameUserObject;
        }
    }
}
