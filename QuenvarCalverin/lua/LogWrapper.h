#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvCalverinWrap
        {
            // The global "qvLogLine" and a print that writes its first argument through it.
            class QV_CALVERIN_API LogWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
                // The one string argument goes to the library's logger, with the source "qvCalverin::lua".
                static qvScripts::FunctionParameter log(const qvScripts::FunctionParameters& args);
            };
        }
    }
}
