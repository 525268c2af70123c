/*
 * Declares the single entry point that adds the quaternion type, with its functions and operators,
 * to a given script environment.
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
            // "qvMaths.Quaternion".
            class QV_CALVERIN_API QuaternionWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
