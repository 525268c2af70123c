/*
 * Registers the script types for byte buffers, typed casts and views of memory, and fixed arrays
 * of four elements. The byte buffer is set up in two steps: the byte cast registered under the
 * buffer's name, then a text conversion added to the same user type. The nested array type names
 * the flat one as its element type, so the two are registered together.
 */
#include <QuenvarCalverin/lua/BufferCastWrapper.h>
#include <QuenvarCalverin/lua/BufferViewWrapper.h>
#include <QuenvarCalverin/lua/MemoryWrappers.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMemoryWrap
        {
            namespace
            {
                // Runs as a static function, so args[0] is the text itself and not a receiver. The
                // byte count comes from the string's getSize, with no search for a terminator.
                qvScripts::FunctionParameter fromString(const qvScripts::FunctionParameters& args)
                {
                    const qvMemory::String& text = args[0]._string;
                    // The true flag makes the script the owner of the new Buffer, as the adapters
                    // do for by-value objects; nothing here deletes it.
                    return qvScripts::FunctionParameter(
                        new qvMemory::Buffer(reinterpret_cast<const unsigned char*>(text.getData()), text.getSize()),
                        scriptName(BUFFER), true);
                }
            }

            void BufferWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // The byte buffer is the cast of bytes under the buffer's own name, with one more way in.
                BufferCastWrapper<unsigned char>::updateEnvironment(environment, scriptName(BUFFER), qvMemory::StringView());
                Binding text;
                text._name = "fromString";
                text._parameters = {{qvScripts::STRING, SCRIPT_NAME_COUNT}};
                text._function = &fromString;
                registerBindings(userType(environment, BUFFER), {text});
            }

            void updateEnvironment(qvScripts::Environment* environment)
            {
                const qvMemory::StringView numbers;
                // Bytes go through BufferWrapper and not straight to the cast, otherwise scripts
                // would lose fromString.
                BufferWrapper::updateEnvironment(environment);
                BufferCastWrapper<int>::updateEnvironment(environment, scriptName(BUFFER_CAST_INT), numbers);
                BufferCastWrapper<float>::updateEnvironment(environment, scriptName(BUFFER_CAST_FLOAT), numbers);
                BufferCastWrapper<double>::updateEnvironment(environment, scriptName(BUFFER_CAST_DOUBLE), numbers);
                BufferViewWrapper<unsigned char>::updateEnvironment(environment, scriptName(BUFFER_VIEW), numbers);
                BufferViewWrapper<int>::updateEnvironment(environment, scriptName(BUFFER_VIEW_INT), numbers);
                BufferViewWrapper<float>::updateEnvironment(environment, scriptName(BUFFER_VIEW_FLOAT), numbers);
                BufferViewWrapper<double>::updateEnvironment(environment, scriptName(BUFFER_VIEW_DOUBLE), numbers);
            }
        }

        namespace stdWrap
        {
            namespace
            {
                // "new" (four zeroed elements), the collection's delete and "size".
                template <class T>
                void registerArray(qvScripts::UserType& type)
                {
                    type.setConstructor([](const qvScripts::FunctionParameters&) -> void* { return new T[4](); });
                    // Memory from new[] must go back through delete[], so registerDestructor,
                    // which uses plain delete, does not fit these types.
                    type.setDestructor([](void* object) { delete[] static_cast<T*>(object); });
                    Binding size;
                    size._kind = Binding::METHOD;
                    size._name = "size";
                    // A constant, so the receiver is not read; it has to change together with the
                    // 4 in the constructor.
                    size._function = [](const qvScripts::FunctionParameters&) { return qvScripts::FunctionParameter(4); };
                    registerBindings(type, {size});
                }
            }

            void ArrayWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                qvScripts::UserType& row = userType(environment, ARRAY_FLOAT_4);
                registerArray<float>(row);
                registerElementAccess<float, FixedStore<float>>(row, scriptName(ARRAY_FLOAT_4), scriptName(SCRIPT_NAME_COUNT));
                qvScripts::UserType& rows = userType(environment, ARRAY_ARRAY_FLOAT_4_4);
                registerArray<FloatRow>(rows);
                // Elements are whole rows, presented under the flat array's type name. They lie
                // inside the outer array's single allocation, so a row must not be deleted on its
                // own.
                registerElementAccess<FloatRow, FixedStore<FloatRow>>(rows, scriptName(ARRAY_ARRAY_FLOAT_4_4),
                                                                      scriptName(ARRAY_FLOAT_4));
            }
        }
    }
}
