/*
 * Declares a stateless entry point that puts the vector bindings into a script environment handed
 * in by the caller.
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
            // "qvMaths.Vector", then its buffer cast and view.
            class QV_CALVERIN_API VectorWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
