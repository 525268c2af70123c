/*
 * Ties the maths value types to their script names and gives the vector and quaternion types
 * common building blocks. The arithmetic and comparison helpers turn both operands into a Vector
 * through of() and use the Vector operators. The text helper goes through fixedList, and
 * registerAttributes makes the components readable and writable in place.
 */
#pragma once

#include <QuenvarCalverin/lua/NativeAdapters.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>
#include <QuenvarMaths/Vector.h>

namespace qvCalverin
{
    namespace lua
    {
        // The maths values are plain floats: their script objects hold them.
        template <>
        struct ScriptTypeOf<qvMaths::Vector>
        {
            static constexpr SCRIPT_NAME NAME = VECTOR;
            static constexpr bool HOLDS_VALUE = true;
        };

        template <>
        struct ScriptTypeOf<qvMaths::Quaternion>
        {
            static constexpr SCRIPT_NAME NAME = QUATERNION;
            static constexpr bool HOLDS_VALUE = true;
        };

        template <>
        struct ScriptTypeOf<qvMaths::Matrix>
        {
            static constexpr SCRIPT_NAME NAME = MATRIX;
            static constexpr bool HOLDS_VALUE = true;
        };

        // Numbers as the text forms print them: "%f" of the float widened to double, joined by ", ".
        QV_CALVERIN_API qvMemory::String fixedList(const float* values, size_t count);

        // What the vector and the quaternion share: four float components x, y, z, w in that order, read and
        // written as attributes, and the component-wise operators, whose results are vectors.
        namespace components
        {
            // T needs only members x, y, z and w, which are passed on in that order.
            template <class T>
            qvMaths::Vector of(const T& value)
            {
                return qvMaths::Vector(value.x, value.y, value.z, value.w);
            }

            template <class T>
            qvMaths::Vector sum(const T& a, const T& b)
            {
                return of(a) + of(b);
            }

            template <class T>
            qvMaths::Vector difference(const T& a, const T& b)
            {
                return of(a) - of(b);
            }

            // Divides w by w as well, like the other three components; for quaternions this is not
            // a division of rotations.
            template <class T>
            qvMaths::Vector quotient(const T& a, const T& b)
            {
                return of(a) / of(b);
            }

            // Follows whatever comparison Vector's own == makes, so both types share one rule.
            template <class T>
            bool equal(const T& a, const T& b)
            {
                return of(a) == of(b);
            }

            // prefix + "(" + the four components + ")".
            template <class T>
            qvMemory::String text(const char* prefix, const T& value)
            {
                // Copied into an array because fixedList reads consecutive floats. With the prefix
                // "V", the components 1, 2, 3, 4 give "V(1.000000, 2.000000, 3.000000, 4.000000)".
                const float values[4] = {value.x, value.y, value.z, value.w};
                return qvMemory::String(prefix) + "(" + fixedList(values, 4) + ")";
            }

            // Registers "_x" to "_w" on the type. The accessors cast the receiver to T without a
            // check, so the type's script objects must really hold a T.
            template <class T>
            void registerAttributes(qvScripts::UserType& type)
            {
                constexpr float T::*MEMBERS[] = {&T::x, &T::y, &T::z, &T::w};
                constexpr const char* NAMES[] = {"_x", "_y", "_z", "_w"};
                qvScripts::UserTypeAttribute attribute;
                attribute._type = qvScripts::FLOAT;
                for (size_t i = 0; i < 4; ++i)
                {
                    // Captured by value below, because the accessors run long after this loop and
                    // its arrays are gone.
                    float T::*member = MEMBERS[i];
                    attribute._name = NAMES[i];
                    attribute._getter = [member](void* object) {
                        return qvScripts::FunctionParameter(static_cast<T*>(object)->*member);
                    };
                    // args[0] is the receiver and args[1] the new value.
                    attribute._setter = [member](const qvScripts::FunctionParameters& args) {
                        static_cast<T*>(args[0]._object)->*member = args[1]._float;
                    };
                    type.setAttribute(attribute);
                }
            }
        }
    }
}
