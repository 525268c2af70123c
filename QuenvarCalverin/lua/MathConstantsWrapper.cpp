/*
 * Writes a fixed table of circle constants into a script namespace as float variables, one setVar
 * call per row.
 */
#include <QuenvarCalverin/lua/Binding.h>
#include <QuenvarCalverin/lua/MathConstantsWrapper.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMathsWrap
        {
            namespace
            {
                // One script variable. In the names, a plain number multiplies and OVER divides:
                // PI_2 is 6.28318548, twice pi, while PI_OVER_2 is 1.57079637, half of it.
                struct FloatConstant
                {
                    const char* name;
                    // Nine significant digits are enough to pin down a single float, so the
                    // literals lose nothing.
                    float value;
                };

                // The floats nearest to the exact values, written out rather than computed.
                constexpr FloatConstant CONSTANTS[] = {
                    {"PI", 3.14159274f},         {"PI_SQRT", 1.77245390f},    {"PI_2", 6.28318548f},
                    {"PI_4", 12.5663710f},       {"PI_OVER_2", 1.57079637f},  {"PI_OVER_3", 1.04719758f},
                    {"PI_OVER_4", 0.785398185f}, {"PI_OVER_6", 0.523598790f}, {"PI_OVER_8", 0.392699093f},
                };
            }

            void MathConstantsWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                qvScripts::Namespace& space = scriptNamespace(environment, MATH_CONSTANTS_NAMESPACE);
                for (const FloatConstant& constant : CONSTANTS)
                    space.setVar(constant.name, constant.value);
            }
        }
    }
}
