/*
 * Declares the static call that registers the matrix type in one script environment; the class
 * holds no state.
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
            // "qvMaths.Matrix".
            class QV_CALVERIN_API MatrixWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
