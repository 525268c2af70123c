/*
 * Declares the static call that puts the circle constants into one script environment; the class
 * has no state of its own.
 */
#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMathsWrap
        {
            // The circle constants of the namespace "qvMaths.MathConstants".
            class QV_CALVERIN_API MathConstantsWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
